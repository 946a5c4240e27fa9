' MOD by a literal divisor: the divisor is rounded half to even (2.5 is 2,
' 3.5 is 4, -0.5 is 0), -1.4 rounds to MOD -1, and the left side is rounded
' and checked every time; a left side beyond the whole range stops the
' program even when the divisor is a plain literal.
DIM i AS DOUBLE, big AS DOUBLE
FOR i = -7 TO 7 STEP 1.5
  PRINT i; ": "; i MOD 2.5; " "; i MOD 3.5; " "; i MOD -3.5; " "; i MOD -1.4; " "; i MOD 2147483647; " "; (i * 1000) MOD 7
NEXT
big = 3000000000
PRINT big - 1 MOD 3
PRINT big MOD 3
PRINT "not reached"
