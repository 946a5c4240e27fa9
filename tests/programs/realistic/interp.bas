' A small interpreter for lines such as "let x = 2 * (y + 1)" and
' "print x, x ^ 2" read from standard input. The parser keeps its place in
' a LONG that every parsing function moves through a VARIANT parameter, also
' in the conditions of loops; variables live in arrays grown with REDIM
' PRESERVE; the first error of a line names its column.
DIM names() AS STRING, vals() AS DOUBLE, nvars AS LONG
DIM src AS STRING, fail AS STRING, failAt AS LONG, pos AS LONG, line$ AS STRING
DIM word AS STRING, v AS DOUBLE, shown AS STRING, lineNo AS LONG, i AS LONG

SUB Fault(p AS LONG, what AS STRING)
  IF fail = "" THEN fail = what: failAt = p
END SUB

SUB Skip(p AS VARIANT)
  WHILE MID$(src, p, 1) = " "
    p = p + 1
  WEND
END SUB

FUNCTION Match(p AS VARIANT, ch AS STRING) AS LONG
  Skip p
  Match = 0
  IF MID$(src, p, 1) = ch THEN p = p + 1: Match = -1
END FUNCTION

FUNCTION Word$(p AS VARIANT) AS STRING
  DIM start AS LONG
  Skip p
  start = p
  WHILE INSTR("abcdefghijklmnopqrstuvwxyz", LCASE$(MID$(src, p, 1))) > 0 AND p <= LEN(src)
    p = p + 1
  WEND
  Word$ = LCASE$(MID$(src, start, p - start))
END FUNCTION

FUNCTION Find(name AS STRING) AS LONG
  DIM k AS LONG
  FOR k = 1 TO nvars
    IF names(k) = name THEN Find = k: EXIT FUNCTION
  NEXT
  Find = 0
END FUNCTION

FUNCTION Factor(p AS VARIANT) AS DOUBLE
  DIM start AS LONG, w AS STRING, k AS LONG, x AS DOUBLE
  Factor = 0
  IF fail <> "" THEN EXIT FUNCTION
  IF Match(p, "(") THEN
    Factor = Expr(p)
    IF NOT Match(p, ")") THEN Fault p, "missing )"
  ELSEIF Match(p, "-") THEN
    Factor = -Factor(p)
  ELSEIF INSTR("0123456789", MID$(src, p, 1)) > 0 AND p <= LEN(src) THEN
    start = p
    WHILE INSTR("0123456789.", MID$(src, p, 1)) > 0 AND p <= LEN(src)
      p = p + 1
    WEND
    Factor = VAL(MID$(src, start, p - start))
  ELSE
    start = p
    w = Word$(p)
    IF w = "" THEN Fault p, "unexpected '" + MID$(src, p, 1) + "'": EXIT FUNCTION
    SELECT CASE w
    CASE "sqrt", "abs"
      IF NOT Match(p, "(") THEN Fault p, "( after " + w: EXIT FUNCTION
      x = Expr(p)
      IF NOT Match(p, ")") THEN Fault p, "missing )": EXIT FUNCTION
      IF w = "abs" THEN Factor = ABS(x): EXIT FUNCTION
      IF x < 0 THEN Fault start, "square root of a negative number": EXIT FUNCTION
      Factor = SQR(x)
    CASE ELSE
      k = Find(w)
      IF k = 0 THEN Fault start, "unknown name '" + w + "'": EXIT FUNCTION
      Factor = vals(k)
    END SELECT
  END IF
END FUNCTION

FUNCTION Power(p AS VARIANT) AS DOUBLE
  DIM base AS DOUBLE
  base = Factor(p)
  IF Match(p, "^") THEN Power = base ^ Power(p) ELSE Power = base
END FUNCTION

FUNCTION Term(p AS VARIANT) AS DOUBLE
  DIM t AS DOUBLE, d AS DOUBLE, at AS LONG
  t = Power(p)
  DO WHILE fail = ""
    IF Match(p, "*") THEN
      t = t * Power(p)
    ELSEIF Match(p, "/") THEN
      at = p
      d = Power(p)
      IF d = 0 THEN Fault at, "division by zero": EXIT DO
      t = t / d
    ELSE
      EXIT DO
    END IF
  LOOP
  Term = t
END FUNCTION

FUNCTION Expr(p AS VARIANT) AS DOUBLE
  DIM s AS DOUBLE
  s = Term(p)
  DO
    IF Match(p, "+") THEN
      s = s + Term(p)
    ELSEIF Match(p, "-") THEN
      s = s - Term(p)
    ELSE
      EXIT DO
    END IF
  LOOP
  Expr = s
END FUNCTION

' one line of standard input into text; 0 at the end of the input
FUNCTION ReadLine(text AS VARIANT) AS LONG
  DIM c AS STRING, got AS STRING
  DO
    c = STDINREAD$(1)
    IF c = "" THEN text = got: ReadLine = LEN(got) > 0: EXIT FUNCTION
    IF c = CHR$(10) THEN EXIT DO
    IF c <> CHR$(13) THEN got = got + c
  LOOP
  text = got
  ReadLine = -1
END FUNCTION

DO WHILE ReadLine(line$)
  lineNo = lineNo + 1
  src = line$: pos = 1: fail = "": shown = ""
  word = Word$(pos)
  SELECT CASE word
  CASE ""
    IF Match(pos, "#") OR pos > LEN(src) THEN GOTO NextLine
    Fault pos, "a statement must start with a word"
  CASE "let"
    word = Word$(pos)
    IF word = "" THEN Fault pos, "a name after let"
    IF NOT Match(pos, "=") THEN Fault pos, "= after the name"
    v = Expr(pos)
    IF fail = "" THEN
      i = Find(word)
      IF i = 0 THEN
        nvars = nvars + 1
        REDIM PRESERVE names(nvars), vals(nvars)
        names(nvars) = word: i = nvars
      END IF
      vals(i) = v
    END IF
  CASE "print"
    DO
      v = Expr(pos)
      shown = shown + IIF(shown = "", "", " ") + STR$(v)
    LOOP WHILE Match(pos, ",") AND fail = ""
    IF fail = "" THEN PRINT shown
  CASE "vars"
    FOR i = 1 TO nvars
      shown = shown + names(i) + "=" + STR$(vals(i)) + " "
    NEXT
    PRINT RTRIM$(shown)
  CASE ELSE
    Fault 1, "unknown statement '" + word + "'"
  END SELECT
  Skip pos
  IF fail = "" AND pos <= LEN(src) THEN Fault pos, "unexpected '" + MID$(src, pos) + "'"
  IF fail <> "" THEN PRINT FMT$("line %d, column %d: %s", lineNo, failAt, fail)
NextLine:
LOOP
PRINT lineNo; " lines, "; nvars; " variables"
