' A class roster of records with an array field of marks and a fixed-length
' text array of notes. Array fields are copied as locations: after
' roster(2) = best, roster(2)'s marks and notes are best's, read and written
' alike, and so in every direction: after roster(4) = roster(3) or
' spare = roster(3), both refer to roster(3)'s marks.
TYPE Pupil
  id AS LONG
  marks(1 TO 3) AS SHORT
  notes(1 TO 2) AS STRING * 4
END TYPE
DIM best AS Pupil, spare AS Pupil, roster(0 TO 4) AS Pupil
DIM k AS SHORT, j AS SHORT, total AS LONG

SUB Show(p AS Pupil)
  PRINT p.id; ":"; p.marks(1); ","; p.marks(2); ","; p.marks(3); " ["; p.notes(1); "|"; p.notes(2); "]"
END SUB

SUB SetMark(p AS Pupil, j AS LONG, v AS SHORT)
  p.marks(j) = v
END SUB

FOR k = 0 TO 4
  roster(k).id = 100 + k
  FOR j = 1 TO 3
    roster(k).marks(j) = k * 10 + j
  NEXT
  roster(k).notes(1) = "r" + STR$(k)
NEXT
best.id = 7
best.marks(1) = 91: best.marks(2) = 92: best.marks(3) = 93
best.notes(2) = "top"

' A variable into an element: the element reads and writes the variable's.
roster(2) = best
Show roster(2)
roster(2).marks(2) = 50
roster(2).notes(1) = "new"
Show best
' The elements beside it keep their own.
Show roster(1)
Show roster(3)
' An element into another of the roster: the id is copied as a value, the
' marks and notes are roster(3)'s.
roster(4) = roster(3)
roster(4).marks(1) = 0
roster(4).id = 44
Show roster(4)
Show roster(3)
' The element that took best's marks passes them on.
roster(1) = roster(2)
roster(1).marks(3) = 1
Show roster(1)
PRINT best.marks(3); " "; roster(2).marks(3)
' Through a record parameter.
SetMark roster(1), 2, 77
PRINT best.marks(2); " "; roster(2).marks(2)
' An element into a variable reads that element's marks, and back into
' that element it keeps its own.
spare = roster(3)
PRINT spare.id; " "; spare.marks(1)
roster(3) = spare
Show roster(3)
total = 0
FOR k = 0 TO 4
  FOR j = 1 TO 3
    total = total + roster(k).marks(j)
  NEXT
NEXT
PRINT total
