' A recursive walk whose stop test is wrong for odd starts: the nesting
' limit names the function that recursed.
FUNCTION Walk(n AS LONG) AS LONG
  IF n = 0 THEN
    Walk = 0
  ELSE
    Walk = 1 + Walk(n - 2)
  END IF
END FUNCTION

PRINT Walk(10)
PRINT Walk(7)
PRINT "not reached"
