' A maze solved twice: a recursive search that stops as soon as it reaches
' the exit and leaves its path marked, and a breadth-first search for the
' shortest way whose neighbour test is a GOSUB routine run from inside the
' loops; a list of closed doors is checked by a routine that returns from
' inside its own loop.
CONST H = 9, W = 11
DIM rows(1 TO H) AS STRING, seen(1 TO H, 1 TO W) AS BYTE, i AS LONG
DIM dy(1 TO 4) AS INTEGER, dx(1 TO 4) AS INTEGER, tries AS LONG
DIM qy(1 TO 99) AS LONG, qx(1 TO 99) AS LONG, dist(1 TO H, 1 TO W) AS LONG
DIM head AS LONG, tail AS LONG, d AS LONG, ny AS LONG, nx AS LONG, ok AS LONG
DIM doors$ AS STRING, k AS LONG, sy AS LONG, sx AS LONG, ey AS LONG, ex AS LONG

FUNCTION Cell$(y AS LONG, x AS LONG) AS STRING
  Cell$ = MID$(rows(y), x, 1)
END FUNCTION

SUB SetCell(y AS LONG, x AS LONG, c AS STRING)
  rows(y) = LEFT$(rows(y), x - 1) + c + MID$(rows(y), x + 1)
END SUB

FUNCTION Solve(y AS LONG, x AS LONG, depth AS LONG) AS LONG
  DIM j AS LONG
  tries = tries + 1: Solve = 0
  SELECT CASE Cell$(y, x)
  CASE "E": Solve = depth: EXIT FUNCTION
  CASE "#": EXIT FUNCTION
  END SELECT
  IF seen(y, x) THEN EXIT FUNCTION
  seen(y, x) = 1
  FOR j = 1 TO 4
    Solve = Solve(y + dy(j), x + dx(j), depth + 1)
    IF Solve > 0 THEN
      IF Cell$(y, x) = "." THEN SetCell y, x, "*"
      EXIT FUNCTION
    END IF
  NEXT
  Solve = 0
END FUNCTION

SUB Draw(title AS STRING)
  DIM y AS LONG
  PRINT title
  FOR y = 1 TO H: PRINT "  "; rows(y): NEXT
END SUB

rows(1) = "###########"
rows(2) = "#S..#.....#"
rows(3) = "#.#.#.###.#"
rows(4) = "#.#...#...#"
rows(5) = "#.#####.#.#"
rows(6) = "#...#...#.#"
rows(7) = "###.#.###.#"
rows(8) = "#.....#..E#"
rows(9) = "###########"
FILLARRAY dy, 0, 1, 0, -1
FILLARRAY dx, 1, 0, -1, 0
FOR i = 1 TO H
  k = INSTR(rows(i), "S"): IF k THEN sy = i: sx = k
  k = INSTR(rows(i), "E"): IF k THEN ey = i: ex = k
NEXT
PRINT "start "; sy; ","; sx; " exit "; ey; ","; ex
PRINT "found in "; Solve(sy, sx, 0); " steps after "; tries; " tries"
Draw "path of the first search:"

' shortest ways, with the doors in doors$ closed
FOR k = 1 TO 2
  IF k = 1 THEN doors$ = "" ELSE doors$ = "4,4;6,7;"
  FOR i = 1 TO H
    FOR d = 1 TO W: dist(i, d) = -1: NEXT
  NEXT
  head = 1: tail = 1: qy(1) = sy: qx(1) = sx: dist(sy, sx) = 0
  DO WHILE head <= tail
    FOR d = 1 TO 4
      ny = qy(head) + dy(d): nx = qx(head) + dx(d)
      GOSUB TryCell
      IF ok THEN
        tail = tail + 1: qy(tail) = ny: qx(tail) = nx
        dist(ny, nx) = dist(qy(head), qx(head)) + 1
        IF ny = ey AND nx = ex THEN EXIT DO
      END IF
    NEXT
    head = head + 1
  LOOP
  PRINT "doors closed: ["; doors$; "] shortest "; dist(ey, ex); ", cells queued "; tail
NEXT
END

TryCell:
  ok = 0
  IF MID$(rows(ny), nx, 1) = "#" THEN RETURN
  IF dist(ny, nx) >= 0 THEN RETURN
  FOR i = 1 TO LEN(doors$)
    IF MID$(doors$, i, 1) = ";" THEN
      IF MID$(doors$, i - 3, 3) = STR$(ny) + "," + STR$(nx) THEN RETURN
    END IF
  NEXT
  ok = -1
  RETURN
