' A small library shelf: records sorted by a SUB that takes the whole
' array of records, swapping through a SUB that takes two elements by
' reference, and described by FUNCTIONs that take a record or a text.
TYPE Book
  title AS STRING * 12
  author AS STRING * 10
  year AS LONG
  copies AS BYTE
END TYPE
DIM shelf(1 TO 6) AS Book, n AS LONG, swaps AS LONG

SUB AddBook(t AS STRING, a AS STRING, y AS LONG, c AS BYTE)
  n = n + 1
  shelf(n).title = t
  shelf(n).author = a
  shelf(n).year = y
  shelf(n).copies = c
END SUB

SUB SwapBooks(x AS Book, y AS Book)
  DIM t AS STRING, a AS STRING, yr AS LONG, c AS BYTE
  t = x.title: a = x.author: yr = x.year: c = x.copies
  x.title = y.title: x.author = y.author: x.year = y.year: x.copies = y.copies
  y.title = t: y.author = a: y.year = yr: y.copies = c
  swaps = swaps + 1
END SUB

' -1 when a goes before b: by year, then by title
FUNCTION Before(a AS Book, b AS Book) AS LONG
  IF a.year <> b.year THEN
    Before = a.year < b.year
  ELSE
    Before = RTRIM$(a.title) < RTRIM$(b.title)
  END IF
END FUNCTION

SUB SortShelf(count AS LONG)
  DIM i AS LONG, j AS LONG
  FOR i = 1 TO count - 1
    FOR j = 1 TO count - i
      IF Before(shelf(j + 1), shelf(j)) THEN SwapBooks shelf(j), shelf(j + 1)
    NEXT
  NEXT
END SUB

FUNCTION Describe$(b AS Book, sep AS STRING)
  Describe$ = RTRIM$(b.title) + sep + RTRIM$(b.author) + sep + LTRIM$(STR$(b.year)) + sep + LTRIM$(STR$(b.copies))
END FUNCTION

FUNCTION Initials$(name AS STRING)
  DIM i AS LONG, r AS STRING, c AS STRING, take AS LONG
  take = -1
  FOR i = 1 TO LEN(name)
    c = MID$(name, i, 1)
    IF c = " " THEN
      take = -1
    ELSEIF take THEN
      r = r + UCASE$(c)
      take = 0
    END IF
  NEXT
  Initials$ = r
END FUNCTION

SUB ShowShelf(head AS STRING)
  DIM i AS LONG
  PRINT head
  FOR i = 1 TO n
    PRINT i; Describe$(shelf(i), "|")
  NEXT
END SUB

AddBook "Dunes", "Hale", 1965, 3
AddBook "Arctic Tales", "Moss", 1990, 1
AddBook "Coral", "Hale", 1965, 2
AddBook "Bright Days", "Irwin", 1932, 258
AddBook "A Very Long Title", "Quill", 2001, 1
AddBook "Echoes", "Moss", 1990, 4
ShowShelf "as added:"
SortShelf n
ShowShelf "by year, then title:"
PRINT "swaps"; swaps
SwapBooks shelf(1), shelf(n)
PRINT Describe$(shelf(1), ", ")
PRINT Initials$("the arctic   tales of old"); "|"; Initials$(""); "|"
