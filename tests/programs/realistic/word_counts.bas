' Word counts kept in two arrays that SUBs take by reference and pass on to
' the helpers they call; the words are cut from a text by a FUNCTION that
' moves a cursor, so the order in which arguments are read shows.
DIM words(1 TO 12) AS STRING, counts(1 TO 12) AS LONG, used AS LONG
DIM cursor AS LONG, text AS STRING, i AS LONG

FUNCTION IsLetter(c AS STRING) AS LONG
  IsLetter = (c >= "a" AND c <= "z") OR (c >= "A" AND c <= "Z")
END FUNCTION

' the next word from the cursor on, in lower case; "" at the end
FUNCTION NextWord$(t AS STRING)
  DIM w AS STRING
  DO WHILE cursor <= LEN(t)
    IF IsLetter(MID$(t, cursor, 1)) THEN EXIT DO
    cursor = cursor + 1
  LOOP
  DO WHILE cursor <= LEN(t)
    IF NOT IsLetter(MID$(t, cursor, 1)) THEN EXIT DO
    w = w + LCASE$(MID$(t, cursor, 1))
    cursor = cursor + 1
  LOOP
  NextWord$ = w
END FUNCTION

FUNCTION FindWord(list() AS STRING, w AS STRING) AS LONG
  DIM k AS LONG
  FindWord = 0
  FOR k = 1 TO used
    IF list(k) = w THEN FindWord = k: EXIT FOR
  NEXT
END FUNCTION

SUB Tally(list() AS STRING, freq() AS LONG, w AS STRING)
  DIM k AS LONG
  k = FindWord(list, w)
  IF k = 0 THEN
    used = used + 1
    list(used) = w
    k = used
  END IF
  freq(k) = freq(k) + 1
END SUB

SUB SwapAt(list() AS STRING, freq() AS LONG, a AS LONG, b AS LONG)
  DIM w AS STRING, n AS LONG
  w = list(a): list(a) = list(b): list(b) = w
  n = freq(a): freq(a) = freq(b): freq(b) = n
END SUB

' most frequent first, ties in alphabetical order
SUB SortCounts(list() AS STRING, freq() AS LONG)
  DIM a AS LONG, b AS LONG
  FOR a = 1 TO used - 1
    FOR b = a + 1 TO used
      IF freq(b) > freq(a) OR (freq(b) = freq(a) AND list(b) < list(a)) THEN SwapAt list, freq, a, b
    NEXT
  NEXT
END SUB

SUB CountAll(t AS STRING, list() AS STRING, freq() AS LONG)
  DIM w AS STRING
  cursor = 1
  w = NextWord$(t)
  DO WHILE w <> ""
    Tally list, freq, w
    w = NextWord$(t)
  LOOP
END SUB

' n is a BYTE: a count times 100 wraps
SUB ShowRow(w AS STRING, n AS BYTE, bar AS STRING)
  PRINT w; " "; n; " "; bar
END SUB

SUB Pair(first AS STRING, second AS STRING, third AS STRING)
  PRINT "[" + first + "][" + second + "][" + third + "]"
END SUB

text = "The cat saw the dog; the DOG saw a cat. A bird!"
CountAll text, words, counts
SortCounts words, counts
PRINT "distinct"; used
FOR i = 1 TO used
  ShowRow words(i), counts(i) * 100, STRING$(counts(i), "*")
NEXT
cursor = 1
Pair NextWord$(text), NextWord$(text), NextWord$(text)
PRINT "cursor"; cursor
