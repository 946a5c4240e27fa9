' Computed calls with variable argument lists, and VARIANT arguments given
' back from a FOR header and from IF and DO conditions
FUNCTION Sum(...) AS DOUBLE
  DIM i AS INTEGER, t AS DOUBLE
  FOR i = 1 TO VARGNUMCOUNT: t = t + VARGNUM(i): NEXT
  Sum = t
END FUNCTION

SUB Count(...)
  PRINT "count"; VARGNUMCOUNT
END SUB

FUNCTION Bump(v AS VARIANT) AS LONG
  v = v + 1
  Bump = v
END FUNCTION

DIM p AS LONG, n AS LONG, i AS LONG
p = ADDRESSOF Sum
PRINT STR$(CALLFUNCV(p, 1, 2, 3.5))
PRINT STR$(CALLFUNCV(p))
p = ADDRESSOF Count
CALLADDRESSV p, 7, 8, 9
CALLADDRESSV p

n = 1
FOR i = 1 TO Bump(n)
  PRINT "i"; i
NEXT
PRINT "n"; n
n = 10
FOR i = 1 TO Bump(n) - 20
  PRINT "never"
NEXT
PRINT "n"; n
IF Bump(n) > 11 THEN PRINT "then"; n ELSE PRINT "else"; n
IF Bump(n) > 100 THEN PRINT "then"; n ELSE PRINT "else"; n
DO WHILE Bump(n) < 16
LOOP
PRINT "n"; n
