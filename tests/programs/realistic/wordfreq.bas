' Word frequencies of standard input. Lines are read a byte at a time with
' STDINREAD$(1), which gives "" only at the end of the input, so blank lines
' inside the text are counted and the last line needs no line end.
DIM words(1 TO 200) AS STRING, counts(1 TO 200) AS LONG, used AS LONG
DIM lines AS LONG, blank AS LONG, total AS LONG, line$ AS STRING, more AS LONG

' reads one line into the variable; -1 while there was one, 0 at the end
FUNCTION ReadLine(text AS VARIANT) AS LONG
  DIM c AS STRING, got AS STRING
  DO
    c = STDINREAD$(1)
    IF c = "" THEN
      text = got
      ReadLine = LEN(got) > 0
      EXIT FUNCTION
    END IF
    IF c = CHR$(10) THEN EXIT DO
    IF c <> CHR$(13) THEN got = got + c
  LOOP
  text = got
  ReadLine = -1
END FUNCTION

FUNCTION Slot(w AS STRING) AS LONG
  DIM k AS LONG
  FOR k = 1 TO used
    IF words(k) = w THEN Slot = k: EXIT FUNCTION
  NEXT
  used = used + 1
  words(used) = w
  Slot = used
END FUNCTION

SUB Count(text AS STRING)
  DIM k AS LONG, c AS STRING, w AS STRING, at AS LONG
  FOR k = 1 TO LEN(text) + 1
    c = LCASE$(MID$(text, k, 1))
    IF c >= "a" AND c <= "z" OR c = "'" THEN
      w = w + c
    ELSEIF w <> "" THEN
      at = Slot(w)
      counts(at) = counts(at) + 1
      total = total + 1
      w = ""
    END IF
  NEXT
END SUB

DO
  more = ReadLine(line$)
  IF more = 0 THEN EXIT DO
  lines = lines + 1
  IF LTRIM$(RTRIM$(line$)) = "" THEN blank = blank + 1 ELSE Count line$
LOOP

' order by count, then by word: a selection sort that swaps pairs
DIM i AS LONG, j AS LONG, best AS LONG
FOR i = 1 TO used - 1
  best = i
  FOR j = i + 1 TO used
    IF counts(j) > counts(best) OR (counts(j) = counts(best) AND words(j) < words(best)) THEN best = j
  NEXT
  IF best <> i THEN SWAP words(i), words(best): SWAP counts(i), counts(best)
NEXT
PRINT "lines: "; lines; ", blank: "; blank; ", words: "; total; ", different: "; used
FOR i = 1 TO 5
  IF i > used THEN EXIT FOR
  PRINT counts(i); " "; words(i)
NEXT
