' Floating-point loop: 10 million iterations.
DIM s AS DOUBLE, i AS DOUBLE
FOR i = 1 TO 10000000
  s = s + (i * 3) MOD 7 - i / 4
NEXT
PRINT s
