' A DOUBLE variable with a literal operation, inside longer expressions of
' numbers only: the same results and faults as the operators on their own.
DIM x AS DOUBLE, y AS DOUBLE, k AS LONG
FOR k = 1 TO 2
  FOR x = -2 TO 2 STEP 0.5
    PRINT x + 3 - x * 2; " "; x / 4 + y; " "; 1 - (x - 0.25) * 2; " "; x * -1.5 + x / 0.5
  NEXT
NEXT
x = 1E300
PRINT x * 10 + 1 > 1E300; " "; x / 1E-3 - 1 > 1E302
x = 0
PRINT x / 0 + 1
PRINT "not reached"
