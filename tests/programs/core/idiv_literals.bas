' Whole division by literal divisors: both sides are cut toward zero after
' adding a half, and divisors that become 0 or -1 keep their own checks.
DIM x AS DOUBLE, k AS LONG, big AS DOUBLE
FOR k = -3 TO 3
  x = k * 2.5
  PRINT x \ 2; " "; x \ 2.5; " "; x \ -2.6; " "; x \ 1.4; " "; (x + 100) \ 1024
NEXT
PRINT -7 \ -1.6; " "; 7 \ 1.6; " "; 2147483647 \ 1.2; " "; -2147483648 \ 2
big = 3E9
PRINT "before"
PRINT big \ 3
PRINT "not reached"
