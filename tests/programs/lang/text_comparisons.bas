' Comparisons of texts for every operator, with the operands read from
' globals, locals, parameters, literals and built-in results, in each order.
DIM g AS STRING, h AS STRING, k AS LONG
DIM Samples(6) AS STRING

' One line per pair: the six results of a op b, for a and b read as given.
SUB Both(a AS STRING, b AS STRING)
  DIM la AS STRING, lb AS STRING
  la = a: lb = b
  g = a: h = b
  PRINT -(a = b); -(a <> b); -(a > b); -(a < b); -(a >= b); -(a <= b); "|";
  PRINT -(la = lb); -(la <> lb); -(la > lb); -(la < lb); -(la >= lb); -(la <= lb); "|";
  PRINT -(g = h); -(g <> h); -(g > h); -(g < h); -(g >= h); -(g <= h); "|";
  PRINT -(g = lb); -(la <> h); -(a > h); -(g < b); -(la >= b); -(a <= lb); "|";
  PRINT -(a + "" = b); -(la + "" <> h); -(MID$(g, 1) > lb); -(LEFT$(a, 9) < b); -(g + "" >= lb); -(a + "" <= h)
END SUB

Samples(0) = ""
Samples(1) = "a"
Samples(2) = "ab"
Samples(3) = "b"
Samples(4) = CHR$(200)
Samples(5) = "a" + CHR$(0)
Samples(6) = "A"
DIM i AS LONG, j AS LONG
FOR i = 0 TO 6
  FOR j = 0 TO 6
    Both Samples(i), Samples(j)
  NEXT
NEXT

' Literals on either side, and a comparison after other values.
g = "ab"
PRINT g = "ab"; g <> "ab"; g > "a"; g < "b"; g >= ""; g <= "ab" + "c"; "" = g; "abc" > g
PRINT "x" = "x"; "x" < "y"; "" <= ""; "" < CHR$(0)
k = 12
PRINT STR$(k) = "12"; STR$(k) <> "12"; STR$(k) < "2"; MID$(g, 2) = "b"; LEN(g) + (g = "ab")
PRINT IIF(g > "aa", "more", "less"); (g = "ab") * 2 + (g < "b"); (g + "!" = "ab!") AND (g = "ab")
IF g = "ab" AND h <> g THEN PRINT "both" ELSE PRINT "not both"
WHILE g < "abbb"
  g = g + "b"
WEND
PRINT g
