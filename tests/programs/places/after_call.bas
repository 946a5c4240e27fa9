' Shares of a sum: the divisor comes from a function that returns 0. The
' division fails after the call has returned, so the report names the
' main program's line, not the function's.
DIM parts AS LONG, share AS LONG

FUNCTION CountParts(s$) AS LONG
  DIM n AS LONG, k AS LONG
  FOR k = 1 TO LEN(s$)
    IF MID$(s$, k, 1) = "," THEN n = n + 1
  NEXT
  CountParts = n
END FUNCTION

parts = CountParts("a,b,c")
PRINT "parts"; parts
share = 900 \ CountParts("a,b,c,d")
PRINT "share"; share
share = 900 \ CountParts("abc")
PRINT "not reached"
