' Stores into elements of numeric arrays, each run often enough that its
' decoded form is used: every numeric type with its narrowing, lower bounds
' other than 0, two and five dimensions, subscripts computed from locals,
' parameters and fractions, the update form that reads the element once,
' the order in which subscripts and value are evaluated, and values or
' subscripts that call a function which gives the array new bounds.
DIM b(4) AS BYTE, s(4) AS SHORT, n(4) AS INTEGER, w(4) AS WORD
DIM l(4) AS LONG, f(4) AS SINGLE, d(4) AS DOUBLE, v(4) AS DOUBLE
DIM k AS LONG, i AS LONG, j AS LONG, m AS LONG, p AS LONG, x AS DOUBLE, bad AS LONG

' Every type, from values past its range; b, s, n, w, l, f and d are all
' array 0 of their own type.
v(0) = 300.9: v(1) = -1.5: v(2) = 70000.7: v(3) = -40000.2: v(4) = 2147483647
FOR k = 0 TO 4
  b(k) = v(k)
  s(k) = v(k)
  n(k) = v(k)
  w(k) = v(k)
  l(k) = v(k)
  f(k) = v(k) + 0.1
  d(k) = v(k) / 4
NEXT
FOR k = 0 TO 4
  PRINT b(k); " "; s(k); " "; n(k); " "; w(k); " "; l(k); " "; f(k); " "; d(k)
NEXT

' The update form, narrowed at every step, next to forms that are not
' updates: the element later in the expression, other subscripts, and an
' element of the same number in another type.
FOR k = 1 TO 6
  b(1) = b(1) + 100
  s(1) = s(1) + 20000
  w(1) = w(1) - 30000
  n(1) = n(1) * 3 - 2.7
  l(1) = l(1) * 10 + k
  f(1) = f(1) / 3
  d(1) = d(1) * 2 + k
  d(2) = k - d(2)
  d(3) = d(3 + 0) + d(3) / 2 + 1
  d(4) = l(4) / 1000 + k
  l(2) = d(1) * 3 + l(2)
NEXT
PRINT b(1); " "; s(1); " "; w(1); " "; n(1); " "; l(1); " "; f(1)
PRINT d(1); " "; d(2); " "; d(3); " "; d(4); " "; l(2)

' Lower bounds other than 0, and fractional subscripts cut toward zero.
DIM lo(-3 TO 2) AS LONG, hi(5 TO 9) AS SHORT, fr(-2 TO 1) AS WORD
FOR k = -3 TO 2
  lo(k) = k * k * k
NEXT
FOR k = 9 TO 5 STEP -1
  hi(k) = hi(k) + k * 1000
NEXT
FOR x = -2.75 TO 1.75 STEP 0.5
  fr(x) = fr(x) + 1
NEXT
PRINT lo(-3); " "; lo(-1); " "; lo(0); " "; lo(2); " "; hi(5); " "; hi(9)
PRINT fr(-2); " "; fr(-1); " "; fr(0); " "; fr(1)

' Two and five dimensions, with lower bounds; every element is checked.
DIM g(1 TO 3, -1 TO 1) AS INTEGER, q(1, -1 TO 1, 1, 0 TO 2, 2 TO 3) AS DOUBLE
FOR i = 1 TO 3
  FOR j = -1 TO 1
    g(i, j) = i * 10 + j
  NEXT
NEXT
FOR i = 0 TO 1: FOR j = -1 TO 1: FOR k = 0 TO 1: FOR m = 0 TO 2: FOR p = 2 TO 3
  q(i, j, k, m, p) = i * 10000 + j * 1000 + k * 100 + m * 10 + p
NEXT: NEXT: NEXT: NEXT: NEXT
bad = 0
FOR i = 0 TO 1: FOR j = -1 TO 1: FOR k = 0 TO 1: FOR m = 0 TO 2: FOR p = 2 TO 3
  IF q(i, j, k, m, p) <> i * 10000 + j * 1000 + k * 100 + m * 10 + p THEN bad = bad + 1
NEXT: NEXT: NEXT: NEXT: NEXT
PRINT g(1, -1); " "; g(2, 0); " "; g(3, 1); " "; q(0, -1, 0, 0, 2); " "; q(1, 1, 1, 2, 3); " "; bad

' Global arrays stored from procedures, subscripts from parameters and
' locals; a local array whose bounds change with each call.
SUB Tally(at AS DOUBLE, times AS INTEGER)
  DIM half AS DOUBLE, t AS INTEGER
  half = at / 2
  FOR t = 1 TO times
    fr(at - half) = fr(at - half) + t
    g(times, half) = g(times, half) * 2 + half
  NEXT
END SUB
SUB Own(size AS LONG)
  DIM mine(1 TO size) AS LONG, t AS LONG
  FOR t = 1 TO size
    mine(t) = mine(t) + t * size
    mine(size + 1 - t) = mine(size + 1 - t) + 1
  NEXT
  PRINT mine(1); " "; mine(size); " ";
END SUB
Tally 2.5, 3
Tally -3.9, 2
Tally 0.9, 1
PRINT fr(-1); " "; fr(0); " "; fr(1); " "; g(3, 1); " "; g(2, -1); " "; g(1, 0)
Own 3: Own 5: Own 2: PRINT

' Subscripts in order, then the value.
FUNCTION Seen(a AS DOUBLE) AS DOUBLE
  PRINT a; " ";
  Seen = a
END FUNCTION
FOR k = 1 TO 3
  g(Seen(1), Seen(-1)) = Seen(k)
  g(Seen(2), Seen(0)) = g(Seen(2), Seen(0)) + Seen(k * 10)
NEXT
PRINT
PRINT g(1, -1); " "; g(2, 0)

' A function that gives r new bounds on its call number `when`: fresh or
' kept, fewer or more elements; or that redimensions another LONG array.
DIM r() AS LONG, other() AS LONG, calls AS LONG, how AS LONG
FUNCTION Grow(a AS DOUBLE) AS DOUBLE
  calls = calls + 1
  IF calls = 3 THEN
    SELECT CASE how
    CASE 1: REDIM r(1 TO 2)
    CASE 2: REDIM r(1 TO 6)
    CASE 3: REDIM PRESERVE r(1 TO 2)
    CASE 4: REDIM PRESERVE r(1 TO 6)
    CASE 5: REDIM other(1 TO 100000)
    END SELECT
  END IF
  Grow = a
END FUNCTION
SUB Start(kind AS LONG)
  DIM t AS LONG
  REDIM r(1 TO 4)
  FOR t = 1 TO 4
    r(t) = t * 11
  NEXT
  how = kind
  calls = 0
END SUB
SUB Show(what AS STRING)
  DIM t AS LONG
  PRINT what; " "; how; " after "; calls; " calls:";
  FOR t = LBOUND(r) TO UBOUND(r)
    PRINT " "; r(t);
  NEXT
  PRINT
END SUB
FOR how = 1 TO 5
  Start how
  k = 1
  WHILE k <= UBOUND(r)
    r(k) = r(k) + Grow(100)
    k = k + 1
  WEND
  Show "update"
  Start how
  k = 1
  WHILE k <= UBOUND(r)
    r(k) = Grow(k * 100)
    k = k + 1
  WEND
  Show "value"
  Start how
  k = UBOUND(r)
  WHILE k >= 1
    r(Grow(k)) = k * 7
    k = k - 1
  WEND
  Show "subscript"
  Start how
  k = 2
  WHILE k >= 1
    r(Grow(k)) = r(Grow(k)) + 1000
    k = k - 1
  WEND
  Show "both"
NEXT
