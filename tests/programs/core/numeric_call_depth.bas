' Each call from a numbers-only expression counts two nesting levels: the
' procedure and the evaluation that called it.
DIM k AS LONG

FUNCTION Depth(x AS LONG) AS LONG
  IF x = 0 THEN
    Depth = 0
  ELSE
    Depth = Depth(x - 1) + 1
  END IF
END FUNCTION

FOR k = 1 TO 2
  PRINT Depth(4990)
NEXT
PRINT Depth(5010)
PRINT "not reached"
