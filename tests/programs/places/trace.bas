' A trace of a short run: a line is written when it is entered, with the
' procedure it belongs to; the second statement of a line shows again only
' when the run comes back to it from elsewhere (here, from the SUB).
DIM i AS LONG, s AS LONG

SUB Add(k AS LONG)
  s = s + k
END SUB

FOR i = 1 TO 2
  Add i: PRINT s
NEXT
PRINT "sum"; s
