' Nested lists written as text, such as "[1, [2, 3], [], [[4]]]", taken
' apart by recursive functions that pass the text and a shared position:
' the sum, the deepest level, the flattened items, an indented listing
' and the same list rebuilt with every number doubled.
DIM at AS LONG, bad AS STRING, i AS LONG, src AS STRING

SUB SkipBlanks(s AS STRING)
  DO WHILE MID$(s, at, 1) = " "
    at = at + 1
  LOOP
END SUB

FUNCTION ReadNum(s AS STRING) AS DOUBLE
  DIM start AS LONG
  start = at
  IF MID$(s, at, 1) = "-" THEN at = at + 1
  DO WHILE INSTR("0123456789.", MID$(s, at, 1)) > 0 AND at <= LEN(s)
    at = at + 1
  LOOP
  IF at = start THEN bad = "number expected at " + STR$(at)
  ReadNum = VAL(MID$(s, start, at - start))
END FUNCTION

' the sum of the list or number at the position; depth gives the deepest level
FUNCTION Walk(s AS STRING, level AS LONG, depth AS VARIANT, flat AS VARIANT) AS DOUBLE
  DIM total AS DOUBLE, x AS DOUBLE
  Walk = 0
  SkipBlanks s
  IF MID$(s, at, 1) <> "[" THEN
    x = ReadNum(s)
    flat = flat + STR$(x) + " "
    Walk = x
    EXIT FUNCTION
  END IF
  IF level > depth THEN depth = level
  at = at + 1
  SkipBlanks s
  IF MID$(s, at, 1) = "]" THEN at = at + 1: Walk = 0: EXIT FUNCTION
  DO
    total = total + Walk(s, level + 1, depth, flat)
    IF bad <> "" THEN EXIT FUNCTION
    SkipBlanks s
    SELECT CASE MID$(s, at, 1)
    CASE ","
      at = at + 1
    CASE "]"
      at = at + 1
      EXIT DO
    CASE ""
      bad = "missing ] at end": EXIT FUNCTION
    CASE ELSE
      bad = "unexpected " + MID$(s, at, 1) + " at " + STR$(at): EXIT FUNCTION
    END SELECT
  LOOP
  Walk = total
END FUNCTION

' the list again, each number doubled, each nested list on its own lines
FUNCTION Show$(s AS STRING, indent AS STRING) AS STRING
  DIM r AS STRING
  SkipBlanks s
  IF MID$(s, at, 1) <> "[" THEN Show$ = indent + STR$(2 * ReadNum(s)) + CHR$(10): EXIT FUNCTION
  at = at + 1: SkipBlanks s
  IF MID$(s, at, 1) = "]" THEN at = at + 1: Show$ = indent + "[]" + CHR$(10): EXIT FUNCTION
  r = indent + "[" + CHR$(10)
  DO
    r = r + Show$(s, indent + "  ")
    SkipBlanks s
    IF MID$(s, at, 1) = "]" THEN at = at + 1: EXIT DO
    at = at + 1
  LOOP
  Show$ = r + indent + "]" + CHR$(10)
END FUNCTION

FUNCTION Sum(s AS STRING, depth AS VARIANT, flat AS VARIANT) AS DOUBLE
  at = 1: bad = "": depth = 0: flat = ""
  Sum = Walk(s, 1, depth, flat)
  SkipBlanks s
  IF bad = "" AND at <= LEN(s) THEN bad = "text after the list at " + STR$(at)
END FUNCTION

DIM depth AS VARIANT, flat AS VARIANT, total AS DOUBLE
DATA "[1, [2, 3], [], [[4]]]", "  [ [ [ [ 10 ] ] ], -2.5 , [0.5,[1]] ] ", "7", "[]"
DATA "[1, 2", "[1 2]", "[1, [x]]", "[3] 4", "[[1],[2,[3,[4,[5,[6]]]]]]"
FOR i = 1 TO 9
  READ src
  total = Sum(src, depth, flat)
  IF bad <> "" THEN
    PRINT "list "; i; ": "; bad
  ELSE
    PRINT "list "; i; ": sum "; STR$(total); ", depth "; depth; ", items "; RTRIM$(flat)
  END IF
NEXT
RESTORE
READ src
at = 1
PRINT Show$(src, "");
READ src
at = 1
PRINT Show$(src, "> ");
