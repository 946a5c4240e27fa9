' A running total over a table with one row too many in the loop: the
' subscript error is in the main program, so the report names no procedure.
DIM sales(1 TO 4) AS LONG, q AS LONG, sum AS LONG
sales(1) = 10: sales(2) = 20: sales(3) = 7: sales(4) = 2
FOR q = 1 TO 5
  sum = sum + sales(q)
  PRINT "Q"; q; " "; sum
NEXT
PRINT "not reached"
