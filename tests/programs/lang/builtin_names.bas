' A procedure named after a built-in is refused once; its body, which uses
' its parameters and sets its result, raises nothing more.
FUNCTION Piece$(s AS STRING, n AS INTEGER) AS STRING
  DIM k AS INTEGER
  k = n
  IF k > LEN(s) THEN k = LEN(s)
  Piece$ = MID$(s, k, 1)
END FUNCTION

FUNCTION Sqr(x AS DOUBLE) AS DOUBLE
  Sqr = x * x
END FUNCTION

SUB Show(t AS STRING)
  PRINT t; undeclared
END SUB

Show "a"
