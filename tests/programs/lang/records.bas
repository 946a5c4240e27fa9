' TYPE records: fields, array fields, copies, record arrays, record parameters
TYPE Item
  code AS BYTE
  price AS DOUBLE
  tag AS STRING * 3
  qty(1 TO 3) AS INTEGER
END TYPE
DIM it AS Item, other AS Item, shelf(1 TO 4) AS Item, k AS INTEGER

SUB Describe(x AS Item)
  PRINT x.code; " "; x.tag; " "; x.qty(2)
  x.code = 99
END SUB

it.code = 300
it.price = 2.25
it.tag = "abcdef"
it.qty(2) = 17
PRINT it.code; " "; STR$(it.price); " ["; it.tag; "]"; LEN(it)
other = it
other.tag = "x"
PRINT "["; other.tag; "] "; other.code
FOR k = 1 TO 4
  shelf(k).code = k * 2
  shelf(k).qty(1) = k
NEXT
PRINT shelf(3).code; shelf(3).qty(1); shelf(4).qty(1)
shelf(2) = it
PRINT shelf(2).tag; shelf(2).code
Describe it
PRINT it.code
Describe shelf(3)
