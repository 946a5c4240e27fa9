' The nesting limit at its exact edge: the deepest recursion that fits,
' through a function called from an expression (two levels a call), through
' CALL statements (one level a call) and through a text function and a
' numeric one calling each other, each run twice so that every level is
' given back; then one call more than fits.
DIM r AS LONG, k AS LONG

FUNCTION Depth(x AS LONG) AS LONG
  IF x = 0 THEN
    Depth = 0
  ELSE
    Depth = Depth(x - 1) + 1
  END IF
END FUNCTION

SUB Steps(x AS LONG)
  r = r + 1
  IF x > 0 THEN Steps x - 1
END SUB

FUNCTION Tx(x AS LONG) AS STRING
  IF x = 0 THEN
    Tx = ""
  ELSE
    Tx = "x" + STR$(Nx(x - 1))
  END IF
END FUNCTION

FUNCTION Nx(x AS LONG) AS LONG
  Nx = LEN(Tx(x)) + 1
END FUNCTION

FOR k = 1 TO 2
  r = Depth(4998)
  PRINT r
  r = 0
  Steps 9998
  PRINT r
  PRINT Nx(1665)
NEXT
r = Depth(4999)
PRINT "not reached"
