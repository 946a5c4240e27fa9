' A word list kept in arrays that grow with REDIM PRESERVE inside a
' procedure, passed whole to procedures that sort, search and measure them,
' then cleared with REDIM for a second text; and a table of numbers scaled
' in place by a procedure that reads its bounds.
DIM words() AS STRING, counts() AS LONG, nw AS LONG
DIM lens(1 TO 8) AS LONG, i AS LONG, where AS VARIANT, spot AS LONG, r AS LONG
DIM line$ AS STRING, grid(1 TO 3, 1 TO 4) AS DOUBLE, c AS LONG

SUB AddWord(w AS STRING)
  DIM j AS LONG
  FOR j = 1 TO nw
    IF words(j) = w THEN counts(j) = counts(j) + 1: EXIT SUB
  NEXT
  nw = nw + 1
  REDIM PRESERVE words(1 TO nw), counts(1 TO nw)
  words(nw) = w: counts(nw) = 1
END SUB

SUB Split(t AS STRING)
  DIM at AS LONG, ch AS STRING, w AS STRING
  FOR at = 1 TO LEN(t)
    ch = LCASE$(MID$(t, at, 1))
    IF ch >= "a" AND ch <= "z" THEN
      w = w + ch
    ELSEIF w <> "" THEN
      AddWord w: w = ""
    END IF
  NEXT
  IF w <> "" THEN AddWord w
END SUB

' by count, most frequent first, then alphabetically
SUB SortByCount(w() AS STRING, n() AS LONG, last AS LONG)
  DIM j AS LONG, k AS LONG, tw AS STRING, tn AS LONG
  FOR j = 2 TO last
    tw = w(j): tn = n(j): k = j - 1
    DO WHILE k >= 1
      IF n(k) > tn THEN EXIT DO
      IF n(k) = tn AND w(k) <= tw THEN EXIT DO
      w(k + 1) = w(k): n(k + 1) = n(k): k = k - 1
    LOOP
    w(k + 1) = tw: n(k + 1) = tn
  NEXT
END SUB

FUNCTION Find(w() AS STRING, last AS LONG, key AS STRING, at AS VARIANT) AS LONG
  DIM j AS LONG
  at = 0: Find = 0
  FOR j = 1 TO last
    IF w(j) = key THEN at = j: Find = -1: EXIT FUNCTION
  NEXT
END FUNCTION

SUB Lengths(w() AS STRING, last AS LONG, h() AS LONG)
  DIM j AS LONG, k AS LONG
  FOR j = LBOUND(h) TO UBOUND(h): h(j) = 0: NEXT
  FOR j = 1 TO last
    k = LEN(w(j))
    IF k > UBOUND(h) THEN k = UBOUND(h)
    h(k) = h(k) + 1
  NEXT
END SUB

FUNCTION Longest$(w() AS STRING, last AS LONG) AS STRING
  DIM j AS LONG, best AS STRING
  FOR j = 1 TO last
    IF LEN(w(j)) > LEN(best) THEN best = w(j)
  NEXT
  Longest$ = best
END FUNCTION

SUB Scale(g() AS DOUBLE, f AS DOUBLE)
  DIM y AS LONG, x AS LONG
  FOR y = LBOUND(g, 1) TO UBOUND(g, 1)
    FOR x = LBOUND(g, 2) TO UBOUND(g, 2): g(y, x) = g(y, x) * f: NEXT x
  NEXT y
END SUB

FUNCTION Total(g() AS DOUBLE) AS DOUBLE
  DIM y AS LONG, x AS LONG
  Total = 0
  FOR y = LBOUND(g, 1) TO UBOUND(g, 1)
    FOR x = LBOUND(g, 2) TO UBOUND(g, 2): Total = Total + g(y, x): NEXT
  NEXT
END FUNCTION

SUB Report(title AS STRING)
  line$ = ""
  FOR i = 1 TO nw: line$ = line$ + words(i) + "=" + STR$(counts(i)) + " ": NEXT
  PRINT title; " ("; nw; " words, "; LBOUND(words); " to "; UBOUND(words); "): "; line$
END SUB

Split "The quick brown fox jumps over the lazy dog. The dog sleeps; the fox runs, quick as the wind."
Report "as read"
SortByCount words(), counts(), nw
Report "by count"
IF Find(words(), nw, "fox", where) THEN PRINT "fox at "; where
r = Find(words, nw, "cat", spot)
PRINT "cat: "; r; " at "; spot
r = Find(words, nw, "wind", spot)
PRINT "wind: "; r; " at "; spot
Lengths words(), nw, lens()
line$ = ""
FOR i = 1 TO 8: line$ = line$ + STR$(lens(i)) + " ": NEXT
PRINT "lengths: "; line$; "longest "; Longest$(words(), nw)

REDIM words(0), counts(0)
nw = 0
Split "To be, or not to be: that is the question!"
SortByCount words(), counts(), nw
Report "second"
Lengths words, nw, lens
PRINT "lengths: "; lens(1); lens(2); lens(3); lens(4); lens(8); " longest "; UCASE$(Longest$(words(), nw))

FOR r = 1 TO 3
  FOR c = 1 TO 4: grid(r, c) = r * 10 + c: NEXT
NEXT
Scale grid(), 0.5
PRINT "total "; Total(grid()); " row 2: "; STR$(grid(2, 1)); " "; STR$(grid(2, 4))
Scale grid, -4
PRINT "total "; Total(grid); " corner "; grid(3, 4)
