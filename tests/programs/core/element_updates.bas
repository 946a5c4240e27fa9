' Statements that assign an array element from an expression starting with
' that same element: the element is read once, with the same results as
' any other assignment (narrowing, other elements, repeated subscripts).
DIM t(2, 3, 4) AS DOUBLE, b(3) AS BYTE, w(1 TO 2, 1 TO 2) AS LONG
DIM i AS DOUBLE, j AS DOUBLE, k AS LONG
FOR k = 1 TO 5
  FOR i = 0 TO 2
    FOR j = 1 TO 3
      t(i, j, 4) = t(i, j, 4) + i * 10 + j
      t(i, j, 0) = t(i, j, 4) - t(i, j - 1, 4) / 2
    NEXT
  NEXT
NEXT
PRINT t(0, 1, 4); " "; t(2, 3, 4); " "; t(1, 2, 0); " "; t(2, 3, 0)
' Narrowing in the element's own type, also past its range.
b(1) = 250
b(1) = b(1) + 10
b(2) = b(2) - 1
PRINT b(1); " "; b(2)
' The same element on the right, but other subscripts: the other element.
w(1, 2) = 7
w(2, 1) = w(1, 2) * 3
w(1, 2) = w(1, 2) + w(2, 1)
PRINT w(1, 2); " "; w(2, 1)
' A subscript outside the bounds stops the program as any element would.
i = 3
t(i, 1, 1) = t(i, 1, 1) + 1
PRINT "not reached"
