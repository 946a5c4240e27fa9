' Recursive Fibonacci of 32.
FUNCTION Fib(n AS DOUBLE) AS DOUBLE
  IF n < 2 THEN
    Fib = n
  ELSE
    Fib = Fib(n - 1) + Fib(n - 2)
  END IF
END FUNCTION
PRINT Fib(32)
