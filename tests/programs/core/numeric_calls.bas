' Functions with number results called from numbers-only expressions, run
' often enough that their decoded form is used: arguments, frames, results,
' values stacked before a call, and what the callee may change meanwhile.
DIM g AS DOUBLE, k AS LONG, s AS DOUBLE, a(4) AS DOUBLE, n AS LONG

FUNCTION Fib(x AS DOUBLE) AS DOUBLE
  IF x < 2 THEN
    Fib = x
  ELSE
    Fib = Fib(x - 1) + Fib(x - 2)
  END IF
END FUNCTION

' As many arguments as a frame holds.
FUNCTION Weigh(a1 AS DOUBLE, a2 AS DOUBLE, a3 AS DOUBLE, a4 AS DOUBLE, a5 AS DOUBLE, a6 AS DOUBLE, a7 AS DOUBLE, a8 AS DOUBLE, a9 AS DOUBLE, a10 AS DOUBLE, a11 AS DOUBLE) AS DOUBLE
  Weigh = a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 + 11 * a11
END FUNCTION

' Changes a global that the caller has already read.
FUNCTION SetG(v AS DOUBLE) AS DOUBLE
  g = v
  SetG = v * 10
END FUNCTION

' Narrowed parameters, an early exit and a result never set.
FUNCTION Clip(b AS BYTE, w AS INTEGER) AS LONG
  IF w > 5 THEN
    Clip = 1000
    EXIT FUNCTION
  END IF
  Clip = b * 100 + w
END FUNCTION

FUNCTION Nothing() AS DOUBLE
END FUNCTION

' Grows the array the caller is assigning to.
FUNCTION Grow() AS DOUBLE
  REDIM a(9) AS DOUBLE
  a(2) = 50
  Grow = 1
END FUNCTION

FUNCTION Inverse(x AS DOUBLE) AS DOUBLE
  Inverse = 1 / x
END FUNCTION

FOR k = 1 TO 3
  PRINT Fib(k + 12); " "; Weigh(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, k)
  g = 1
  s = g + SetG(k) + g
  PRINT s; " "; g
  PRINT Clip(255.7 + k, k); " "; Clip(3, k * 3); " "; Nothing() + k
  ' A call inside another call's arguments and inside a subscript.
  PRINT Fib(Fib(k + 2) + 1); " "; a(Clip(0, 1) - 1)
NEXT
' The element is found again after the call has grown the array.
a(2) = 7
FOR k = 1 TO 2
  a(2) = a(2) + Grow()
  PRINT a(2); " "; UBOUND(a)
NEXT
FOR k = 3 TO 0 STEP -1
  PRINT Inverse(k) + 1
NEXT
PRINT "not reached"
