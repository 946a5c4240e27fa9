' Statements run often enough that their decoded form is used: stores into
' every numeric type, globals and locals, loop counters of several widths,
' jumps both ways, function results, and a fault in a statement that has
' run before.
DIM b AS BYTE, sh AS SHORT, w AS WORD, n AS INTEGER, l AS LONG, f AS SINGLE, d AS DOUBLE
DIM k AS LONG, cb AS BYTE, cs AS SHORT, cd AS DOUBLE, m AS DOUBLE

SUB Locals(x AS DOUBLE)
  DIM lb AS BYTE, lw AS WORD, ld AS DOUBLE
  lb = x * 100
  lw = -x
  ld = ld + x / 4
  PRINT lb; " "; lw; " "; ld
END SUB

' The result keeps its start value when no arm assigns it.
FUNCTION Sign(x AS DOUBLE) AS DOUBLE
  IF x < 0 THEN
    Sign = -1
  ELSEIF x > 0 THEN
    Sign = 1
  END IF
END FUNCTION

FOR k = 1 TO 4
  b = b + 100
  sh = sh + 20000
  w = w - 30000
  n = n * 3 - 2.7
  l = l * 100 + k
  f = f + 0.5
  d = d - k / 8
  PRINT b; " "; sh; " "; w; " "; n; " "; l; " "; f; " "; d
  Locals k
  PRINT Sign(k - 2); " "; Sign(2 - k)
NEXT
PRINT k

' Counters wrap in their own width.
m = 0
FOR cb = 253 TO 255
  PRINT cb; " ";
  m = m + 1
  IF m = 5 THEN EXIT FOR
NEXT
PRINT
m = 0
FOR cs = -10000 TO -32768 STEP -20000
  PRINT cs; " ";
  m = m + 1
  IF m = 4 THEN EXIT FOR
NEXT
PRINT
FOR cd = 0 TO 1 STEP 0.25
  PRINT cd; " ";
NEXT
PRINT cd

' Conditional jumps forward and jumps back.
m = 0
WHILE m < 20
  m = m + 3
WEND
PRINT m
DO
  m = m - 7
LOOP UNTIL m < 0
PRINT m
k = 0
Again:
k = k + 1
IF k < 5 THEN GOTO Again
PRINT k

' The fault is reported at the statement that has run three times before.
FOR k = 3 TO 0 STEP -1
  d = 12 / k
  PRINT d
NEXT
PRINT "not reached"
