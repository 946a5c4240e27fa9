' SUB calls with value arguments, SELECT inside called functions (also from
' a CASE of an outer SELECT), GOSUB and RETURN, and the faults of a RETURN
' without GOSUB.
DIM total AS DOUBLE, k AS LONG, g AS INTEGER

SUB Add(x AS DOUBLE, times AS BYTE)
  total = total + x * times
  times = times + 1
  PRINT "add "; x; " "; times
END SUB

SUB Countdown(n AS LONG)
  IF n > 0 THEN
    PRINT n;
    Countdown n - 1
  ELSE
    PRINT " go"
  END IF
END SUB

FUNCTION Kind(x AS DOUBLE) AS LONG
  SELECT CASE x
    CASE 0
      Kind = 0
    CASE 1, 2, 3
      Kind = 1
    CASE 4 TO 9.5
      Kind = 2
    CASE IS < 0
      Kind = -1
    CASE ELSE
      Kind = 9
  END SELECT
END FUNCTION

FUNCTION Noisy(x AS DOUBLE) AS DOUBLE
  PRINT "<"; x; ">";
  Noisy = x
END FUNCTION

Add 2, 3
Add total / 2, 255
PRINT total
Countdown 5
FOR k = -1 TO 11
  PRINT Kind(k); " ";
NEXT
PRINT Kind(9.5); " "; Kind(9.6)

' Every CASE item is evaluated, even after one has matched.
FOR k = 1 TO 3
  SELECT CASE k
    CASE Noisy(1), Noisy(2)
      PRINT " one or two"
    CASE Kind(k) TO Noisy(5)
      PRINT " from kind"
  END SELECT
NEXT

' A selection inside a function called from the CASE of another.
SELECT CASE 7
  CASE Kind(-3)
    PRINT "negative"
  CASE Kind(5) + 5
    PRINT "seven, by the inner selection"
  CASE ELSE
    PRINT "else"
END SELECT

g = 0
GOSUB Twice
GOSUB Twice
PRINT "g = "; g
RETURN

Twice:
  g = g + 1
  GOSUB Once
  RETURN
Once:
  g = g * 10
  RETURN
