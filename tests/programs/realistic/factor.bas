' Prime factorisation by trial division, written with GOSUB routines in
' the main program: factors as "p^e" products, the count of divisors and
' the sum of divisors from the exponents, and perfect numbers below 10000.
DIM n AS LONG, m AS LONG, p AS LONG, e AS LONG, text AS STRING
DIM divisors AS LONG, sigma AS DOUBLE, term AS DOUBLE, k AS LONG, found AS STRING

DO
  READ n
  IF n = 0 THEN EXIT DO
  GOSUB Factorise
  PRINT n; " = "; text; "  divisors:"; divisors; "  sum: "; FMT$("%.0f", sigma)
LOOP
DATA 2, 12, 97, 360, 1001, 65536, 999999, 2147483646, 1, 0

FOR n = 2 TO 9999
  GOSUB Factorise
  IF sigma - n = n THEN found = found + " " + STR$(n)
NEXT
PRINT "perfect:"; found
END

' n -> text, divisors, sigma
Factorise:
  m = n: text = "": divisors = 1: sigma = 1
  IF m = 1 THEN text = "1": RETURN
  p = 2
  DO WHILE p * p <= m
    IF m MOD p = 0 THEN GOSUB TakePrime
    IF p = 2 THEN p = 3 ELSE p = p + 2
  LOOP
  IF m > 1 THEN p = m: GOSUB TakePrime
  RETURN

TakePrime:
  e = 0: term = 1
  k = 1  ' powers of p, up to n
  WHILE m MOD p = 0
    m = m \ p
    e = e + 1
    k = k * p
    term = term + k
  WEND
  IF text <> "" THEN text = text + " * "
  text = text + STR$(p)
  IF e > 1 THEN text = text + "^" + STR$(e)
  divisors = divisors * (e + 1)
  sigma = sigma * term
  RETURN
