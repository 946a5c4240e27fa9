' Each SUB call is one nesting level: a recursion through CALL statements
' stops at the nesting limit with its message.
DIM k AS LONG

SUB Down(x AS LONG)
  IF x < 20000 THEN Down x + 1
END SUB

SUB Steps(x AS LONG)
  IF x > 0 THEN Steps x - 1
END SUB

FOR k = 1 TO 3
  Steps 9990
  PRINT "steps "; k
NEXT
Down 1
PRINT "not reached"
