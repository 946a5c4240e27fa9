' Calls that fill every argument slot of their frame (eleven), recursing
' deep enough to grow the slot areas and the local stores many times, each
' level checking its own arguments and local after its callee has returned;
' a function of eleven arguments called from an expression at every level
' of a recursion; and frames grown before used again by a shallow call.
DIM total AS DOUBLE

SUB Wide(d AS LONG, a1 AS DOUBLE, a2 AS DOUBLE, a3 AS DOUBLE, a4 AS DOUBLE, a5 AS DOUBLE, a6 AS DOUBLE, a7 AS DOUBLE, a8 AS DOUBLE, a9 AS DOUBLE, a10 AS DOUBLE)
  DIM mine AS DOUBLE
  mine = d * 1000 + a10
  IF d < 40 THEN
    Wide d + 1, a1 + 1, a2 + 1, a3 + 1, a4 + 1, a5 + 1, a6 + 1, a7 + 1, a8 + 1, a9 + 1, a10 + 1
  END IF
  IF mine <> d * 1000 + a10 OR a1 <> d OR a10 <> d + 9 THEN PRINT "level "; d; " lost its frame"
  total = total + a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10
END SUB

FUNCTION Sum11(b1 AS DOUBLE, b2 AS DOUBLE, b3 AS DOUBLE, b4 AS DOUBLE, b5 AS DOUBLE, b6 AS DOUBLE, b7 AS DOUBLE, b8 AS DOUBLE, b9 AS DOUBLE, b10 AS DOUBLE, b11 AS DOUBLE) AS DOUBLE
  Sum11 = b1 + b2 + b3 + b4 + b5 + b6 + b7 + b8 + b9 + b10 + b11
END FUNCTION

FUNCTION Times10(n AS LONG) AS DOUBLE
  Times10 = n * 10
END FUNCTION

FUNCTION Deep(n AS LONG) AS DOUBLE
  DIM here AS LONG
  here = n
  IF n = 0 THEN
    Deep = 0
  ELSE
    Deep = Deep(n - 1) + Sum11(n, n, n, n, n, n, n, n, n, n, Times10(n)) + here - n
  END IF
END FUNCTION

Wide 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9
PRINT total
PRINT Deep(60)
total = 0
Wide 39, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48
PRINT total
