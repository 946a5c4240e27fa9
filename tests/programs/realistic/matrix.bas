' Matrices and statistics: 2-D arrays passed whole to procedures, a
' determinant by elimination on a local copy, a product, column statistics
' and a least-squares line handed back through VARIANT parameters into
' DOUBLE and LONG variables.
CONST N = 3
DIM a(1 TO N, 1 TO N) AS DOUBLE, b(1 TO N, 1 TO N) AS DOUBLE, c(1 TO N, 1 TO N) AS DOUBLE
DIM i AS LONG, j AS LONG, mean AS DOUBLE, sd AS DOUBLE, worst AS LONG
DIM xs(1 TO 6) AS DOUBLE, ys(1 TO 6) AS DOUBLE, slope AS DOUBLE, icept AS DOUBLE

SUB ShowMatrix(title AS STRING, m() AS DOUBLE)
  DIM r AS LONG, k AS LONG, row AS STRING
  PRINT title
  FOR r = LBOUND(m, 1) TO UBOUND(m, 1)
    row = ""
    FOR k = LBOUND(m, 2) TO UBOUND(m, 2)
      row = row + FMT$("%9.3f", m(r, k))
    NEXT
    PRINT row
  NEXT
END SUB

SUB Multiply(x() AS DOUBLE, y() AS DOUBLE, z() AS DOUBLE)
  DIM r AS LONG, k AS LONG, t AS LONG, s AS DOUBLE
  FOR r = 1 TO N
    FOR k = 1 TO N
      s = 0
      FOR t = 1 TO N
        s = s + x(r, t) * y(t, k)
      NEXT
      z(r, k) = s
    NEXT
  NEXT
END SUB

' elimination with row swaps on a copy; 0 as soon as a column has no pivot
FUNCTION Det(m() AS DOUBLE) AS DOUBLE
  DIM w(1 TO N, 1 TO N) AS DOUBLE, r AS LONG, k AS LONG, p AS LONG, d AS DOUBLE, f AS DOUBLE
  FOR r = 1 TO N: FOR k = 1 TO N: w(r, k) = m(r, k): NEXT: NEXT
  d = 1
  FOR k = 1 TO N
    p = 0
    FOR r = k TO N
      IF ABS(w(r, k)) > 0.000000001 THEN p = r: EXIT FOR
    NEXT
    IF p = 0 THEN Det = 0: EXIT FUNCTION
    IF p <> k THEN
      FOR r = 1 TO N: SWAP w(p, r), w(k, r): NEXT
      d = -d
    END IF
    d = d * w(k, k)
    FOR r = k + 1 TO N
      f = w(r, k) / w(k, k)
      FOR p = k TO N: w(r, p) = w(r, p) - f * w(k, p): NEXT
    NEXT
  NEXT
  Det = d
END FUNCTION

SUB ColumnStats(m() AS DOUBLE, col AS LONG, avg AS VARIANT, dev AS VARIANT)
  DIM r AS LONG, s AS DOUBLE, q AS DOUBLE
  FOR r = 1 TO N: s = s + m(r, col): NEXT
  avg = s / N
  FOR r = 1 TO N: q = q + (m(r, col) - avg) ^ 2: NEXT
  dev = SQR(q / N)
END SUB

' least squares y = slope * x + icept over the first n points
SUB Fit(x() AS DOUBLE, y() AS DOUBLE, n AS LONG, slope AS VARIANT, icept AS VARIANT)
  DIM k AS LONG, sx AS DOUBLE, sy AS DOUBLE, sxx AS DOUBLE, sxy AS DOUBLE
  FOR k = 1 TO n
    sx = sx + x(k): sy = sy + y(k)
    sxx = sxx + x(k) * x(k): sxy = sxy + x(k) * y(k)
  NEXT
  slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
  icept = (sy - slope * sx) / n
END SUB

FUNCTION WorstPoint(x() AS DOUBLE, y() AS DOUBLE, slope AS DOUBLE, icept AS DOUBLE) AS LONG
  DIM k AS LONG, e AS DOUBLE, most AS DOUBLE
  most = -1: WorstPoint = 0
  FOR k = LBOUND(x) TO UBOUND(x)
    e = ABS(y(k) - (slope * x(k) + icept))
    IF e > most THEN most = e: WorstPoint = k
  NEXT
END FUNCTION

FOR i = 1 TO N: FOR j = 1 TO N: READ a(i, j): NEXT: NEXT
DATA 2, -1, 0, 4, 1.5, 3, -2, 0.5, 7
FOR i = 1 TO N: FOR j = 1 TO N: b(i, j) = IIF(i = j, 2, 0) + (i - j) / 4: NEXT: NEXT

ShowMatrix "A", a()
ShowMatrix "B", b
Multiply a(), b(), c()
ShowMatrix "A*B", c
PRINT "det A = "; FMT$("%.4f", Det(a))
PRINT "det B = "; FMT$("%.4f", Det(b()))
PRINT "det A*B = "; FMT$("%.4f", Det(c)); "  product of both = "; FMT$("%.4f", Det(a) * Det(b))
' a singular matrix: the third row is the sum of the first two
FOR j = 1 TO N: b(3, j) = b(1, j) + b(2, j): NEXT
PRINT "det singular = "; FMT$("%.4f", Det(b))

FOR j = 1 TO N
  ColumnStats a(), j, mean, sd
  PRINT FMT$("column %d: mean %.4f sd %.4f", j, mean, sd)
NEXT

FOR i = 1 TO 6: READ xs(i), ys(i): NEXT
DATA 1, 2.1, 2, 3.9, 3, 6.2, 4, 7.8, 5, 12, 6, 12.1
Fit xs(), ys(), 6, slope, icept
PRINT FMT$("fit: y = %.4f x + %.4f", slope, icept)
worst = WorstPoint(xs, ys, slope, icept)
PRINT "furthest from the line: point "; worst; " ("; STR$(xs(worst)); ", "; STR$(ys(worst)); ")"
Fit xs(), ys(), 3, slope, worst
PRINT FMT$("first three: slope %.4f", slope); ", intercept as LONG: "; worst
