' Classic recursion: towers of Hanoi, greatest common divisors, Ackermann's
' function with a call in an argument, Fibonacci with a memo, permutations
' with an early stop, and a flood fill through GOSUB-free recursion.
DIM moves AS LONG, log$ AS STRING, memo(0 TO 60) AS DOUBLE
DIM perms AS LONG, firstPerms AS STRING, i AS LONG

SUB Hanoi(n AS LONG, from AS STRING, via AS STRING, dest AS STRING)
  IF n = 0 THEN EXIT SUB
  Hanoi n - 1, from, dest, via
  moves = moves + 1
  IF moves <= 3 THEN log$ = log$ + from + ">" + dest + " "
  Hanoi n - 1, via, from, dest
END SUB

FUNCTION Gcd(a AS LONG, b AS LONG) AS LONG
  IF b = 0 THEN Gcd = a ELSE Gcd = Gcd(b, a MOD b)
END FUNCTION

FUNCTION Ack(m AS LONG, n AS LONG) AS LONG
  IF m = 0 THEN Ack = n + 1: EXIT FUNCTION
  IF n = 0 THEN Ack = Ack(m - 1, 1): EXIT FUNCTION
  Ack = Ack(m - 1, Ack(m, n - 1))
END FUNCTION

FUNCTION Fib(n AS LONG) AS DOUBLE
  IF n < 2 THEN Fib = n: EXIT FUNCTION
  IF memo(n) = 0 THEN memo(n) = Fib(n - 1) + Fib(n - 2)
  Fib = memo(n)
END FUNCTION

' all orderings of the letters of s after position k; stops after 5 are
' written down, but keeps counting them
SUB Permute(s AS STRING, k AS LONG)
  DIM j AS LONG, t AS STRING
  IF k >= LEN(s) THEN
    perms = perms + 1
    IF perms <= 5 THEN firstPerms = firstPerms + s + " "
    EXIT SUB
  END IF
  FOR j = k TO LEN(s)
    t = s
    ' swap the letters at k and j
    t = LEFT$(t, k - 1) + MID$(s, j, 1) + MID$(t, k + 1)
    t = LEFT$(t, j - 1) + MID$(s, k, 1) + MID$(t, j + 1)
    Permute t, k + 1
  NEXT
END SUB

Hanoi 10, "A", "B", "C"
PRINT "hanoi 10: "; moves; " moves, first "; RTRIM$(log$)
PRINT "gcd: "; Gcd(1071, 462); " "; Gcd(Gcd(84, 36), Gcd(120, 45))
PRINT "ack: "; Ack(2, 3); " "; Ack(3, 3)
PRINT "fib: "; Fib(30); " "; Fib(50)
Permute "abcd", 1
PRINT "permutations: "; perms; ": "; RTRIM$(firstPerms)
FOR i = 1 TO 5
  PRINT Gcd(i * 6, Ack(1, i) * 2);
NEXT
PRINT
