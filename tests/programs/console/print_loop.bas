' PRINT, console and system statements run again and again: every kind of
' item, each round with new values, and the screen after many scrolls
DIM i AS LONG, b AS BYTE, w AS INTEGER, x AS DOUBLE, f AS SINGLE, s AS STRING, k AS LONG

FUNCTION Twice(n AS LONG) AS LONG
  PRINT "[in Twice"; n; "]";
  Twice = n * 2
END FUNCTION

FUNCTION Depth(n AS LONG) AS STRING
  IF n > 0 THEN PRINT Depth(n - 1);
  Depth = "d" + STR$(n)
END FUNCTION

s = "t"
FOR i = 1 TO 3
  b = i * 80
  w = -i * 1000
  x = i / 3
  f = i * 0.25
  s = s + CHR$(64 + i)
  PRINT i; b; w
  PRINT x, f, -x
  PRINT s; "|"; s + "!"; LEN(s); MID$(s, 2)
  PRINT 7; 2.5; "lit"; 1E+20; -0
  PRINT Twice(i); Twice(i + 10)
  PRINT Depth(i)
  PRINT i = 2; i > 1; NOT 0
  PRINT "a", "b", , "c";
  PRINT
  IF i = 2 THEN SETDECIMAL ","
  IF i = 3 THEN SETDECIMAL "."
NEXT

' many scrolls, then the cells read back
FOR i = 1 TO 60
  COLOR i MOD 16, 0
  PRINT "row"; i
NEXT
COLOR 7, 0
k = 0
FOR i = 0 TO 3
  k = k + VIDEOPEEK(i * 2)
NEXT
PRINT k; CHR$(VIDEOPEEK(0)); CHR$(VIDEOPEEK(2)); CHR$(VIDEOPEEK(4)); CHR$(VIDEOPEEK(8)); VIDEOPEEK(1)
FOR i = 1 TO 3
  LOCATE 10 + i, 5
  PRINT "at"; CONSOLEROW;
NEXT
PRINT
RANDOMIZE 5
x = RND
FOR i = 1 TO 3
  RANDOMIZE 5
  PRINT RND = x;
NEXT
PRINT
