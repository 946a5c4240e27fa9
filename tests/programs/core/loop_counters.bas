' Counted loops over every numeric counter type, global and local, with
' literal and computed bounds; the start, limit and step are evaluated once,
' in that order, and integer counters step in their own width.
DIM gi AS INTEGER, gw AS WORD, gf AS SINGLE, gl AS LONG, m AS LONG, lim AS DOUBLE

FUNCTION Said(x AS DOUBLE) AS DOUBLE
  PRINT "["; x; "]";
  Said = x
END FUNCTION

SUB LocalCounters(top AS DOUBLE)
  DIM lb AS BYTE, ls AS SHORT, li AS INTEGER, lw AS WORD, ll AS LONG, lf AS SINGLE, ld AS DOUBLE
  FOR lb = top TO top + 2: PRINT lb; " ";: NEXT
  FOR ls = -top TO -top - 2 STEP -1: PRINT ls; " ";: NEXT
  FOR li = 1 TO top STEP top / 2: PRINT li; " ";: NEXT
  FOR lw = 3 TO 1 STEP -1: PRINT lw; " ";: NEXT
  FOR ll = top * 1000 TO top * 1000 + 1: PRINT ll; " ";: NEXT
  FOR lf = 0 TO 0.3 STEP 0.1: PRINT lf; " ";: NEXT
  FOR ld = top TO 1 STEP -top / 4: PRINT ld; " ";: NEXT
  PRINT
  PRINT lb; " "; ls; " "; li; " "; lw; " "; ll; " "; lf; " "; ld
END SUB

LocalCounters 4
LocalCounters 7

' The bounds are evaluated once each, start first.
FOR gl = Said(1) TO Said(3) STEP Said(1)
  PRINT gl;
NEXT
PRINT
lim = 3
FOR gl = 1 TO lim
  lim = lim + 1
  PRINT gl;
NEXT
PRINT " "; lim

' A loop that does not run still sets its counter; a zero step runs once.
FOR gi = 5 TO 1: PRINT "never": NEXT
PRINT gi
FOR gi = 1 TO 9 STEP 0: PRINT "once "; gi: NEXT
PRINT gi

' WORD and INTEGER counters wrap; SINGLE counters keep single precision.
m = 0
FOR gw = 1 TO 0 STEP -1
  PRINT gw; " ";
  m = m + 1
  IF m = 4 THEN EXIT FOR
NEXT
PRINT
m = 0
FOR gi = 2147483646 TO 2147483647
  PRINT gi; " ";
  m = m + 1
  IF m = 4 THEN EXIT FOR
NEXT
PRINT
FOR gf = 16777214 TO 16777218
  PRINT gf; " ";
  m = m + 1
  IF m = 9 THEN EXIT FOR
NEXT
PRINT

' EXIT FOR leaves only the inner loop.
FOR gl = 1 TO 3
  FOR gi = 1 TO 10
    IF gi > gl THEN EXIT FOR
    PRINT gl * 10 + gi; " ";
  NEXT
NEXT
PRINT
