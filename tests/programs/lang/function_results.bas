' A function's result starts at 0 or "" whatever the caller's own result
' holds, unless the body surely assigns it first; an IF that ends the body
' returns from each of its arms.
FUNCTION Maybe(c AS LONG) AS DOUBLE
  IF c THEN Maybe = 5
END FUNCTION

FUNCTION Grows() AS DOUBLE
  Grows = Grows + 7
END FUNCTION

FUNCTION Pick(k AS LONG) AS DOUBLE
  IF k = 1 THEN
    Pick = 10
  ELSEIF k = 2 THEN
    Pick = 20
  ELSE
    Pick = Pick + 30
  END IF
END FUNCTION

FUNCTION Sign(x AS DOUBLE) AS LONG
  DIM t AS DOUBLE
  t = x * 2
  IF t < 0 THEN
    Sign = -1
  ELSEIF t > 0 THEN
    Sign = 1
  ELSE
    Sign = 0
  END IF
END FUNCTION

FUNCTION Label$(k AS LONG)
  IF k > 0 THEN
    Label$ = "up"
  ELSE
    Label$ = Label$ + "down"
  END IF
END FUNCTION

FUNCTION Outer() AS DOUBLE
  Outer = 42
  PRINT Maybe(0); " "; Maybe(1); " "; Grows(); " "; Pick(1); " "; Pick(2); " "; Pick(3)
  PRINT Sign(-2); " "; Sign(0); " "; Sign(3); " ["; Label$(1); "] ["; Label$(0); "]"
  Outer = Outer + Maybe(0) + Grows()
END FUNCTION

DIM k AS LONG
FOR k = 1 TO 2
  PRINT Outer()
NEXT
