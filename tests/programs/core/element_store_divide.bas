' A value that divides by zero stops the program at a store that has run
' before, after the subscripts, which call a function, were evaluated.
DIM w(1 TO 5) AS WORD, k AS LONG
FUNCTION Pick(i AS LONG) AS DOUBLE
  PRINT "pick "; i
  Pick = i
END FUNCTION
FOR k = 1 TO 5
  w(Pick(k)) = 60000 \ (3 - k) + w(k)
  PRINT w(k)
NEXT
PRINT "not reached"
