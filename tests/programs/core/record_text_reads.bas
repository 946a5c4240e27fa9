' Text fields read in expressions through every kind of record access: a
' record variable, an element (by a variable, an expression and two
' subscripts), an array field of each, and a record parameter; with numeric
' fields beside them in the same expression, LEN and ADDROF of records, and
' last an element outside its array read for its text.
TYPE Tag
  id AS LONG
  t AS STRING * 5
  nm(0 TO 2) AS STRING * 3
  v(1 TO 2) AS DOUBLE
END TYPE
DIM one AS Tag, row(0 TO 3) AS Tag, grid(1 TO 2, 0 TO 1) AS Tag
DIM i AS LONG, j AS INTEGER, s AS STRING

FUNCTION Describe(x AS Tag, k AS LONG) AS STRING
  Describe = "[" + x.t + "|" + x.nm(k) + "|" + STR$(x.id) + "|" + STR$(LEN(x)) + "]"
END FUNCTION

FUNCTION Pick(k AS LONG) AS LONG
  PRINT "(pick"; k; ")";
  Pick = k
END FUNCTION

one.t = "solo"
one.id = 7
one.nm(1) = "abcdef"
one.v(2) = 2.5
FOR i = 0 TO 3
  row(i).t = "r" + STR$(i)
  row(i).id = i * 10
  row(i).nm(i MOD 3) = "n" + STR$(i)
NEXT
grid(2, 1).t = "g21"
grid(1, 0).nm(2) = "gx"

PRINT "[" + one.t + "] [" + one.nm(1) + "] [" + one.nm(0) + "]"; one.v(2) + LEN(one.t)
FOR i = 0 TO 3
  j = 3 - i
  s = row(i).t + "/" + row(j).t + "/" + row(i).nm(i MOD 3) + STR$(row(j).id)
  PRINT s; " "; row(i).t = "r 2"; " "; row(i + 0.4).t; " "; row(i * 2 - i).nm(i MOD 3)
NEXT
PRINT grid(2, 1).t + "." + grid(1, 0).nm(2) + "." + grid(1, 1).t + "."
PRINT Describe(one, 1); Describe(row(2), 2); Describe(grid(2, 1), 0)
PRINT row(Pick(1)).t + row(Pick(2)).nm(Pick(2)) + one.nm(Pick(1))
PRINT LEN(one); LEN(row(1)); LEN(grid(1, 1)); ADDROF(one) <> 0; ADDROF(row(2)) <> ADDROF(row(1))
PRINT row(1.6).t; row(0.5).t; row(1.5).t; row(2.5).nm(2.5)
PRINT "before"
PRINT "out: " + row(4).t
PRINT "not reached"
