' Settings lines of the form "key = value; key = value" cut apart with
' INSTR and MID$, each value classified by nested selections, and a letter
' template filled in from a table of names, with the pieces of every result
' joined in loops.
DIM lines(1 TO 5) AS STRING, i AS LONG, k AS LONG, item AS STRING
DIM eq AS LONG, key AS STRING, value AS STRING, keys$ AS STRING
DIM tkey(1 TO 6) AS STRING, tval(1 TO 6) AS STRING, used AS LONG
DIM who AS STRING, id AS LONG, qty AS LONG, day AS STRING

FUNCTION Clean$(s AS STRING) AS STRING
  Clean$ = LTRIM$(RTRIM$(s))
END FUNCTION

' the n-th piece of s between separators, counted from 1
FUNCTION Part$(s AS STRING, n AS LONG, sep AS STRING) AS STRING
  DIM at AS LONG, nxt AS LONG, j AS LONG
  at = 1
  FOR j = 1 TO n - 1
    nxt = INSTR(at, s, sep)
    IF nxt = 0 THEN Part$ = "": EXIT FUNCTION
    at = nxt + LEN(sep)
  NEXT
  nxt = INSTR(at, s, sep)
  IF nxt = 0 THEN Part$ = MID$(s, at) ELSE Part$ = MID$(s, at, nxt - at)
END FUNCTION

FUNCTION Pieces(s AS STRING, sep AS STRING) AS LONG
  DIM at AS LONG, c AS LONG
  at = INSTR(s, sep)
  DO WHILE at > 0
    c = c + 1
    at = INSTR(at + LEN(sep), s, sep)
  LOOP
  Pieces = c + 1
END FUNCTION

FUNCTION Pad$(s AS STRING, w AS LONG) AS STRING
  IF LEN(s) >= w THEN Pad$ = LEFT$(s, w) ELSE Pad$ = s + SPACE$(w - LEN(s))
END FUNCTION

FUNCTION Kind$(v AS STRING) AS STRING
  IF v = "" THEN Kind$ = "empty": EXIT FUNCTION
  SELECT CASE LEFT$(v, 1)
  CASE "0" TO "9", "-"
    IF VAL(v) < 0 THEN
      Kind$ = "negative"
    ELSE
      SELECT CASE VAL(v)
      CASE 0: Kind$ = "zero"
      CASE 1 TO 9: Kind$ = "small"
      CASE IS >= 1000: Kind$ = "large"
      CASE ELSE: Kind$ = "number"
      END SELECT
    END IF
  CASE "a" TO "z", "A" TO "Z"
    SELECT CASE LCASE$(v)
    CASE "yes", "on", "true": Kind$ = "flag+"
    CASE "no", "off", "false": Kind$ = "flag-"
    CASE ELSE: Kind$ = "word"
    END SELECT
  CASE ELSE
    Kind$ = "other"
  END SELECT
END FUNCTION

FUNCTION Reverse$(s AS STRING) AS STRING
  DIM j AS LONG, r AS STRING
  FOR j = LEN(s) TO 1 STEP -1: r = r + MID$(s, j, 1): NEXT
  Reverse$ = r
END FUNCTION

FUNCTION Lookup$(name AS STRING) AS STRING
  DIM j AS LONG
  FOR j = 1 TO used
    IF tkey(j) = name THEN Lookup$ = tval(j): EXIT FUNCTION
  NEXT
  Lookup$ = "<" + UCASE$(name) + "?>"
END FUNCTION

FUNCTION Fill$(t AS STRING) AS STRING
  DIM at AS LONG, lp AS LONG, rp AS LONG, res AS STRING
  at = 1
  DO
    lp = INSTR(at, t, "{")
    IF lp = 0 THEN EXIT DO
    rp = INSTR(lp, t, "}")
    res = res + MID$(t, at, lp - at) + Lookup$(MID$(t, lp + 1, rp - lp - 1))
    at = rp + 1
  LOOP
  Fill$ = res + MID$(t, at)
END FUNCTION

lines(1) = "name = Ada ; age=36; admin = yes ;city=London"
lines(2) = "  size=1200;ratio=1.5;debug=off  "
lines(3) = "empty=;count=0;delta=-4;note=x_y;mode=#2"
lines(4) = "port = 8080"
lines(5) = "broken;=7;  key  =  spaced value  ;;"
FOR i = 1 TO 5
  keys$ = ""
  PRINT "line "; i; ": "; Pieces(lines(i), ";"); " pieces"
  FOR k = 1 TO Pieces(lines(i), ";")
    item = Clean$(Part$(lines(i), k, ";"))
    IF item <> "" THEN
      eq = INSTR(item, "=")
      IF eq = 0 THEN
        PRINT "  no = in "; item
      ELSEIF Clean$(LEFT$(item, eq - 1)) = "" THEN
        PRINT "  no key before "; MID$(item, eq)
      ELSE
        key = Clean$(LEFT$(item, eq - 1)): value = Clean$(MID$(item, eq + 1))
        PRINT "  "; Pad$(key, 6); "["; value; "] "; Kind$(value)
        IF keys$ <> "" THEN keys$ = keys$ + ","
        keys$ = keys$ + key
      END IF
    END IF
  NEXT k
  PRINT "  keys: "; keys$; " / "; Reverse$(keys$)
NEXT i

PRINT Pad$(UCASE$(Part$(lines(4), 1, "=")), LEN(Part$(lines(1), 2, ";")) + 2); "|"
PRINT Kind$(Clean$(Part$(lines(2), Pieces(lines(2), ";") - 1, "="))); " "; Reverse$(Part$(Reverse$(lines(1)), 1, "="))

DATA "Ada", 1017, 3, "Monday", "Brian", 1020, 12, "Friday", "Cleo", 1031, 1, ""
tkey(1) = "name": tkey(2) = "id": tkey(3) = "qty": tkey(4) = "day": tkey(5) = "s"
used = 5
FOR i = 1 TO 3
  READ who, id, qty, day
  tval(1) = who: tval(2) = STR$(id): tval(3) = STR$(qty)
  IF day = "" THEN tval(4) = "soon" ELSE tval(4) = "on " + day
  IF qty = 1 THEN tval(5) = "" ELSE tval(5) = "s"
  PRINT Fill$("Dear {name}, order {id} of {qty} item{s} ships {day}.{ps}")
NEXT
