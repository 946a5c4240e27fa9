' Comma-separated lines with quoted fields ('Smith, Jo' and doubled quotes
' inside them) split by a FOR loop over the characters that moves its own
' counter past what it has read; a check that leaves its loops with GOTO,
' called for every line; and a GOSUB routine run from inside the loop of a
' procedure.
DIM lines(1 TO 7) AS STRING, cells(1 TO 10) AS STRING, nc AS LONG
DIM i AS LONG, k AS LONG, rep AS LONG, total AS DOUBLE, bad AS LONG

' splits s into cells(1 .. nc); gives the place of an unclosed quote, or 0
FUNCTION SplitLine(s AS STRING) AS LONG
  DIM j AS LONG, c AS STRING, cur AS STRING, opened AS LONG
  nc = 0: cur = "": SplitLine = 0
  FOR j = 1 TO LEN(s)
    c = MID$(s, j, 1)
    SELECT CASE c
    CASE ","
      nc = nc + 1: cells(nc) = cur: cur = ""
    CASE "'"
      opened = j
      j = j + 1
      DO WHILE j <= LEN(s)
        IF MID$(s, j, 1) = "'" THEN
          IF MID$(s, j + 1, 1) <> "'" THEN EXIT DO
          j = j + 1
        END IF
        cur = cur + MID$(s, j, 1)
        j = j + 1
      LOOP
      IF j > LEN(s) THEN SplitLine = opened: EXIT FUNCTION
    CASE " "
      IF cur <> "" THEN cur = cur + c
    CASE ELSE
      cur = cur + c
    END SELECT
  NEXT
  nc = nc + 1: cells(nc) = cur
END FUNCTION

' 0 when every cell from the second on is a number, else the first cell that is not
FUNCTION FirstText(first AS LONG) AS LONG
  DIM j AS LONG, q AS LONG, c AS STRING
  FOR j = first TO nc
    FOR q = 1 TO LEN(cells(j))
      c = MID$(cells(j), q, 1)
      IF INSTR("0123456789.-", c) = 0 THEN GOTO Found
    NEXT q
    IF cells(j) = "" THEN GOTO Found
  NEXT j
  FirstText = 0
  EXIT FUNCTION
Found:
  FirstText = j
END FUNCTION

SUB Show(s AS STRING)
  DIM j AS LONG, out AS STRING, w AS LONG
  FOR j = 1 TO nc
    GOSUB Cell
  NEXT
  PRINT out; "|"
  EXIT SUB
Cell:
  w = LEN(cells(j))
  IF w > 10 THEN out = out + "|" + LEFT$(cells(j), 9) + "~": RETURN
  out = out + "|" + cells(j) + SPACE$(10 - w)
  RETURN
END SUB

lines(1) = "apples, 3, 0.5"
lines(2) = "'Smith, Jo', 12, 7.25, 1"
lines(3) = "'say ''hi''',5"
lines(4) = "pears,two,4"
lines(5) = "'open, 4"
lines(6) = "  spaced  ,  -3  ,, 8"
lines(7) = "'a very long name indeed',1000"
FOR i = 1 TO 7
  k = SplitLine(lines(i))
  IF k THEN
    PRINT "line "; i; ": quote at "; k; " is not closed"
  ELSE
    Show lines(i)
    k = FirstText(2)
    IF k THEN PRINT "  cell "; k; " is not a number" ELSE PRINT "  "; nc; " cells"
  END IF
NEXT
' the same work many times: the loops left by GOTO and EXIT FUNCTION do not pile up
FOR rep = 1 TO 3000
  FOR i = 1 TO 7
    IF SplitLine(lines(i)) = 0 THEN
      IF FirstText(2) THEN bad = bad + 1 ELSE total = total + VAL(cells(nc))
    END IF
  NEXT
NEXT
PRINT "checked "; bad; " "; total
