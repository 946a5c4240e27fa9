' IF, loops, EXIT, GOTO and GOSUB
DIM i AS INTEGER, n AS LONG, s AS STRING

FOR i = 1 TO 3
  IF i = 1 THEN
    PRINT "one"
  ELSEIF i = 2 THEN
    PRINT "two"
  ELSE
    PRINT "many"
  END IF
NEXT i
PRINT i

FOR i = 10 TO 1 STEP -4: PRINT i; " ";: NEXT
PRINT
FOR i = 5 TO 1
  PRINT "never"
NEXT
PRINT i

FOR i = 1 TO 100
  IF i * i > 50 THEN EXIT FOR
NEXT
PRINT "exit at "; i

n = 0
WHILE n < 5
  n = n + 2
WEND
PRINT n

n = 0
DO
  n = n + 1
  IF n = 4 THEN EXIT DO
LOOP
PRINT n
DO UNTIL n = 0: n = n - 1: LOOP
PRINT n
DO: n = n + 3: LOOP WHILE n < 10
PRINT n
DO: n = n - 1: LOOP UNTIL n < 10
PRINT n

IF n = 9 THEN PRINT "nine" ELSE PRINT "not nine"
IF n <> 9 THEN PRINT "wrong" ELSE PRINT "else branch"

GOSUB Twice
GOSUB Twice
PRINT n
GOTO Skip
PRINT "skipped"
Skip:
s = "done"
PRINT s
END

Twice:
  n = n * 2
  RETURN
