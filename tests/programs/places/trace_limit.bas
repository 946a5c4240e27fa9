' A long loop under a trace limit: the trace stops after the limit and
' says so once, and the program runs on to its end.
DIM n AS LONG, odd AS LONG
FOR n = 1 TO 1000
  IF n MOD 2 = 1 THEN odd = odd + 1
NEXT
PRINT odd
