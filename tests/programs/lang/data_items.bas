' READ of every kind of DATA item: texts (empty, with blanks, that read as
' numbers), whole numbers of every size, negative and fractional numbers,
' read into numbers, texts and variants; RESTORE to a label; and last a READ
' past the end of the items.
DIM b AS BYTE, n AS INTEGER, l AS LONG, d AS DOUBLE, s AS STRING, v AS VARIANT, k AS LONG
READ s, b, n, l, d
PRINT "["; s; "]"; b; n; l; d
FOR k = 1 TO 4
  READ s
  PRINT "["; s; "]";
NEXT
PRINT
READ d, s, v
PRINT d; " ["; s; "] "; v
RESTORE Numbers
READ v, l, s
PRINT v; l; " ["; s; "]"
READ d
PRINT d
READ s
PRINT "not reached"
DATA "", 255, -32768, 2147483647, 0.125
DATA " a b ", "12", "1e3", 7
Numbers:
DATA -4.5, 65536, 3.25, 1e300
