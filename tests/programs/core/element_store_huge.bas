' A subscript too large for a whole number stops the program at a store
' that has run before. Every subscript is made whole before any is checked
' against its bounds, so the first one, also outside, is not the one reported.
DIM g(3, 3) AS DOUBLE, u(2) AS DOUBLE, v(2) AS DOUBLE, k AS LONG
u(0) = 1: u(1) = 2: u(2) = 9
v(0) = 3: v(1) = 0.5: v(2) = 3e9
FOR k = 0 TO 2
  g(u(k), v(k)) = g(u(k), v(k)) + k + 1
  PRINT g(1, 3); " "; g(2, 0)
NEXT
PRINT "not reached"
