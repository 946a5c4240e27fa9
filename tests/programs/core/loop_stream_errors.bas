' A fault in a loop body that runs as one stream is reported at the
' statement that has it, in the iteration that has it: here the store of a
' LONG whose value has grown out of its range, in the 14th iteration.
DIM d AS DOUBLE, l AS LONG, i AS LONG
PRINT "start"
FOR i = 1 TO 100
  d = d + 1
  l = l * 5 + 1
NEXT
PRINT d
