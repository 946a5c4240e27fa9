' Towers of Hanoi played on real pegs: each peg is a column of an array with
' its height beside it, every move is checked (no disc on a smaller one)
' and printed for three discs; for eight discs the moves are counted per
' pair of pegs, and the recursive answer is compared with the iterative
' rule of moving the smallest disc round in a circle.
DIM peg(1 TO 3, 1 TO 10) AS INTEGER, h(1 TO 3) AS INTEGER, names AS STRING
DIM moves AS LONG, shown AS LONG, bad AS LONG, pair(1 TO 3, 1 TO 3) AS LONG
DIM n AS LONG, k AS LONG, a AS LONG, b AS LONG, small AS LONG

SUB Setup(discs AS LONG)
  DIM j AS LONG, q AS LONG
  h(1) = discs: h(2) = 0: h(3) = 0: moves = 0
  FOR j = 1 TO 3
    FOR q = 1 TO 3: pair(j, q) = 0: NEXT q
  NEXT j
  FOR j = 1 TO discs: peg(1, j) = discs + 1 - j: NEXT
END SUB

FUNCTION Top(p AS LONG) AS LONG
  IF h(p) = 0 THEN Top = 99 ELSE Top = peg(p, h(p))
END FUNCTION

SUB Move(from AS LONG, dest AS LONG, label AS STRING)
  DIM d AS LONG
  d = Top(from)
  IF d = 99 OR d > Top(dest) THEN bad = bad + 1: EXIT SUB
  h(from) = h(from) - 1
  h(dest) = h(dest) + 1: peg(dest, h(dest)) = d
  moves = moves + 1
  pair(from, dest) = pair(from, dest) + 1
  IF shown THEN PRINT label; moves; ": disc "; d; " "; MID$(names, from, 1); " -> "; MID$(names, dest, 1)
END SUB

SUB Hanoi(discs AS LONG, from AS LONG, via AS LONG, dest AS LONG, path AS STRING)
  IF discs = 0 THEN EXIT SUB
  Hanoi discs - 1, from, dest, via, path + "<"
  Move from, dest, path
  Hanoi discs - 1, via, from, dest, path + ">"
END SUB

FUNCTION Pegs$() AS STRING
  DIM p AS LONG, j AS LONG, s AS STRING
  FOR p = 1 TO 3
    s = s + MID$(names, p, 1) + ":"
    FOR j = 1 TO h(p): s = s + STR$(peg(p, j)): NEXT
    IF p < 3 THEN s = s + " "
  NEXT
  Pegs$ = s
END FUNCTION

names = "LMR"
shown = -1
Setup 3
PRINT Pegs$()
Hanoi 3, 1, 2, 3, ""
PRINT Pegs$(); ", "; moves; " moves, "; bad; " refused"
shown = 0
Move 1, 2, "x"
Move 3, 2, "x"
PRINT "after two wrong moves: "; bad; " refused, "; Pegs$()

Setup 8
Hanoi 8, 1, 2, 3, ""
PRINT Pegs$(); " in "; moves; " moves"
FOR a = 1 TO 3
  FOR b = 1 TO 3
    IF pair(a, b) THEN PRINT MID$(names, a, 1); MID$(names, b, 1); "="; pair(a, b); " ";
  NEXT
NEXT
PRINT

' the same puzzle without recursion: the smallest disc goes round L M R
' (for an odd number of discs L R M), the other move is the only legal one
FOR n = 4 TO 5
  Setup n
  small = 1
  DO
    IF n MOD 2 = 0 THEN k = small MOD 3 + 1 ELSE k = (small + 1) MOD 3 + 1
    Move small, k, ""
    small = k
    IF h(3) = n THEN EXIT DO
    a = small MOD 3 + 1: b = (small + 1) MOD 3 + 1
    IF Top(a) < Top(b) THEN Move a, b, "" ELSE Move b, a, ""
  LOOP
  PRINT n; " discs by the rule: "; moves; " moves, "; Pegs$(); ", refused so far "; bad
NEXT
