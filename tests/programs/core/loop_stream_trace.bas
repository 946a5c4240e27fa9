' The statements of a loop body that runs as one stream are traced one by
' one, as every other statement is.
DIM s AS DOUBLE, i AS LONG, n AS WORD
FOR i = 1 TO 3
  s = s + i / 2
  n = n - i
NEXT
PRINT s; " "; n
