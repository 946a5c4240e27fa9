' IF on one value compared with a literal: every operator, true and false,
' on globals of several types, a local and parameters; and a function that
' calls itself from inside a numeric expression at two places
DIM b AS BYTE, w AS WORD, l AS LONG, f AS SINGLE, d AS DOUBLE, k AS BYTE

SUB Check(name$, v AS DOUBLE)
  PRINT name$;
  IF v = 2 THEN PRINT " =";
  IF v <> 2 THEN PRINT " <>";
  IF v > 2 THEN PRINT " >";
  IF v < 2 THEN PRINT " <";
  IF v >= 2 THEN PRINT " >=";
  IF v <= 2 THEN PRINT " <=";
  PRINT
END SUB

SUB Narrow(n AS INTEGER)
  ' the parameter is read as its kind: 2.5 passed in is 2 here
  IF n = 2 THEN PRINT "narrow = 2" ELSE PRINT "narrow <> 2"
END SUB

SUB Local()
  DIM x AS LONG
  FOR x = 1 TO 3
    IF x >= 2 THEN PRINT x;
    IF x < 2.5 THEN PRINT "<";
  NEXT
  PRINT
END SUB

FUNCTION Tri(n AS LONG) AS DOUBLE
  IF n <= 0 THEN
    Tri = 0
  ELSE
    Tri = n + Tri(n - 1)
  END IF
END FUNCTION

FUNCTION Pair(n AS DOUBLE) AS DOUBLE
  IF n < 1 THEN
    Pair = 1
  ELSE
    Pair = Pair(n - 1) * 2 - Tri(n) + Tri(n)
  END IF
END FUNCTION

FOR k = 1 TO 3
  b = k: w = k: l = k: f = k: d = k
  IF b = 2 THEN PRINT "b=2";
  IF w <> 2 THEN PRINT "w<>2";
  IF l > 2 THEN PRINT "l>2";
  IF f < 2 THEN PRINT "f<2";
  IF d >= 2.5 THEN PRINT "d>=2.5";
  IF k <= 1 THEN PRINT "k<=1";
  PRINT
  Check "v" + STR$(k), k
NEXT
Check "half", 1.5
Narrow 2.5
Narrow 3
Local
PRINT Tri(100), Pair(10), Tri(3) + Pair(2)
IF Tri(4) = 10 THEN PRINT "call in the condition"
