' A literal divisor that is cut to 0 divides by zero when it runs.
DIM x AS DOUBLE
x = 5
PRINT x \ 2
PRINT x \ 0.4
PRINT "not reached"
