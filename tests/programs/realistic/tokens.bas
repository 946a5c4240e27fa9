' A tokenizer for a small expression language: numbers (with a fraction),
' names, strings in quotes, one- and two-character operators, and comments
' from "'" to the end; each line is listed as kinds and texts, and errors
' name the column.
DIM line$ AS STRING, count AS LONG

FUNCTION Kind$(c AS STRING)
  SELECT CASE c
  CASE "0" TO "9": Kind$ = "digit"
  CASE "a" TO "z", "A" TO "Z", "_": Kind$ = "letter"
  CASE " ", CHR$(9): Kind$ = "blank"
  CASE CHR$(34): Kind$ = "quote"
  CASE "+", "-", "*", "/", "(", ")", "=", "<", ">", ",", "^": Kind$ = "op"
  CASE "'": Kind$ = "comment"
  CASE ELSE: Kind$ = "other"
  END SELECT
END FUNCTION

SUB Tokenize(text AS STRING)
  DIM at AS LONG, start AS LONG, c AS STRING, two AS STRING, out AS STRING, n AS LONG
  at = 1
  DO WHILE at <= LEN(text)
    c = MID$(text, at, 1)
    start = at
    SELECT CASE Kind$(c)
    CASE "blank"
      at = at + 1
    CASE "digit"
      DO WHILE Kind$(MID$(text, at, 1)) = "digit": at = at + 1: LOOP
      IF MID$(text, at, 1) = "." AND Kind$(MID$(text, at + 1, 1)) = "digit" THEN
        at = at + 1
        DO WHILE Kind$(MID$(text, at, 1)) = "digit": at = at + 1: LOOP
      END IF
      out = out + " num:" + MID$(text, start, at - start): n = n + 1
    CASE "letter"
      DO
        at = at + 1
        c = Kind$(MID$(text, at, 1))
      LOOP WHILE c = "letter" OR c = "digit"
      out = out + " name:" + UCASE$(MID$(text, start, at - start)): n = n + 1
    CASE "quote"
      at = INSTR(at + 1, text, CHR$(34))
      IF at = 0 THEN
        PRINT "  error at column"; start; ": the string has no closing quote"
        EXIT SUB
      END IF
      at = at + 1
      out = out + " str:" + MID$(text, start + 1, at - start - 2): n = n + 1
    CASE "op"
      two = MID$(text, at, 2)
      SELECT CASE two
      CASE "<=", ">=", "<>", "**"
        at = at + 2
      CASE ELSE
        two = c
        at = at + 1
      END SELECT
      out = out + " op:" + two: n = n + 1
    CASE "comment"
      EXIT DO
    CASE ELSE
      PRINT "  error at column"; at; ": unexpected "; c
      EXIT SUB
    END SELECT
  LOOP
  PRINT " "; n; " tokens:"; out
  count = count + n
END SUB

DO
  READ line$
  IF line$ = "." THEN EXIT DO
  PRINT line$
  Tokenize line$
LOOP
DATA "x = 3.25 * (rate + 1)", "IF total >= 100 THEN say ""big""", "a<>b ' compare"
DATA "2 ** 10 - 1.", "name$ = 1", "s = ""unfinished", "f(a, b2, _c) <= 7.5.1", "."
PRINT "tokens in all:"; count
