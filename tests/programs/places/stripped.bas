' The same fault in a program built with --strip: no line table, so the
' report gives the image offset alone, and a trace has nothing to show.
DIM n AS LONG, total AS LONG

SUB Spread(k AS LONG)
  total = total + 100 \ k
END SUB

FOR n = 3 TO 0 STEP -1
  Spread n
  PRINT n; " "; total
NEXT
