' A built-in that evaluates its text argument as a whole counts that
' evaluation as a nesting level even when the argument is a lone literal or
' variable: the limit is reached in the same statement either way.
DIM t AS STRING, x AS DOUBLE
t = "2"

FUNCTION Deep(n AS LONG) AS LONG
  x = VAL("1") + VAL(t)
  Deep = Deep(n + 1)
END FUNCTION

PRINT Deep(1)
