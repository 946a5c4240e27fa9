' Classifying with SELECT CASE: a tokenizer for arithmetic lines, Roman
' numerals both ways and marks turned into grades. Each is a function with
' selections of its own, on texts, ranges and comparisons, called from loops
' that are left early.
DIM i AS LONG, j AS LONG, bad AS LONG, text AS STRING, mark AS DOUBLE, g AS STRING
DIM tally(1 TO 6) AS LONG, names AS STRING

FUNCTION CharKind$(c AS STRING) AS STRING
  SELECT CASE c
  CASE "a" TO "z", "A" TO "Z", "_": CharKind$ = "name"
  CASE "0" TO "9", ".": CharKind$ = "number"
  CASE " ", CHR$(9): CharKind$ = "blank"
  CASE "+", "-", "*", "/", "(", ")", "=": CharKind$ = "op"
  CASE ELSE: CharKind$ = "bad"
  END SELECT
END FUNCTION

' prints the tokens of s; gives the place of the first bad character, or 0
FUNCTION Tokens(s AS STRING) AS LONG
  DIM at AS LONG, k AS STRING, start AS LONG, got AS STRING
  at = 1
  DO WHILE at <= LEN(s)
    k = CharKind$(MID$(s, at, 1))
    SELECT CASE k
    CASE "bad"
      PRINT got; "<bad "; MID$(s, at, 1); ">"
      Tokens = at
      EXIT FUNCTION
    CASE "blank"
      at = at + 1
    CASE "op"
      got = got + "[" + MID$(s, at, 1) + "] "
      at = at + 1
    CASE ELSE
      start = at
      DO WHILE at <= LEN(s)
        IF CharKind$(MID$(s, at, 1)) <> k THEN EXIT DO
        at = at + 1
      LOOP
      got = got + IIF(k = "name", "n:", "#:") + MID$(s, start, at - start) + " "
    END SELECT
  LOOP
  PRINT got
  Tokens = 0
END FUNCTION

FUNCTION RomanValue(c AS STRING) AS LONG
  SELECT CASE UCASE$(c)
  CASE "I": RomanValue = 1
  CASE "V": RomanValue = 5
  CASE "X": RomanValue = 10
  CASE "L": RomanValue = 50
  CASE "C": RomanValue = 100
  CASE "D": RomanValue = 500
  CASE "M": RomanValue = 1000
  CASE ELSE: RomanValue = -1
  END SELECT
END FUNCTION

' -1 when a letter is not a numeral
FUNCTION FromRoman(s AS STRING) AS LONG
  DIM k AS LONG, v AS LONG, after AS LONG, total AS LONG
  FOR k = 1 TO LEN(s)
    v = RomanValue(MID$(s, k, 1))
    IF v < 0 THEN FromRoman = -1: EXIT FUNCTION
    after = 0
    IF k < LEN(s) THEN after = RomanValue(MID$(s, k + 1, 1))
    IF v < after THEN total = total - v ELSE total = total + v
  NEXT
  FromRoman = total
END FUNCTION

FUNCTION ToRoman$(n AS LONG) AS STRING
  DIM s AS STRING
  DO
    SELECT CASE n
    CASE IS >= 1000: s = s + "M": n = n - 1000
    CASE 900 TO 999: s = s + "CM": n = n - 900
    CASE 500 TO 899: s = s + "D": n = n - 500
    CASE 400 TO 499: s = s + "CD": n = n - 400
    CASE 100 TO 399: s = s + "C": n = n - 100
    CASE 90 TO 99: s = s + "XC": n = n - 90
    CASE 50 TO 89: s = s + "L": n = n - 50
    CASE 40 TO 49: s = s + "XL": n = n - 40
    CASE 10 TO 39: s = s + "X": n = n - 10
    CASE 9: s = s + "IX": n = n - 9
    CASE 5 TO 8: s = s + "V": n = n - 5
    CASE 4: s = s + "IV": n = n - 4
    CASE 1 TO 3: s = s + "I": n = n - 1
    CASE ELSE: EXIT DO
    END SELECT
  LOOP
  ToRoman$ = s
END FUNCTION

FUNCTION Grade$(m AS DOUBLE) AS STRING
  SELECT CASE m
  CASE IS < 0, IS > 100: Grade$ = "?"
  CASE 90 TO 100: Grade$ = "A"
  CASE IS >= 80: Grade$ = "B"
  CASE 65 TO 79.5, 79.75: Grade$ = "C"
  CASE IS >= 50: Grade$ = "D"
  CASE ELSE: Grade$ = "F"
  END SELECT
END FUNCTION

FOR i = 1 TO 4
  READ text
  j = Tokens(text)
  IF j THEN PRINT "  stopped at "; j
NEXT
DATA "x1 = (width + 2.5) * h", "total=a/b-  c", "rate * 12 % 3", "?"

FOR i = 1 TO 3999
  IF FromRoman(ToRoman$(i)) <> i THEN bad = i: EXIT FOR
NEXT
PRINT "round trip 1 to 3999: "; IIF(bad = 0, "all equal", "first difference at " + STR$(bad))
FOR i = 1 TO 6
  READ text
  j = FromRoman(text)
  PRINT text; " = "; j; IIF(j > 0, " = " + ToRoman$(j), "")
NEXT
DATA "MCMXCIV", "mmxxvii", "IIII", "XM", "IC", "MDCLXVI"
j = 3888: PRINT ToRoman$(j); " is the longest: "; LEN(ToRoman$(j)); " letters; j is still "; j

' marks per student until a line of -1; a mark out of range ends the student
DO
  READ text
  IF text = "end" THEN EXIT DO
  g = ""
  FOR j = 1 TO 5
    READ mark
    IF mark = -1 THEN EXIT FOR
    g = g + Grade$(mark)
    IF RIGHT$(g, 1) = "?" THEN
      DO
        READ mark
      LOOP UNTIL mark = -1
      EXIT FOR
    END IF
  NEXT
  SELECT CASE g
  CASE "": PRINT text; ": no marks"
  CASE "AAAAA": PRINT text; ": all A"
  CASE ELSE
    PRINT text; ": "; g
    FOR j = 1 TO LEN(g)
      tally(INSTR("ABCDF?", MID$(g, j, 1))) = tally(INSTR("ABCDF?", MID$(g, j, 1))) + 1
    NEXT
  END SELECT
LOOP
DATA "ada", 95, 100, 90.5, 99, 91, "bo", 79.75, 79.6, 79.5, 64.99, -1, "cy", -1
DATA "dee", 50, 49.5, 101, 70, 70, -1, "eve", 80, 89.9, 0, 65, 100, "end"
FOR j = 1 TO 6
  names = names + MID$("ABCDF?", j, 1) + ":" + STR$(tally(j)) + " "
NEXT
PRINT RTRIM$(names)
