' Sieve of Eratosthenes to 5,000,000, then a 1,000,000-element array filled and summed.
DIM flags(5000000) AS BYTE
DIM i AS LONG, j AS LONG, count AS LONG, total AS DOUBLE
FOR i = 2 TO 5000000
  IF flags(i) = 0 THEN
    count = count + 1
    IF i <= 2236 THEN
      FOR j = i * i TO 5000000 STEP i
        flags(j) = 1
      NEXT
    END IF
  END IF
NEXT
PRINT count
DIM a(999999) AS DOUBLE
FOR i = 0 TO 999999
  a(i) = i * 0.5
NEXT
FOR i = 0 TO 999999
  total = total + a(i)
NEXT
PRINT total
