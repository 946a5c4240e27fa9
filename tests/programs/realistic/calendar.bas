' Month calendars: the weekday of the first day by Zeller's rule, month
' lengths with leap years, and a grid of weeks starting on Monday.
DIM names(1 TO 12) AS STRING, m AS LONG, y AS LONG

FUNCTION IsLeap(year AS LONG) AS LONG
  IsLeap = (year MOD 4 = 0 AND year MOD 100 <> 0) OR year MOD 400 = 0
END FUNCTION

FUNCTION DaysIn(month AS LONG, year AS LONG) AS LONG
  SELECT CASE month
  CASE 4, 6, 9, 11: DaysIn = 30
  CASE 2: IF IsLeap(year) THEN DaysIn = 29 ELSE DaysIn = 28
  CASE ELSE: DaysIn = 31
  END SELECT
END FUNCTION

' 0 = Monday ... 6 = Sunday
FUNCTION Weekday(d AS LONG, month AS LONG, year AS LONG) AS LONG
  DIM mm AS LONG, yy AS LONG, k AS LONG, j AS LONG, h AS LONG
  mm = month: yy = year
  IF mm < 3 THEN mm = mm + 12: yy = yy - 1
  k = yy MOD 100
  j = yy \ 100
  h = (d + (13 * (mm + 1)) \ 5 + k + k \ 4 + j \ 4 + 5 * j) MOD 7
  ' h: 0 = Saturday, 1 = Sunday, 2 = Monday ...
  Weekday = (h + 5) MOD 7
END FUNCTION

SUB ShowMonth(month AS LONG, year AS LONG)
  DIM first AS LONG, days AS LONG, d AS LONG, col AS LONG, line$ AS STRING
  PRINT names(month); " "; year
  PRINT "Mo Tu We Th Fr Sa Su"
  first = Weekday(1, month, year)
  days = DaysIn(month, year)
  line$ = SPACE$(3 * first)
  col = first
  FOR d = 1 TO days
    line$ = line$ + FMT$("%2d", d)
    col = col + 1
    IF col = 7 THEN
      PRINT line$
      line$ = ""
      col = 0
    ELSE
      IF d < days THEN line$ = line$ + " "
    END IF
  NEXT
  IF line$ <> "" THEN PRINT line$
  PRINT
END SUB

FOR m = 1 TO 12
  READ names(m)
NEXT
DATA "January", "February", "March", "April", "May", "June"
DATA "July", "August", "September", "October", "November", "December"

ShowMonth 2, 2024
ShowMonth 9, 2025
ShowMonth 2, 1900
ShowMonth 2, 2000

' leap years in a century and the weekday of New Year's Day
DIM count AS LONG
FOR y = 1901 TO 2000
  IF IsLeap(y) THEN count = count + 1
NEXT
PRINT "leap years 1901-2000:"; count
FOR y = 2020 TO 2027
  PRINT y; " starts on day"; Weekday(1, 1, y)
NEXT
