' An expression calculator: recursive descent over a text, with the
' operators + - * / ^, parentheses and unary minus. The parsing functions
' call each other inside the arguments of other calls.
DIM src AS STRING, at AS LONG, bad AS STRING

FUNCTION Peek$()
  DO WHILE MID$(src, at, 1) = " "
    at = at + 1
  LOOP
  Peek$ = MID$(src, at, 1)
END FUNCTION

FUNCTION Apply(op AS STRING, a AS DOUBLE, b AS DOUBLE) AS DOUBLE
  SELECT CASE op
  CASE "+": Apply = a + b
  CASE "-": Apply = a - b
  CASE "*": Apply = a * b
  CASE "/"
    IF b = 0 THEN bad = "division by zero": EXIT FUNCTION
    Apply = a / b
  CASE "^": Apply = a ^ b
  END SELECT
END FUNCTION

FUNCTION Num() AS DOUBLE
  DIM start AS LONG
  start = at
  WHILE INSTR("0123456789.", MID$(src, at, 1)) > 0 AND at <= LEN(src)
    at = at + 1
  WEND
  IF at = start THEN bad = "number expected at " + STR$(at)
  Num = VAL(MID$(src, start, at - start))
END FUNCTION

FUNCTION Factor() AS DOUBLE
  DIM c AS STRING
  c = Peek$()
  SELECT CASE c
  CASE "-"
    at = at + 1
    Factor = -Factor()
  CASE "("
    at = at + 1
    Factor = Sum()
    IF Peek$() <> ")" THEN bad = "missing )": EXIT FUNCTION
    at = at + 1
  CASE ELSE
    Factor = Num()
  END SELECT
END FUNCTION

FUNCTION Power() AS DOUBLE
  DIM base AS DOUBLE
  base = Factor()
  IF Peek$() = "^" THEN
    at = at + 1
    Power = Apply("^", base, Power())     ' right associative
  ELSE
    Power = base
  END IF
END FUNCTION

FUNCTION Product() AS DOUBLE
  DIM v AS DOUBLE, op AS STRING
  v = Power()
  DO
    op = Peek$()
    IF op <> "*" AND op <> "/" THEN EXIT DO
    at = at + 1
    v = Apply(op, v, Power())
  LOOP
  Product = v
END FUNCTION

FUNCTION Sum() AS DOUBLE
  DIM v AS DOUBLE, op AS STRING
  v = Product()
  DO
    op = Peek$()
    SELECT CASE op
    CASE "+", "-"
      at = at + 1
      v = Apply(op, v, Product())
    CASE ELSE
      EXIT DO
    END SELECT
  LOOP
  Sum = v
END FUNCTION

FUNCTION Calc$(text AS STRING)
  DIM v AS DOUBLE
  src = text: at = 1: bad = ""
  v = Sum()
  IF bad = "" AND at <= LEN(src) THEN bad = "unexpected " + MID$(src, at, 1)
  IF bad <> "" THEN Calc$ = "error: " + bad ELSE Calc$ = STR$(v)
END FUNCTION

DIM e AS STRING
DO
  READ e
  IF e = "end" THEN EXIT DO
  PRINT e; " = "; Calc$(e)
LOOP
DATA "1 + 2 * 3", "(1 + 2) * (3 + 4)", "2 ^ 3 ^ 2", "-3 + 10 / 4"
DATA "7 - 2 - 1", "2 * (3 + (4 - 1)) * 2", "100 / (5 - 5)", "(1 + 2"
DATA "3 $ 4", "--5", "end"
