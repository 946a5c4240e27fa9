' SUB and FUNCTION, locals, recursion, by-reference kinds, computed calls
DIM total AS LONG, a(3) AS DOUBLE, v AS VARIANT, p AS LONG

FUNCTION Fact(n AS LONG) AS DOUBLE
  IF n <= 1 THEN
    Fact = 1
  ELSE
    Fact = n * Fact(n - 1)
  END IF
END FUNCTION

FUNCTION Counter() AS LONG
  DIM c AS LONG
  c = c + 1
  Counter = c
END FUNCTION

FUNCTION NoResult$()
END FUNCTION

SUB AddTo(n AS LONG)
  total = total + n
  IF n > 5 THEN EXIT SUB
  total = total + 100
END SUB

SUB Fill(arr() AS DOUBLE, k AS DOUBLE)
  DIM i AS INTEGER
  FOR i = 0 TO UBOUND(arr)
    arr(i) = k * i
  NEXT
END SUB

SUB Bump(x AS VARIANT)
  x = x + 1
END SUB

SUB Shout(t AS STRING)
  t = UCASE$(t) + "!"
  PRINT t
END SUB

FUNCTION Sum(...) AS DOUBLE
  DIM i AS INTEGER
  Sum = 0
  FOR i = 1 TO VARGNUMCOUNT
    Sum = Sum + VARGNUM(i)
  NEXT
END FUNCTION

SUB Show(...)
  PRINT VARGSTRCOUNT; ":"; VARGSTR$(1); VARGSTR$(2)
END SUB

FUNCTION Half(x AS DOUBLE) AS DOUBLE
  Half = x / 2
END FUNCTION

PRINT Fact(10)
PRINT Counter(); Counter()
PRINT "["; NoResult$(); "]"
AddTo 3
CALL AddTo(7)
PRINT total
Fill a, 1.5
PRINT STR$(a(3))
v = 41
Bump v
PRINT v
DIM w AS STRING
w = "hey"
Shout w
PRINT w
PRINT STR$(Sum(1, 2, 3.5))
Show "a", 1, "b"
p = ADDRESSOF Half
PRINT STR$(CALLFUNC(p, 9))
p = ADDRESSOF Shout
CALLADDRESS p, "go"
