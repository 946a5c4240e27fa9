' PIECE$ reads its delimiter where it stands, but counts the nesting level
' that evaluating it once counted: the limit is reached in the same
' statement as before.
DIM t AS STRING, u AS STRING
t = "a,b"

FUNCTION Deep(n AS LONG) AS LONG
  u = PIECE$(t, ",", 1)
  Deep = Deep(n + 1)
END FUNCTION

PRINT Deep(1)
