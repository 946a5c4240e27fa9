' Letter counts of a few sentences drawn as a bar chart: array elements
' picked by character codes, loops whose limits are elements picked so,
' selections on such elements, and the vowels and consonants told apart
' by a selection on texts.
DIM cnt(1 TO 26) AS LONG, text(1 TO 3) AS STRING, i AS LONG, j AS LONG, c AS STRING
DIM bar AS STRING, vowels AS LONG, others AS LONG, most AS LONG, k AS LONG

FUNCTION Slot(ch AS STRING) AS LONG
  Slot = ASC(UCASE$(ch)) - 64
END FUNCTION

text(1) = "The quick brown fox jumps over the lazy dog"
text(2) = "Pack my box with five dozen liquor jugs"
text(3) = "Sphinx of black quartz, judge my vow!"
FOR i = 1 TO 3
  FOR j = 1 TO LEN(text(i))
    c = MID$(text(i), j, 1)
    IF UCASE$(c) >= "A" AND UCASE$(c) <= "Z" THEN
      cnt(Slot(c)) = cnt(Slot(c)) + 1
      SELECT CASE LCASE$(c)
      CASE "a", "e", "i", "o", "u": vowels = vowels + 1
      CASE ELSE: others = others + 1
      END SELECT
    END IF
  NEXT
NEXT
PRINT "vowels "; vowels; ", consonants "; others
FOR k = 1 TO 26
  IF cnt(k) > cnt(most + 1) THEN most = k - 1
NEXT
PRINT "most common: "; CHR$(65 + most); " ("; cnt(most + 1); ")"
FOR i = ASC("A") TO ASC("Z")
  bar = ""
  FOR j = 1 TO cnt(Slot(CHR$(i)))
    bar = bar + "#"
  NEXT
  SELECT CASE cnt(i - 64)
  CASE IS >= 7: bar = bar + " many"
  CASE 1: bar = bar + " once"
  END SELECT
  IF cnt(i - 64) <> 3 THEN PRINT CHR$(i); " "; bar
NEXT
' the letters of the word "FOX", each as many times as it was counted
bar = ""
FOR i = 1 TO LEN("fox")
  FOR j = cnt(Slot(MID$("fox", i, 1))) TO 1 STEP -1: bar = bar + MID$("FOX", i, 1): NEXT
NEXT
PRINT bar
