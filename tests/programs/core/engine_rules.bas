' Engine rules that programs can see: counters in their own width, loop
' bounds evaluated once, deep recursion with separate locals, results kept
' across nested calls, references passed on, narrowing on store.
DIM b AS BYTE, i AS INTEGER, n AS LONG, d AS DOUBLE, w AS WORD, s AS SHORT
DIM v AS VARIANT, limit AS INTEGER

' A BYTE counter wraps in its own width: 250, then 4 (260 mod 256).
n = 0
FOR b = 250 TO 255 STEP 10
  PRINT b; " ";
  n = n + 1
  IF n = 3 THEN EXIT FOR
NEXT
PRINT

' The limit is evaluated once; the counter ends one step past it.
limit = 3
FOR i = 1 TO limit
  limit = 10
NEXT
PRINT i
' A loop that starts past its limit runs nothing and leaves the counter.
FOR i = 5 TO 1
  PRINT "never"
NEXT
PRINT i
' Step 0 runs the body once.
n = 0
FOR d = 1 TO 5 STEP 0
  n = n + 1
NEXT
PRINT n

FUNCTION Depth(k AS LONG) AS LONG
  DIM mine AS LONG
  mine = k
  IF k < 1000 THEN Depth = Depth(k + 1)
  IF k = 1000 THEN Depth = k
  IF mine <> k THEN Depth = -1
END FUNCTION
PRINT Depth(1)

FUNCTION Inner() AS DOUBLE
  Inner = 2
END FUNCTION
FUNCTION Outer() AS DOUBLE
  Outer = 40
  Outer = Outer + Inner()
END FUNCTION
PRINT Outer()

SUB AddOne(x AS VARIANT)
  x = x + 1
END SUB
SUB PassOn(x AS VARIANT)
  AddOne x
  AddOne x
END SUB
v = 40
PassOn v
PRINT v

b = 300
w = -1
s = 70000
i = -1.9
PRINT b; " "; w; " "; s; " "; i
