' Loops whose bodies are numeric stores only run as one stream of number
' operations. Every numeric type is stored, in globals and in locals,
' narrowing and wrapping as a store does; the body may change its own
' counter; an inner loop is entered again and again; a loop may end at its
' first NEXT and run in full the next time.
DIM b AS BYTE, sh AS SHORT, n AS INTEGER, w AS WORD, l AS LONG, f AS SINGLE, d AS DOUBLE
DIM i AS LONG, j AS INTEGER, k AS DOUBLE, s AS DOUBLE, c AS BYTE, e AS DOUBLE

FOR i = 1 TO 300
  b = b + 7
  sh = sh * 3 + i
  n = n - 2.5
  w = w - 77
  l = (l * 5) MOD 99991 - i
  f = f + 1 / 3
  d = d - i / 7 + (i * 3) MOD 5
NEXT
PRINT b; " "; sh; " "; n; " "; w; " "; l; " "; f; " "; d; " "; i

SUB Locals(x AS DOUBLE)
  DIM lb AS BYTE, lsh AS SHORT, ln AS INTEGER, lw AS WORD, ll AS LONG, lf AS SINGLE, ld AS DOUBLE, q AS LONG
  FOR q = 1 TO 200
    lb = lb + x
    lsh = lsh - x * 300
    ln = ln + q * x
    lw = lw + 1000 * x
    ll = (ll * 3) MOD 100003 - q
    lf = lf + x / 10
    ld = ld + q / x
  NEXT
  PRINT lb; " "; lsh; " "; ln; " "; lw; " "; ll; " "; lf; " "; ld; " "; q
END SUB
Locals 3
Locals 0.5

' The counter changed by its own body.
s = 0
FOR i = 1 TO 100
  i = i + 2
  s = s + i
NEXT
PRINT s; " "; i

' An inner loop entered from an outer one, and a loop that ends at once.
s = 0
FOR k = 1 TO 5
  FOR j = 1 TO k * 10 STEP 3
    s = s + j * k
  NEXT
  FOR c = 1 TO k - 1
    s = s - c
  NEXT
NEXT
PRINT s; " "; j; " "; c; " "; k

' A body of nothing, a step down, and a SINGLE counter.
FOR i = 10 TO 1 STEP -1
NEXT
PRINT i
e = 0
FOR f = 0 TO 2 STEP 0.25
  e = e + f
NEXT
PRINT e; " "; f

' Global DOUBLEs in every place of an expression, a global with a literal
' taken at once by the operator after it, and comparisons and whole
' operators among them.
DIM g AS DOUBLE, h AS DOUBLE, r1 AS DOUBLE, r2 AS DOUBLE, r3 AS DOUBLE, r4 AS DOUBLE, r5 AS DOUBLE, r6 AS DOUBLE
FOR i = 1 TO 50
  g = g + 1
  r1 = g + (i * 3) MOD 7 - i / 4
  r2 = h * (g - 2) + g * 2 - h
  r3 = (g + h) * g - h / g
  r4 = h - g * (i MOD 5) + (g + 1) / (g + 2)
  r5 = r5 + g * g + (g > 25) * g - (g * 3 = 30)
  r6 = r6 - (g / 3 + 1) * 2 + g MOD 4 + (g * 2) \ 3 - (h + 1) MOD (g + 2)
  h = h + r1 / 100 + g * h / 1000
NEXT
PRINT g; " "; h; " "; r1; " "; r2; " "; r3; " "; r4; " "; r5; " "; r6
e = 0
s = 0
FOR k = 1 TO 40
  e = e + (k * 3) MOD 7 - k / 4
  s = s * 2 MOD 1000 - k * 3 + k / 8 * (k - 2) / (k * 2) - k MOD 3
NEXT
PRINT e; " "; s; " "; k
