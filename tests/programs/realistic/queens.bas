' N queens: count the solutions for boards of 1 to 8 squares, show the
' first solution of the 8x8 board. Placing a queen checks the earlier rows
' in a function that leaves its loop early; the search recurses.
DIM col(1 TO 12) AS LONG
DIM found AS LONG, first$ AS STRING, n AS LONG

FUNCTION Safe(row AS LONG, c AS LONG) AS LONG
  DIM r AS LONG
  Safe = 0
  FOR r = 1 TO row - 1
    IF col(r) = c THEN EXIT FUNCTION
    IF ABS(col(r) - c) = row - r THEN EXIT FUNCTION
  NEXT
  Safe = -1
END FUNCTION

FUNCTION Board$(size AS LONG)
  DIM r AS LONG, c AS LONG, s AS STRING
  FOR r = 1 TO size
    FOR c = 1 TO size
      s = s + IIF(col(r) = c, "Q", ".")
    NEXT
    s = s + CHR$(10)
  NEXT
  Board$ = s
END FUNCTION

SUB Place(row AS LONG, size AS LONG)
  DIM c AS LONG
  IF row > size THEN
    found = found + 1
    IF found = 1 THEN first$ = Board$(size)
    EXIT SUB
  END IF
  FOR c = 1 TO size
    IF Safe(row, c) THEN
      col(row) = c
      Place row + 1, size
    END IF
  NEXT
END SUB

' the first solution only: stop the search as soon as one is complete
FUNCTION FirstFrom(row AS LONG, size AS LONG) AS LONG
  DIM c AS LONG
  IF row > size THEN FirstFrom = -1: EXIT FUNCTION
  FOR c = 1 TO size
    IF Safe(row, c) THEN
      col(row) = c
      IF FirstFrom(row + 1, size) THEN FirstFrom = -1: EXIT FUNCTION
    END IF
  NEXT
  FirstFrom = 0
END FUNCTION

FOR n = 1 TO 8
  found = 0
  Place 1, n
  PRINT n; ": "; found
NEXT
PRINT "n after the loop: "; n
PRINT first$;
IF FirstFrom(1, 6) THEN
  PRINT "first 6x6:";
  FOR n = 1 TO 6: PRINT " "; col(n);: NEXT
  PRINT
END IF
