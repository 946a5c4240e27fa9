' Operators with a literal on the right in expressions of numbers only:
' MOD rounds both sides half to even, MOD -1 is 0, comparisons give -1 or 0,
' and MOD 0 stops the program.
DIM i AS DOUBLE, x AS DOUBLE
FOR i = -3 TO 3
  PRINT i MOD 2; " "; i MOD -1; " "; (i + 0.5) MOD 3; " "; (i < 1); " "; (i >= 0); " "; (i <> 2); " "; (i = -3)
NEXT
x = 7.5: PRINT x MOD 2; " "; x MOD 5
x = 6.5: PRINT x MOD 4; " "; x - 1 MOD 4
x = 5
PRINT x MOD 0
PRINT "not reached"
