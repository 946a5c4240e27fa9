' Roman numerals both ways: numbers to numerals by a table of values,
' numerals back to numbers by comparing each letter with the next one.
DIM vals(1 TO 13) AS LONG, syms(1 TO 13) AS STRING, k AS LONG
DIM n AS LONG, r AS STRING, bad AS LONG

FOR k = 1 TO 13
  READ vals(k), syms(k)
NEXT
DATA 1000, "M", 900, "CM", 500, "D", 400, "CD", 100, "C", 90, "XC"
DATA 50, "L", 40, "XL", 10, "X", 9, "IX", 5, "V", 4, "IV", 1, "I"

FUNCTION ToRoman$(value AS LONG)
  DIM i AS LONG, left AS LONG, out AS STRING
  left = value
  FOR i = 1 TO 13
    WHILE left >= vals(i)
      out = out + syms(i)
      left = left - vals(i)
    WEND
  NEXT
  ToRoman$ = out
END FUNCTION

FUNCTION LetterValue(c AS STRING) AS LONG
  SELECT CASE c
  CASE "I": LetterValue = 1
  CASE "V": LetterValue = 5
  CASE "X": LetterValue = 10
  CASE "L": LetterValue = 50
  CASE "C": LetterValue = 100
  CASE "D": LetterValue = 500
  CASE "M": LetterValue = 1000
  CASE ELSE: LetterValue = 0
  END SELECT
END FUNCTION

' -1 for a text with a letter that is no numeral
FUNCTION FromRoman(text AS STRING) AS LONG
  DIM i AS LONG, v AS LONG, nxt AS LONG, total AS LONG
  FOR i = 1 TO LEN(text)
    v = LetterValue(UCASE$(MID$(text, i, 1)))
    IF v = 0 THEN FromRoman = -1: EXIT FUNCTION
    nxt = 0
    IF i < LEN(text) THEN nxt = LetterValue(UCASE$(MID$(text, i + 1, 1)))
    IF v < nxt THEN total = total - v ELSE total = total + v
  NEXT
  FromRoman = total
END FUNCTION

DO
  READ n
  IF n = 0 THEN EXIT DO
  r = ToRoman$(n)
  PRINT FMT$("%5d", n); " = "; r; " -> "; FromRoman(r)
LOOP
DATA 1, 4, 9, 14, 40, 90, 400, 1994, 2024, 3999, 0

' round trip over a range: every numeral reads back as its number
FOR n = 1 TO 3999
  IF FromRoman(ToRoman$(n)) <> n THEN bad = bad + 1
NEXT
PRINT "round trip errors:"; bad

DO
  READ r
  IF r = "" THEN EXIT DO
  PRINT r; " = "; FromRoman(r)
LOOP
DATA "mcmxc", "XLII", "MMXXVII", "ABC", ""
