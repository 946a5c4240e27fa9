' Rooms of a floor plan: a recursive flood fill labels each open region
' with a letter, counts its cells, and the plan is printed with the labels.
CONST H = 8, W = 16
DIM plan(1 TO H) AS STRING, mark(1 TO H, 1 TO W) AS LONG
DIM y AS LONG, x AS LONG, rooms AS LONG, size AS LONG, line$ AS STRING

FUNCTION Open(r AS LONG, c AS LONG) AS LONG
  Open = 0
  IF r < 1 OR r > H OR c < 1 OR c > W THEN EXIT FUNCTION
  IF MID$(plan(r), c, 1) = "#" THEN EXIT FUNCTION
  IF mark(r, c) <> 0 THEN EXIT FUNCTION
  Open = -1
END FUNCTION

' fills the region around (r, c) with the number label; gives its size
FUNCTION Fill(r AS LONG, c AS LONG, label AS LONG) AS LONG
  IF NOT Open(r, c) THEN Fill = 0: EXIT FUNCTION
  mark(r, c) = label
  Fill = 1 + Fill(r - 1, c, label) + Fill(r + 1, c, label) + Fill(r, c - 1, label) + Fill(r, c + 1, label)
END FUNCTION

FOR y = 1 TO H
  READ plan(y)
NEXT
DATA "################"
DATA "#....#.....#...#"
DATA "#....#.....#...#"
DATA "######.....##.##"
DATA "#..........#...#"
DATA "#.####.#####...#"
DATA "#.#..#.#.......#"
DATA "################"

FOR y = 1 TO H
  FOR x = 1 TO W
    IF Open(y, x) THEN
      rooms = rooms + 1
      size = Fill(y, x, rooms)
      PRINT "room "; CHR$(64 + rooms); " at"; y; ","; x; ":"; size; " cells"
    END IF
NEXT x, y

FOR y = 1 TO H
  line$ = ""
  FOR x = 1 TO W
    IF mark(y, x) > 0 THEN line$ = line$ + CHR$(64 + mark(y, x)) ELSE line$ = line$ + MID$(plan(y), x, 1)
  NEXT
  PRINT line$
NEXT
