' A subscript past its bounds stops the program at a store that has run
' before; the subscripts are checked before the value, which would divide
' by zero, is evaluated.
DIM g(1 TO 3, -2 TO 2) AS INTEGER, k AS LONG
FOR k = -2 TO 3
  g(2, k) = 30 / (3 - k)
  PRINT g(2, k)
NEXT
PRINT "not reached"
