' A text formatter: a paragraph wrapped to a width and aligned left, right,
' centred or justified; a template filled in; numbers with thousands
' separators; a price table through FMT$. Lines are shown between bars so
' that their blanks can be seen.
DIM words(1 TO 100) AS STRING, nw AS LONG, text AS STRING, i AS LONG
DIM mode AS STRING, modes(1 TO 4) AS STRING

SUB SplitWords(s AS STRING)
  DIM at AS LONG, sp AS LONG
  nw = 0
  at = 1
  WHILE at <= LEN(s)
    IF MID$(s, at, 1) = " " THEN
      at = at + 1
    ELSE
      sp = INSTR(at, s, " ")
      IF sp = 0 THEN sp = LEN(s) + 1
      nw = nw + 1
      words(nw) = MID$(s, at, sp - at)
      at = sp
    END IF
  WEND
END SUB

' words first..last spread over width: the extra blanks go to the first gaps
FUNCTION Justify$(first AS LONG, last AS LONG, width AS LONG) AS STRING
  DIM k AS LONG, letters AS LONG, gaps AS LONG, each AS LONG, extra AS LONG, s AS STRING
  IF first = last THEN Justify$ = words(first): EXIT FUNCTION
  FOR k = first TO last: letters = letters + LEN(words(k)): NEXT
  gaps = last - first
  each = (width - letters) \ gaps
  extra = (width - letters) MOD gaps
  s = words(first)
  FOR k = first + 1 TO last
    s = s + SPACE$(each + IIF(k - first <= extra, 1, 0)) + words(k)
  NEXT
  Justify$ = s
END FUNCTION

FUNCTION Align$(s AS STRING, width AS LONG, how AS STRING) AS STRING
  DIM room AS LONG
  room = width - LEN(s)
  SELECT CASE how
  CASE "right": Align$ = SPACE$(room) + s
  CASE "centre": Align$ = SPACE$(room \ 2) + s + SPACE$(room - room \ 2)
  CASE ELSE: Align$ = s + SPACE$(room)
  END SELECT
END FUNCTION

SUB Wrap(width AS LONG, how AS STRING)
  DIM first AS LONG, k AS LONG, used AS LONG, line$ AS STRING, i AS LONG
  first = 1
  DO WHILE first <= nw
    used = LEN(words(first))
    k = first
    DO WHILE k < nw
      IF used + 1 + LEN(words(k + 1)) > width THEN EXIT DO
      k = k + 1
      used = used + 1 + LEN(words(k))
    LOOP
    IF how = "justify" AND k < nw THEN
      line$ = Justify$(first, k, width)
    ELSE
      line$ = words(first)
      FOR i = first + 1 TO k: line$ = line$ + " " + words(i): NEXT
      line$ = Align$(line$, width, IIF(how = "justify", "left", how))
    END IF
    PRINT "|"; line$; "|"
    first = k + 1
  LOOP
END SUB

' every {key} in t replaced by value
FUNCTION Fill$(t AS STRING, key AS STRING, value AS STRING) AS STRING
  DIM at AS LONG, mark AS STRING
  mark = "{" + key + "}"
  at = INSTR(t, mark)
  WHILE at > 0
    t = LEFT$(t, at - 1) + value + MID$(t, at + LEN(mark))
    at = INSTR(at + LEN(value), t, mark)
  WEND
  Fill$ = t
END FUNCTION

FUNCTION Grouped$(n AS DOUBLE) AS STRING
  DIM digits AS STRING, s AS STRING, k AS LONG
  digits = FMT$("%.0f", ABS(n))
  FOR k = LEN(digits) TO 1 STEP -1
    s = MID$(digits, k, 1) + s
    IF (LEN(digits) - k) MOD 3 = 2 AND k > 1 THEN s = "," + s
  NEXT
  Grouped$ = IIF(n < 0, "-", "") + s
END FUNCTION

text = "The quick brown fox jumps over the lazy dog while   the  cat, "
text = text + "unimpressed, watches from a windowsill far above the garden."
SplitWords text
PRINT nw; " words, the longest: "; 
FOR i = 1 TO nw
  IF LEN(words(i)) > LEN(mode) THEN mode = words(i)
NEXT
PRINT mode
FILLARRAY modes, "left", "right", "centre", "justify"
FOR i = 1 TO 4
  PRINT "-- "; modes(i); " 24"
  Wrap 24, modes(i)
NEXT
PRINT "-- justify 11"
Wrap 11, "justify"

PRINT Fill$("Dear {name}, your order {id} ships {when}. Thanks, {name}!", "name", "Ada")
PRINT Fill$(Fill$("{x}{x}-{y}", "x", "{y}"), "y", "ab")
FOR i = 1 TO 5
  READ text
  PRINT FMT$("%14s", text); " -> "; Grouped$(VAL(text))
NEXT
DATA "0", "999", "1000", "-1234567", "9876543210"

PRINT FMT$("%-10s|%8s|%5s", "item", "price", "qty")
PRINT STRING$(25, "-")
FOR i = 1 TO 3
  READ text, mode
  PRINT FMT$("%-10s|%8.2f|%5d", text, VAL(mode), LEN(text) * 3)
NEXT
DATA "hammer", "12.5", "nails", "0.035", "saw", "1999"
PRINT "ratio "; STR$(22 / 7); ", half "; STR$(0.5); ", count "; STR$(nw * 4)
