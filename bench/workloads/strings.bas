' Build a 1,000,000-piece comma string, scan it with INSTR, take the pieces with MID$.
DIM s AS STRING, i AS LONG, p AS LONG, q AS LONG, n AS LONG, total AS DOUBLE
FOR i = 1 TO 1000000
  s = s + STR$(i) + ","
NEXT
p = 1
DO
  q = INSTR(p, s, ",")
  IF q = 0 THEN EXIT DO
  total = total + VAL(MID$(s, p, q - p))
  n = n + 1
  p = q + 1
LOOP
PRINT n; " "; total
