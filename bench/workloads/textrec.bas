' Text records, read as the converter reads its input: 300,000 lines of a
' 10-character capture history and a count, separated by one or two blanks.
' Double blanks are collapsed, the fields are cut out with INSTR and MID$,
' the history characters are tallied by occasion and the counts summed.
' The lines come from a small linear congruential generator whose products
' stay inside 32 bits, so every language draws the same lines.
DIM lines(299999) AS STRING
DIM tally(1 TO 10, 1 TO 3) AS LONG
DIM seed AS LONG, k AS LONG, i AS LONG, p AS LONG, c AS LONG, total AS LONG
DIM s AS STRING, h AS STRING
seed = 1
FOR k = 0 TO 299999
  h = ""
  FOR i = 1 TO 10
    seed = (seed * 1229 + 1) MOD 1048576
    h = h + MID$("0AB", (seed \ 1024) MOD 3 + 1, 1)
  NEXT
  seed = (seed * 1229 + 1) MOD 1048576
  IF (seed \ 1024) MOD 4 = 0 THEN h = h + "  " ELSE h = h + " "
  seed = (seed * 1229 + 1) MOD 1048576
  lines(k) = h + STR$((seed \ 1024) MOD 1000)
NEXT
FOR k = 0 TO 299999
  s = lines(k)
  WHILE INSTR(s, "  ") > 0
    s = SUBST$(s, "  ", " ")
  WEND
  p = INSTR(s, " ")
  h = MID$(s, 1, p - 1)
  total = total + VAL(MID$(s, p + 1))
  FOR i = 1 TO 10
    c = INSTR("0AB", MID$(h, i, 1))
    tally(i, c) = tally(i, c) + 1
  NEXT
NEXT
FOR i = 1 TO 10
  PRINT tally(i, 1); " "; tally(i, 2); " "; tally(i, 3)
NEXT
PRINT total
