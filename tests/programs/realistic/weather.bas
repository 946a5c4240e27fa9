' A week of temperature readings: daily means and spreads, words for each
' day from selections on ranges, the first frost found by a GOSUB routine
' that returns from inside two loops, a conversion table counted down in
' fractional steps, and running totals kept in counters of several types.
CONST DAYS = 7, TIMES = 4
DIM temp(1 TO DAYS, 1 TO TIMES) AS DOUBLE, dname(1 TO DAYS) AS STRING
DIM d AS WORD, t AS BYTE, fd AS LONG, ft AS LONG, hits AS LONG
DIM lim AS DOUBLE, c AS DOUBLE

FUNCTION Mean(day AS LONG) AS DOUBLE
  DIM k AS WORD, s AS DOUBLE
  FOR k = 1 TO TIMES: s = s + temp(day, k): NEXT
  Mean = s / TIMES
END FUNCTION

FUNCTION Spread(day AS LONG) AS DOUBLE
  DIM k AS INTEGER, lo AS DOUBLE, hi AS DOUBLE
  lo = temp(day, 1): hi = lo
  FOR k = 2 TO TIMES
    IF temp(day, k) < lo THEN lo = temp(day, k)
    IF temp(day, k) > hi THEN hi = temp(day, k)
  NEXT
  Spread = hi - lo
END FUNCTION

FUNCTION Words$(m AS DOUBLE, s AS DOUBLE) AS STRING
  DIM w AS STRING
  SELECT CASE m
  CASE IS < 0: w = "freezing"
  CASE 0 TO 5: w = "cold"
  CASE 5 TO 15: w = "mild"
  CASE ELSE: w = "warm"
  END SELECT
  SELECT CASE s
  CASE IS >= 10: w = w + ", very changeable"
  CASE 5 TO 10: w = w + ", changeable"
  END SELECT
  Words$ = w
END FUNCTION

' the first day whose readings stay above lim all day
FUNCTION MildDay(lim AS DOUBLE) AS LONG
  DIM day AS LONG, k AS LONG
  MildDay = 0
  FOR day = 1 TO DAYS
    FOR k = 1 TO TIMES
      IF temp(day, k) <= lim THEN EXIT FOR
    NEXT
    IF k > TIMES THEN MildDay = day: EXIT FUNCTION
  NEXT
END FUNCTION

SUB Conversions(top AS DOUBLE, bottom AS DOUBLE)
  DIM x AS DOUBLE, row AS STRING
  FOR x = top TO bottom STEP -2.5
    row = row + FMT$("%5.1f=%-5.1f", x, x * 9 / 5 + 32)
    SELECT CASE x
    CASE IS <= -5: row = row + "!"
    EXIT FOR
    END SELECT
  NEXT
  PRINT RTRIM$(row); " stop "; STR$(x)
END SUB

DATA "Mon", 3.5, 8, 11.5, 6, "Tue", 1, 4.5, 7, 2.5, "Wed", -1.5, 2, 5, 0.5
DATA "Thu", -4, -0.5, 3, -2, "Fri", 6, 14, 19.5, 12, "Sat", 10, 17, 22, 15.5
DATA "Sun", 9, 12.5, 16, 11
FOR d = 1 TO DAYS
  READ dname(d)
  FOR t = 1 TO TIMES: READ temp(d, t): NEXT t
NEXT d
FOR d = 1 TO DAYS
  PRINT dname(d); FMT$(" mean %5.2f spread %4.1f ", Mean(d), Spread(d)); Words$(Mean(d), Spread(d))
NEXT

FOR lim = 0 TO 1.5 STEP 0.75
  GOSUB Frost
  IF fd = 0 THEN
    PRINT "no reading at or below "; STR$(lim)
  ELSE
    PRINT "first at or below "; STR$(lim); ": "; dname(fd); " reading "; ft; " ("; STR$(temp(fd, ft)); ")"
  END IF
NEXT
PRINT "frost checks "; hits; ", limit after "; STR$(lim)
PRINT "first day above 0: "; dname(MildDay(0)); ", above 5: "; dname(MildDay(5)); ", above 9: "; MildDay(9)
Conversions 10, -10
Conversions 1.5, -1
c = 0
FOR t = 200 TO 240 STEP 11: c = c + t: NEXT
PRINT "byte steps "; c; " end "; t
END

Frost:
  fd = 0: ft = 0
  FOR d = 1 TO DAYS
    FOR t = 1 TO TIMES
      hits = hits + 1
      IF temp(d, t) <= lim THEN fd = d: ft = t: RETURN
    NEXT t
  NEXT d
  RETURN
