' Primes three ways: trial division with an early exit from a FOR loop in a
' function, a sieve, and a search for twin primes and prime gaps that leaves
' nested loops early.
CONST LIMIT = 1000

FUNCTION IsPrime(n AS LONG) AS LONG
  DIM d AS LONG
  IsPrime = 0
  IF n < 2 THEN EXIT FUNCTION
  FOR d = 2 TO INT(SQR(n))
    IF n MOD d = 0 THEN EXIT FUNCTION   ' leaves the loop and the function
  NEXT
  IsPrime = 1
END FUNCTION

FUNCTION NextPrime(n AS LONG) AS LONG
  DIM c AS LONG
  c = n + 1
  DO
    IF IsPrime(c) THEN EXIT DO
    c = c + 1
  LOOP
  NextPrime = c
END FUNCTION

SUB Sieve(flags() AS BYTE, n AS LONG)
  DIM i AS LONG, j AS LONG
  FOR i = 2 TO n: flags(i) = 1: NEXT
  FOR i = 2 TO n
    IF i * i > n THEN EXIT SUB          ' nothing left to strike out
    IF flags(i) THEN
      FOR j = i * i TO n STEP i
        flags(j) = 0
      NEXT
    END IF
  NEXT
END SUB

DIM flags(LIMIT) AS BYTE
DIM i AS LONG, count AS LONG, twins AS LONG, line$ AS STRING
DIM p AS LONG, q AS LONG, gap AS LONG, widest AS LONG, at AS LONG

' the primes below 60, by trial division
FOR i = 1 TO 60
  IF IsPrime(i) THEN line$ = line$ + STR$(i) + " "
NEXT
PRINT RTRIM$(line$)

' the sieve agrees with trial division up to LIMIT
Sieve flags(), LIMIT
FOR i = 0 TO LIMIT
  IF flags(i) <> IsPrime(i) THEN PRINT "disagree at "; i: END
  count = count + flags(i)
NEXT
PRINT "primes below "; LIMIT; ": "; count

' twin primes, walking with NextPrime
p = 2
DO
  q = NextPrime(p)
  IF q > LIMIT THEN EXIT DO
  IF q - p = 2 THEN twins = twins + 1
  IF q - p > widest THEN widest = q - p: at = p
  p = q
LOOP
PRINT "twin pairs: "; twins
PRINT "widest gap: "; widest; " after "; at

' the first prime above each hundred, leaving two loops at once by GOTO
FOR i = 100 TO 500 STEP 100
  FOR p = i + 1 TO i + 100
    FOR q = 2 TO p - 1
      IF p MOD q = 0 THEN GOTO NotPrime
    NEXT
    PRINT i; " -> "; p
    GOTO NextHundred
NotPrime:
  NEXT
NextHundred:
NEXT
PRINT "done "; i
