' Conway's Game of Life on a fixed 10 x 10 grid (cells beyond the edge are
' dead): a glider and a blinker, four generations, with live-cell counts.
CONST ROWS = 10, COLS = 10
DIM grid(1 TO ROWS, 1 TO COLS) AS BYTE, nxt(1 TO ROWS, 1 TO COLS) AS BYTE
DIM r AS LONG, c AS LONG, g AS LONG, row$ AS STRING

FUNCTION Neighbours(y AS LONG, x AS LONG) AS LONG
  DIM dy AS LONG, dx AS LONG, n AS LONG
  FOR dy = -1 TO 1
    FOR dx = -1 TO 1
      IF dy <> 0 OR dx <> 0 THEN
        IF y + dy >= 1 AND y + dy <= ROWS AND x + dx >= 1 AND x + dx <= COLS THEN
          n = n + grid(y + dy, x + dx)
        END IF
      END IF
  NEXT dx, dy
  Neighbours = n
END FUNCTION

SUB Show(gen AS LONG)
  DIM y AS LONG, x AS LONG, alive AS LONG, s AS STRING
  FOR y = 1 TO ROWS
    s = ""
    FOR x = 1 TO COLS
      IF grid(y, x) THEN s = s + "#": alive = alive + 1 ELSE s = s + "."
    NEXT
    PRINT s
  NEXT
  PRINT "generation"; gen; ":"; alive; " alive"
END SUB

SUB StepOnce
  DIM y AS LONG, x AS LONG, n AS LONG
  FOR y = 1 TO ROWS: FOR x = 1 TO COLS
    n = Neighbours(y, x)
    IF grid(y, x) = 1 THEN
      IF n = 2 OR n = 3 THEN nxt(y, x) = 1 ELSE nxt(y, x) = 0
    ELSE
      IF n = 3 THEN nxt(y, x) = 1 ELSE nxt(y, x) = 0
    END IF
  NEXT x, y
  FOR y = 1 TO ROWS: FOR x = 1 TO COLS: grid(y, x) = nxt(y, x): NEXT x, y
END SUB

FOR r = 1 TO ROWS
  READ row$
  FOR c = 1 TO COLS
    IF MID$(row$, c, 1) = "#" THEN grid(r, c) = 1
NEXT c, r
DATA ".#........", "..#.......", "###.......", "..........", ".........."
DATA "......###.", "..........", "..........", "........##", "........##"

Show 0
FOR g = 1 TO 4
  StepOnce
  Show g
NEXT
