' A parameter with a literal under each operator: in a function result, in
' a comparison, in a call's argument and deep in a recursion, for SINGLE,
' DOUBLE and LONG parameters; then an overflow in one, reported where it is.
FUNCTION Plus(p AS DOUBLE) AS DOUBLE
  Plus = p + 0.5
END FUNCTION

FUNCTION Ops(p AS DOUBLE, q AS SINGLE, k AS LONG) AS DOUBLE
  PRINT p + 2; " "; p - 2; " "; p * 2; " "; p / 4
  PRINT q + 1; " "; q - 1; " "; q * 3; " "; q / 4
  PRINT k + 1; " "; k - 1; " "; k * 2; " "; k / 2
  IF p - 1 >= 2 THEN PRINT "above" ELSE PRINT "not above"
  IF q * 2 <= 3 THEN PRINT "at most" ELSE PRINT "more"
  Ops = Plus(p * 10) + Plus(q / 2) + Plus(k - 3) + Plus(p - 1) * Plus(q + 1)
END FUNCTION

FUNCTION Halves(n AS DOUBLE) AS DOUBLE
  IF n < 1 THEN
    Halves = n / 8
  ELSE
    Halves = Halves(n - 1) + n / 2
  END IF
END FUNCTION

FUNCTION Grow(x AS DOUBLE) AS DOUBLE
  Grow = Grow(x * 1E+300)
END FUNCTION

PRINT Ops(3, 1.5, 7)
PRINT Ops(-2.25, 0.1, -5)
PRINT Halves(10); " "; Halves(0.5)
PRINT "the overflow:"
PRINT Grow(10)
PRINT "not reached"
