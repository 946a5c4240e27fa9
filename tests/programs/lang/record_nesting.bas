' Deep recursion with a record field read at every level: the read counts
' as a nesting level while it runs, so the limit is reached in it.
TYPE Cell
  d AS DOUBLE
END TYPE
DIM grid(0 TO 3) AS Cell, total AS DOUBLE, deepest AS LONG
grid(1).d = 0.5

SUB Down(n AS LONG)
  deepest = n
  total = total + grid(n MOD 2).d
  Down n + 1
END SUB

Down 1
