' Loop counters of every numeric type, in the main program and inside
' procedures: tables with fractional and negative steps, searches left
' early from nested loops, a recursive count with a local counter, and a
' GOSUB routine called from inside two loops.
DIM b AS BYTE, sh AS SHORT, n AS INTEGER, w AS WORD, l AS LONG
DIM s AS SINGLE, d AS DOUBLE, line$ AS STRING, total AS DOUBLE
DIM found AS LONG, chk AS DOUBLE, r AS LONG

FUNCTION SumBytes(lo AS LONG, hi AS LONG) AS LONG
  DIM k AS BYTE, t AS LONG
  FOR k = lo TO hi: t = t + k: NEXT
  SumBytes = t
END FUNCTION

SUB Table(from AS SINGLE, upto AS SINGLE, stp AS SINGLE)
  DIM x AS SINGLE, row AS STRING
  FOR x = from TO upto STEP stp
    row = row + STR$(x) + "=" + STR$(x * x - 2) + " "
  NEXT
  PRINT row; "| "; STR$(x)
END SUB

' the first pair i <= j with i*i + j*j = target, as i * 100 + j; -1 if none
FUNCTION FindPair(target AS LONG) AS LONG
  DIM i AS INTEGER, j AS INTEGER
  FOR i = 0 TO 50
    FOR j = i TO 50
      IF i * i + j * j = target THEN FindPair = i * 100 + j: EXIT FUNCTION
      IF i * i + j * j > target THEN EXIT FOR
    NEXT j
  NEXT i
  FindPair = -1
END FUNCTION

SUB Collatz(start AS LONG, cap AS LONG)
  DIM k AS LONG, v AS DOUBLE, steps AS LONG
  FOR k = start TO start + 4
    v = k: steps = 0
    DO WHILE v <> 1
      IF v MOD 2 = 0 THEN v = v / 2 ELSE v = 3 * v + 1
      steps = steps + 1
      IF steps > cap THEN PRINT k; " over "; cap: EXIT SUB
    LOOP
    PRINT k; ":"; steps; " ";
  NEXT
  PRINT
END SUB

' ways of writing n as a sum of parts no larger than maxPart
FUNCTION Partitions(n AS LONG, maxPart AS LONG) AS DOUBLE
  DIM k AS LONG, t AS DOUBLE
  IF n = 0 THEN Partitions = 1: EXIT FUNCTION
  FOR k = IIF(maxPart < n, maxPart, n) TO 1 STEP -1
    t = t + Partitions(n - k, k)
  NEXT
  Partitions = t
END FUNCTION

FOR b = 0 TO 20 STEP 5: line$ = line$ + STR$(b) + " ": NEXT
PRINT "byte up: "; line$; "after "; b
line$ = ""
FOR sh = 3 TO -9 STEP -4: line$ = line$ + STR$(sh) + " ": NEXT
PRINT "short down: "; line$; "after "; sh
line$ = ""
FOR w = 100 TO 40 STEP -30: line$ = line$ + STR$(w) + " ": NEXT
PRINT "word down: "; line$; "after "; w
FOR n = -2 TO 2: total = total + n * n: NEXT n
PRINT "integer squares "; total; " after "; n
line$ = ""
FOR s = 1 TO 0 STEP -0.25: line$ = line$ + STR$(s) + " ": NEXT
PRINT "single down: "; line$; "after "; STR$(s)
line$ = ""
FOR d = 0.5 TO 2.75 STEP 0.75: line$ = line$ + STR$(d) + " ": NEXT
PRINT "double up: "; line$; "after "; d
n = 5
FOR l = 1 TO n: n = n - 1: NEXT
PRINT "limit taken once: "; l; " "; n
FOR d = 5 TO 1: PRINT "never": NEXT
PRINT "not run: "; d

PRINT "bytes 1 to 20: "; SumBytes(1, 20); ", 250 to 254: "; SumBytes(250, 254)
Table -1, 1, 0.5
Table 2, 0, -0.5
Table 1, 0, 0.5

FOR l = 1 TO 2000
  r = FindPair(l)
  IF r >= 0 THEN found = found + 1: chk = chk + r
NEXT
PRINT "sums of two squares up to 2000: "; found; " check "; chk
PRINT FindPair(325); " "; FindPair(3); " "; FindPair(2000)

Collatz 1, 200
Collatz 25, 20
Collatz 6, 50
PRINT "partitions of 20: "; Partitions(20, 20); ", of 35: "; Partitions(35, 35)

FOR n = 1 TO 3
  FOR w = 1 TO 3
    IF w = n THEN GOSUB Diag
  NEXT w
NEXT n
PRINT "after the loops "; n; " "; w
END

Diag:
  FOR l = 1 TO 10
    IF l > n THEN PRINT " row "; n: RETURN
    PRINT "*";
  NEXT
  RETURN
