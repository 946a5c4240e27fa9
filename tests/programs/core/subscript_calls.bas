' A subscript that calls a function runs it every time, also once the
' expression around it is decoded: the function may change a text that a
' built-in has already taken as an argument, or the text being appended to.
DIM s AS STRING, a(3) AS LONG, k AS LONG, calls AS LONG
FUNCTION F() AS LONG
  calls = calls + 1
  s = "ZYXWVUTSRQPONMLKJIHGFEDCBA, changed by F and long enough to need a new place"
  F = 1
END FUNCTION
a(1) = 1
FOR k = 1 TO 3
  s = "abcdefghijklmnopqrstuvwxyz"
  PRINT MID$(s, 1, a(F()) + 4); " "; LEFT$(s, a(F()) + 2)
NEXT
FOR k = 1 TO 3
  s = "ab"
  s = s + STR$(a(F())) + CHR$(a(F()) + 64)
  PRINT s
NEXT
PRINT calls
