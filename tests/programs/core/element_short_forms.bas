' Element stores whose subscript or value is one value or one operation:
' parameters and locals as subscripts, subscripts rounded as elements round
' them, values narrowed to the element type, and the subscript checked before
' the value is evaluated.
DIM a(5) AS INTEGER, b(3) AS BYTE, k AS LONG

SUB Fill(p AS DOUBLE, q AS BYTE)
  DIM j AS LONG
  j = 1
  a(p) = q
  a(j) = p * 2
  a(q - 3) = j + 300
  b(j) = q + 250
  b(j + 1) = p
END SUB

Fill 2.5, 7
FOR k = 0 TO 5: PRINT a(k); " ";: NEXT
PRINT
FOR k = 0 TO 3: PRINT b(k); " ";: NEXT
PRINT
a(k + 3) = 1 / 0
PRINT "not reached"
