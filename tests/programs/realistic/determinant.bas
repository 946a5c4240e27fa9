' Integer matrices: products, the determinant by fraction-free elimination
' (exact for whole numbers, rows swapped when a pivot is 0), checked
' against det(A * B) = det(A) * det(B) and a cofactor expansion.
CONST N = 4
DIM a(1 TO N, 1 TO N) AS DOUBLE, b(1 TO N, 1 TO N) AS DOUBLE, c(1 TO N, 1 TO N) AS DOUBLE
DIM i AS LONG, j AS LONG

SUB Multiply(x() AS DOUBLE, y() AS DOUBLE, z() AS DOUBLE)
  DIM r AS LONG, s AS LONG, k AS LONG, sum AS DOUBLE
  FOR r = 1 TO N
    FOR s = 1 TO N
      sum = 0
      FOR k = 1 TO N
        sum = sum + x(r, k) * y(k, s)
      NEXT k
      z(r, s) = sum
  NEXT s, r
END SUB

FUNCTION Det(m() AS DOUBLE) AS DOUBLE
  DIM w(1 TO N, 1 TO N) AS DOUBLE, r AS LONG, s AS LONG, k AS LONG
  DIM sign AS DOUBLE, prev AS DOUBLE, t AS DOUBLE, p AS LONG
  FOR r = 1 TO N: FOR s = 1 TO N: w(r, s) = m(r, s): NEXT s, r
  sign = 1: prev = 1
  FOR k = 1 TO N - 1
    IF w(k, k) = 0 THEN
      p = 0
      FOR r = k + 1 TO N
        IF w(r, k) <> 0 THEN p = r: EXIT FOR
      NEXT
      IF p = 0 THEN Det = 0: EXIT FUNCTION
      FOR s = 1 TO N
        t = w(k, s): w(k, s) = w(p, s): w(p, s) = t
      NEXT
      sign = -sign
    END IF
    FOR r = k + 1 TO N
      FOR s = k + 1 TO N
        w(r, s) = (w(r, s) * w(k, k) - w(r, k) * w(k, s)) / prev
    NEXT s, r
    prev = w(k, k)
  NEXT k
  Det = sign * w(N, N)
END FUNCTION

' cofactor expansion along the first row of the rows and columns left
FUNCTION Minor(m() AS DOUBLE, rows AS LONG, usedCols AS LONG) AS DOUBLE
  DIM col AS LONG, sign AS DOUBLE, total AS DOUBLE, row AS LONG, bit AS LONG
  row = N - rows + 1
  IF rows = 0 THEN Minor = 1: EXIT FUNCTION
  sign = 1
  bit = 1
  FOR col = 1 TO N
    IF (usedCols AND bit) = 0 THEN
      IF m(row, col) <> 0 THEN total = total + sign * m(row, col) * Minor(m(), rows - 1, usedCols OR bit)
      sign = -sign
    END IF
    bit = bit * 2
  NEXT
  Minor = total
END FUNCTION

SUB Show(title AS STRING, m() AS DOUBLE)
  DIM r AS LONG, s AS LONG
  PRINT title
  FOR r = 1 TO N
    FOR s = 1 TO N
      PRINT FMT$("%6d", m(r, s));
    NEXT
    PRINT
  NEXT
END SUB

FOR i = 1 TO N: FOR j = 1 TO N: READ a(i, j): NEXT j, i
FOR i = 1 TO N: FOR j = 1 TO N: READ b(i, j): NEXT j, i
DATA 0, 2, -1, 3,  4, 1, 0, -2,  1, 0, 5, 1,  -3, 2, 2, 0
DATA 2, 0, 1, 1,  1, 3, 0, -1,  0, 1, 4, 2,  5, -2, 1, 3

Multiply a(), b(), c()
Show "A", a()
Show "B", b()
Show "A*B", c()
PRINT "det A ="; Det(a()); "  by cofactors"; Minor(a(), N, 0)
PRINT "det B ="; Det(b()); "  by cofactors"; Minor(b(), N, 0)
PRINT "det A*B ="; Det(c()); "  product"; Det(a()) * Det(b())
' a singular matrix: the last row is the sum of the first two
FOR j = 1 TO N: a(4, j) = a(1, j) + a(2, j): NEXT
PRINT "singular: det ="; Det(a()); "  by cofactors"; Minor(a(), N, 0)
