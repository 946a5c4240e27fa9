' A value past the range of SINGLE stops the program with an overflow at a
' store that has run before, in the update form.
DIM f(-1 TO 1) AS SINGLE, k AS LONG
f(0) = 0.00001
FOR k = 1 TO 4
  f(0) = f(0) * 1e20
  PRINT f(0)
NEXT
PRINT "not reached"
