' several compile errors are reported in one run
DIM a AS LONG, s AS STRING
a = "text"
s = a
PRINT missing
IF a THEN
  PRINT 1
