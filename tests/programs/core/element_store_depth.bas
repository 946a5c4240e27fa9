' A store whose subscript calls the function it is in: each call counts two
' nesting levels, when the store runs decoded as when it runs the first time.
DIM a(9) AS LONG, k AS LONG

FUNCTION Deep(x AS LONG) AS LONG
  IF x > 0 THEN a(Deep(x - 1) MOD 10) = a(x MOD 10) + x
  Deep = x
END FUNCTION

FOR k = 1 TO 2
  PRINT Deep(4990); " "; a(0); " "; a(9)
NEXT
PRINT Deep(5010)
PRINT "not reached"
