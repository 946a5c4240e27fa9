' A subscript of a variant array too large for a whole number stops the
' program with an invalid operation; smaller ones outside the bounds name
' the subscript.
DIM v(3) AS VARIANT, x AS DOUBLE
v(1) = 5
PRINT v(1)
x = 1E300
PRINT v(x)
PRINT "not reached"
