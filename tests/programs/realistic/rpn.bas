' A stack calculator for expressions in reverse Polish notation, read from
' DATA lines: numbers are pushed, operators take two values, "dup", "swap"
' and "neg" work on the top; errors name the token that caused them.
DIM stack(1 TO 16) AS DOUBLE, depth AS LONG, failed AS STRING

SUB Push(v AS DOUBLE)
  IF depth = 16 THEN failed = "stack full": EXIT SUB
  depth = depth + 1
  stack(depth) = v
END SUB

FUNCTION Pop() AS DOUBLE
  IF depth = 0 THEN failed = "stack empty": Pop = 0: EXIT FUNCTION
  Pop = stack(depth)
  depth = depth - 1
END FUNCTION

FUNCTION NextToken$(text AS STRING, at AS VARIANT)
  DIM start AS LONG
  WHILE at <= LEN(text) AND MID$(text, at, 1) = " "
    at = at + 1
  WEND
  start = at
  WHILE at <= LEN(text) AND MID$(text, at, 1) <> " "
    at = at + 1
  WEND
  NextToken$ = MID$(text, start, at - start)
END FUNCTION

SUB Evaluate(text AS STRING)
  DIM pos AS VARIANT, tok AS STRING, a AS DOUBLE, b AS DOUBLE
  depth = 0: failed = ""
  pos = 1
  DO
    tok = NextToken$(text, pos)
    IF tok = "" THEN EXIT DO
    SELECT CASE tok
    CASE "+", "-", "*", "/", "^"
      b = Pop(): a = Pop()
      IF failed <> "" THEN EXIT DO
      SELECT CASE tok
      CASE "+": Push a + b
      CASE "-": Push a - b
      CASE "*": Push a * b
      CASE "/"
        IF b = 0 THEN failed = "division by zero": EXIT DO
        Push a / b
      CASE "^": Push a ^ b
      END SELECT
    CASE "dup"
      a = Pop(): Push a: Push a
    CASE "swap"
      b = Pop(): a = Pop(): Push b: Push a
    CASE "neg"
      Push -Pop()
    CASE ELSE
      IF VAL(tok) = 0 AND tok <> "0" THEN failed = "unknown token " + tok: EXIT DO
      Push VAL(tok)
    END SELECT
    IF failed <> "" THEN EXIT DO
  LOOP
  IF failed = "" AND depth <> 1 THEN failed = STR$(depth) + " values left"
  IF failed <> "" THEN
    PRINT text; " -> error: "; failed
  ELSE
    PRINT text; " -> "; STR$(stack(1))
  END IF
END SUB

DIM line$ AS STRING
DO
  READ line$
  IF line$ = "end" THEN EXIT DO
  Evaluate line$
LOOP
DATA "3 4 +", "5 1 2 + 4 * + 3 -", "2 3 ^ 2 ^", "1 2 3 * + 4 /"
DATA "7 2 /", "10 3 / 3 *", "4 dup *", "1 2 swap -", "5 neg 2 *"
DATA "1 0 /", "1 +", "1 2", "2 x *", "  12   30 +  ", "0 5 -"
DATA "end"
