' A value too large for a whole number stops the program at a store into a
' BYTE element that has run before: integer types keep their low bits only
' of values within 32 bits.
DIM b(1 TO 3) AS BYTE, big AS DOUBLE, k AS LONG
big = 7
FOR k = 1 TO 3
  big = big * 1000 + 7
  b(k - k + 2) = big
  PRINT b(2)
NEXT
PRINT "not reached"
