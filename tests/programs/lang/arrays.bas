' arrays: bounds, several dimensions, REDIM, string arrays
DIM m(1 TO 3, 0 TO 4) AS LONG, i AS INTEGER, j AS INTEGER, names(2) AS STRING
DIM d() AS DOUBLE, b(3) AS BYTE
FOR i = 1 TO 3
  FOR j = 0 TO 4
    m(i, j) = i * 10 + j
  NEXT
NEXT
PRINT m(2, 3); " "; m(3, 4)
PRINT LBOUND(m); UBOUND(m); LBOUND(m, 2); UBOUND(m, 2)
names(0) = "x": names(2) = "z"
PRINT names(0); names(1); names(2)
REDIM d(2)
d(0) = 1: d(1) = 2: d(2) = 3
REDIM PRESERVE d(4)
d(4) = 5
PRINT d(0) + d(1) + d(2) + d(3) + d(4); UBOUND(d)
REDIM d(1)
PRINT d(0)
b(1) = 300
PRINT b(1)
