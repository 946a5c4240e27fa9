' Parameters of every numeric type, read and assigned inside the procedure
' (stores narrow to the parameter's type), as loop bounds and subscripts,
' and in a function called from its own arguments.
DIM a(10) AS DOUBLE, i AS LONG

SUB Bytes(p AS BYTE)
  p = p + 200
  PRINT p;
  p = -1
  PRINT " "; p
END SUB

SUB Shorts(p AS SHORT)
  p = p * 1000
  PRINT p
END SUB

SUB Words(p AS WORD)
  p = p - 70000
  PRINT p
END SUB

SUB Wholes(p AS INTEGER, q AS LONG)
  p = p / 3
  q = q * -2.5
  PRINT p; " "; q
END SUB

SUB Reals(p AS SINGLE, q AS DOUBLE)
  p = p / 3
  q = q / 3
  PRINT p; " "; q
END SUB

SUB Fill(n AS LONG, v AS DOUBLE)
  DIM k AS LONG
  FOR k = 0 TO n
    a(k) = v * k + a(k)
    v = v + 0.25
  NEXT
END SUB

FUNCTION Twice(x AS WORD) AS DOUBLE
  Twice = x * 2
END FUNCTION

FOR i = 1 TO 3
  Bytes i * 30
  Shorts i * 20
  Words i
  Wholes i * 7, i * 1000000
  Reals i, i
NEXT
Fill 10, 1
Fill 4, -1
FOR i = 0 TO 10
  PRINT a(i); " ";
NEXT
PRINT
PRINT Twice(Twice(Twice(40000)))
