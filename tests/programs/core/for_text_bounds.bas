' FOR loops whose bounds are not numbers only: built-ins on texts and
' functions with text arguments, evaluated once each, start first, then the
' limit and the step; loops that do not run; counters of several types,
' global and local.
DIM i AS LONG, b AS BYTE, d AS DOUBLE, w AS STRING

FUNCTION Size(x AS STRING) AS LONG
  PRINT "<size "; x; ">";
  Size = LEN(x)
END FUNCTION

SUB Local(x AS STRING)
  DIM k AS INTEGER, t AS SINGLE
  FOR k = LEN(x) TO ASC(x) - 95 STEP -VAL("2")
    PRINT k;
  NEXT
  PRINT
  FOR t = VAL(x) TO Size(x + "!") STEP 0.5
    PRINT t;
  NEXT
  PRINT
END SUB

FOR i = Size("ab") TO Size("abcde") STEP Size("x")
  PRINT i;
NEXT
PRINT
w = "q"
FOR b = 250 TO LEN(w) + 253
  PRINT b;
NEXT
PRINT " after"; b
FOR d = VAL("1.5") TO LEN(w) STEP 1
  PRINT "never";
NEXT
PRINT d
FOR i = 1 TO 2
  FOR d = LEN(MID$("abcdef", i)) TO INSTR("abcdef", "e") STEP -1
    PRINT i; d;
  NEXT
  PRINT
NEXT
Local "hello"
Local "1"
