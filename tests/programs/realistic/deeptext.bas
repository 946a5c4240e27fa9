' Recursion that goes a few thousand calls deep with texts: a line reversed
' one letter per call, a checksum of its letters, words counted by two
' functions that call each other, and a palindrome test that narrows the
' text from both ends.
DIM s AS STRING, i AS LONG, r AS STRING

FUNCTION Rev$(t AS STRING) AS STRING
  IF LEN(t) <= 1 THEN Rev$ = t ELSE Rev$ = Rev$(MID$(t, 2)) + LEFT$(t, 1)
END FUNCTION

FUNCTION Check(t AS STRING, at AS LONG, acc AS LONG) AS LONG
  IF at > LEN(t) THEN Check = acc: EXIT FUNCTION
  Check = Check(t, at + 1, (acc * 31 + ASC(MID$(t, at, 1))) MOD 65521)
END FUNCTION

' words are runs of letters; InWord and InGap hand the text back and forth
FUNCTION InGap(t AS STRING, at AS LONG) AS LONG
  IF at > LEN(t) THEN InGap = 0: EXIT FUNCTION
  IF MID$(t, at, 1) = " " THEN InGap = InGap(t, at + 1) ELSE InGap = 1 + InWord(t, at + 1)
END FUNCTION

FUNCTION InWord(t AS STRING, at AS LONG) AS LONG
  IF at > LEN(t) THEN InWord = 0: EXIT FUNCTION
  IF MID$(t, at, 1) = " " THEN InWord = InGap(t, at + 1) ELSE InWord = InWord(t, at + 1)
END FUNCTION

FUNCTION Pal(t AS STRING, lo AS LONG, hi AS LONG) AS LONG
  IF lo >= hi THEN Pal = -1: EXIT FUNCTION
  IF MID$(t, lo, 1) <> MID$(t, hi, 1) THEN Pal = 0: EXIT FUNCTION
  Pal = Pal(t, lo + 1, hi - 1)
END FUNCTION

SUB Spin(t AS STRING, times AS LONG, acc AS STRING)
  IF times = 0 THEN PRINT LEN(acc); " "; LEFT$(acc, 12); " "; RIGHT$(acc, 6): EXIT SUB
  Spin MID$(t, 2) + LEFT$(t, 1), times - 1, acc + LEFT$(t, 1)
END SUB

FOR i = 1 TO 300
  s = s + MID$("abc defg hi", (i MOD 11) + 1, 1)
NEXT
r = Rev$(s)
PRINT LEN(r); " "; LEFT$(r, 15); " "; Rev$(LEFT$(r, 15))
PRINT "same back again: "; Rev$(r) = s
PRINT "check "; Check(s, 1, 0); " "; Check(r, 1, 0); " "; Check("", 1, 7)
PRINT "words "; InGap(s, 1); " in "; LEN(s); ", "; InGap("  one two  three ", 1); ", "; InGap("", 1)
s = ""
FOR i = 1 TO 1500: s = s + CHR$(97 + (i * 7) MOD 26): NEXT
r = s + Rev$(s)
PRINT "palindrome of "; LEN(r); ": "; Pal(r, 1, LEN(r)); ", spoilt: "; Pal(r + "x", 1, LEN(r) + 1)
s = ""
FOR i = 1 TO 1500: s = s + "a ": NEXT
PRINT "words in 1500 pairs: "; InGap(s, 1)
Spin "tarn ", 2500, ""
