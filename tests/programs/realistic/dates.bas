' Dates written as "day month-name year" checked and described: month names
' matched by nested selections on texts, month lengths by the leap-year
' rules, the weekday by Zeller's rule, loops whose limits come from text
' functions, and a ladder of eleven nested selections finding the smallest
' prime factor below 32 of the day number of each date.
DIM entries(1 TO 8) AS STRING, i AS LONG, d AS LONG, m AS LONG, y AS LONG
DIM word$ AS STRING, spaces AS LONG, j AS INTEGER

FUNCTION MonthOf(name AS STRING) AS LONG
  DIM s AS STRING
  s = UCASE$(LEFT$(name, 3)): MonthOf = 0
  SELECT CASE LEFT$(s, 1)
  CASE "J"
    SELECT CASE s
    CASE "JAN": MonthOf = 1
    CASE "JUN": MonthOf = 6
    CASE "JUL": MonthOf = 7
    END SELECT
  CASE "M"
    SELECT CASE MID$(s, 3, 1)
    CASE "R": MonthOf = 3
    CASE "Y": MonthOf = 5
    END SELECT
  CASE "A": MonthOf = IIF(s = "APR", 4, IIF(s = "AUG", 8, 0))
  CASE "F": MonthOf = IIF(s = "FEB", 2, 0)
  CASE "S", "O", "N", "D"
    SELECT CASE s
    CASE "SEP": MonthOf = 9
    CASE "OCT": MonthOf = 10
    CASE "NOV": MonthOf = 11
    CASE "DEC": MonthOf = 12
    END SELECT
  CASE ELSE
    MonthOf = 0
  END SELECT
END FUNCTION

FUNCTION DaysIn(month AS LONG, year AS LONG) AS LONG
  SELECT CASE month
  CASE 4, 6, 9, 11: DaysIn = 30
  CASE 2
    SELECT CASE 0
    CASE year MOD 400: DaysIn = 29
    CASE year MOD 100: DaysIn = 28
    CASE year MOD 4: DaysIn = 29
    CASE ELSE: DaysIn = 28
    END SELECT
  CASE 1 TO 12: DaysIn = 31
  CASE ELSE: DaysIn = 0
  END SELECT
END FUNCTION

FUNCTION Weekday$(dd AS LONG, mm AS LONG, yy AS LONG) AS STRING
  DIM k AS LONG, jc AS LONG, h AS LONG
  IF mm < 3 THEN mm = mm + 12: yy = yy - 1
  k = yy MOD 100: jc = yy \ 100
  h = (dd + (13 * (mm + 1)) \ 5 + k + k \ 4 + jc \ 4 + 5 * jc) MOD 7
  SELECT CASE h
  CASE 0: Weekday$ = "Saturday"
  CASE 1: Weekday$ = "Sunday"
  CASE 2 TO 6: Weekday$ = MID$("MonTueWedThuFri", 3 * h - 5, 3) + IIF(h = 3, "s", IIF(h = 4, "nes", IIF(h = 5, "rs", ""))) + "day"
  CASE ELSE: Weekday$ = "?"
  END SELECT
END FUNCTION

FUNCTION DayOfYear(dd AS LONG, mm AS LONG, yy AS LONG) AS LONG
  DIM k AS SHORT, t AS LONG
  FOR k = 1 TO mm - 1: t = t + DaysIn(k, yy): NEXT
  DayOfYear = t + dd
END FUNCTION

FUNCTION Smallest(n AS LONG) AS LONG
  SELECT CASE n MOD 2
  CASE 0: Smallest = 2
  CASE ELSE
   SELECT CASE n MOD 3
   CASE 0: Smallest = 3
   CASE ELSE
    SELECT CASE n MOD 5
    CASE 0: Smallest = 5
    CASE ELSE
     SELECT CASE n MOD 7
     CASE 0: Smallest = 7
     CASE ELSE
      SELECT CASE n MOD 11
      CASE 0: Smallest = 11
      CASE ELSE
       SELECT CASE n MOD 13
       CASE 0: Smallest = 13
       CASE ELSE
        SELECT CASE n MOD 17
        CASE 0: Smallest = 17
        CASE ELSE
         SELECT CASE n MOD 19
         CASE 0: Smallest = 19
         CASE ELSE
          SELECT CASE n MOD 23
          CASE 0: Smallest = 23
          CASE ELSE
           SELECT CASE n MOD 29
           CASE 0: Smallest = 29
           CASE ELSE
            SELECT CASE n MOD 31
            CASE 0: Smallest = 31
            CASE IS < 0: Smallest = -1
            CASE ELSE: Smallest = IIF(n < 1024, n, 0)
            END SELECT
           END SELECT
          END SELECT
         END SELECT
        END SELECT
       END SELECT
      END SELECT
     END SELECT
    END SELECT
   END SELECT
  END SELECT
END FUNCTION

entries(1) = "14 July 1789"
entries(2) = "29 february 2000"
entries(3) = "29 Feb 1900"
entries(4) = "31 Apr 2024"
entries(5) = "1 Jan 2027"
entries(6) = "3 Smarch 1999"
entries(7) = "25 DECEMBER 2022"
entries(8) = "9 Nov 1989"
FOR i = 1 TO 8
  ' the parts are the texts between the first two blanks
  spaces = 0
  FOR j = 1 TO LEN(entries(i))
    IF MID$(entries(i), j, 1) = " " THEN
      spaces = spaces + 1
      IF spaces = 1 THEN d = j ELSE m = j
    END IF
  NEXT
  word$ = MID$(entries(i), d + 1, m - d - 1)
  y = VAL(MID$(entries(i), m + 1))
  d = VAL(LEFT$(entries(i), d - 1))
  m = MonthOf(word$)
  PRINT entries(i); ": ";
  IF m = 0 THEN
    PRINT "no month "; word$
  ELSEIF d < 1 OR d > DaysIn(m, y) THEN
    PRINT "month "; m; " of "; y; " has "; DaysIn(m, y); " days"
  ELSE
    PRINT Weekday$(d, m, y); ", day "; DayOfYear(d, m, y); " of "; DaysIn(2, y) + 337; ", factor "; Smallest(DayOfYear(d, m, y))
  END IF
NEXT
FOR y = 1896 TO 1904 STEP 4: PRINT y; DaysIn(2, y); " ";: NEXT
PRINT
PRINT Smallest(961); " "; Smallest(1021); " "; Smallest(1369); " "; Smallest(-7); " "; Smallest(-37)
