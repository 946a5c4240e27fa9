' Assignments that start from the variable they store to, where growing the
' text in place would be wrong: the variable is read again, or something
' run during the expression changes it. Each must give the result of an
' ordinary evaluation.
DIM s AS STRING, t AS STRING, i AS LONG
DIM a(3) AS STRING

FUNCTION Grow(x AS STRING) AS STRING
  s = s + "!"
  Grow = "<" + x + ">"
END FUNCTION

FUNCTION Slot() AS LONG
  s = s + "?"
  PRINT "slot sees "; s
  Slot = 2
END FUNCTION

SUB Local(p AS STRING)
  DIM u AS STRING
  u = p
  u = p + u            ' the variable last: no append
  u = u + p + u        ' read twice
  u = u + UCASE$(p)
  PRINT u
END SUB

s = "ab"
t = "cd"
s = t + s
PRINT s
s = s + Grow(s)
PRINT s
a(1) = "x"
a(2) = "y"
FOR i = 1 TO 2
  s = s + a(i)
NEXT
PRINT s
s = s + a(Slot())
PRINT s
s = "ab"
s = s + MID$(s, 2, 1) + LEFT$(s, 1)
PRINT s
s = s + STR$(LEN(s))
PRINT s
s = s + CHR$(65) + STR$(i) + s
PRINT s
Local "pq"
