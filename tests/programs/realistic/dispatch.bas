' A table of commands: each name is tied to a procedure through its address,
' command lines are split into a name and numbers, and the procedure runs
' through its address as a number function, a text function, a SUB or a
' function with any number of arguments; results are printed by a SUB that
' takes any number of texts and numbers.
DIM names(1 TO 8) AS STRING, addr(1 TO 8) AS LONG, kinds(1 TO 8) AS STRING, used AS LONG
DIM vals(1 TO 6) AS DOUBLE, nv AS LONG, word$ AS STRING, k AS LONG

FUNCTION Add(x AS DOUBLE, y AS DOUBLE) AS DOUBLE
  Add = x + y
END FUNCTION

FUNCTION Hyp(x AS DOUBLE, y AS DOUBLE) AS DOUBLE
  Hyp = SQR(x * x + y * y)
END FUNCTION

FUNCTION Pow(x AS DOUBLE, y AS DOUBLE) AS DOUBLE
  Pow = x ^ y
END FUNCTION

FUNCTION Rep$(x AS DOUBLE, y AS DOUBLE) AS STRING
  DIM j AS LONG, s AS STRING
  FOR j = 1 TO y: s = s + CHR$(64 + x): NEXT
  Rep$ = s
END FUNCTION

SUB Box(x AS DOUBLE, y AS DOUBLE)
  DIM r AS LONG, edge AS STRING, mid AS STRING
  edge = "+" + Rep$(-19, x - 2) + "+"
  mid = "|" + SPACE$(x - 2) + "|"
  PRINT edge
  FOR r = 2 TO y - 1: PRINT mid: NEXT
  PRINT edge
END SUB

FUNCTION Mean(...) AS DOUBLE
  DIM j AS LONG, t AS DOUBLE
  IF VARGNUMCOUNT = 0 THEN Mean = 0: EXIT FUNCTION
  FOR j = 1 TO VARGNUMCOUNT: t = t + VARGNUM(j): NEXT
  Mean = t / VARGNUMCOUNT
END FUNCTION

SUB Row(...)
  DIM j AS LONG, s AS STRING
  s = LEFT$(VARGSTR$(1) + SPACE$(6), 6)
  FOR j = 1 TO VARGNUMCOUNT: s = s + " " + STR$(VARGNUM(j)): NEXT
  FOR j = 2 TO VARGSTRCOUNT: s = s + " " + VARGSTR$(j): NEXT
  PRINT s
END SUB

SUB Register(name AS STRING, p AS LONG, kind AS STRING)
  used = used + 1
  names(used) = name: addr(used) = p: kinds(used) = kind
END SUB

FUNCTION Find(name AS STRING) AS LONG
  DIM j AS LONG
  Find = 0
  FOR j = 1 TO used
    IF names(j) = name THEN Find = j: EXIT FOR
  NEXT
END FUNCTION

' the first word of txt into word$, its numbers into vals(1 .. nv)
SUB Split(txt AS STRING)
  DIM at AS LONG, nxt AS LONG, piece AS STRING
  nv = 0: word$ = "": at = 1
  DO WHILE at <= LEN(txt)
    nxt = INSTR(at, txt, " ")
    IF nxt = 0 THEN nxt = LEN(txt) + 1
    piece = MID$(txt, at, nxt - at)
    IF piece <> "" THEN
      IF word$ = "" THEN
        word$ = LCASE$(piece)
      ELSE
        nv = nv + 1: vals(nv) = VAL(piece)
      END IF
    END IF
    at = nxt + 1
  LOOP
END SUB

Register "add", ADDRESSOF Add, "n"
Register "hyp", ADDRESSOF Hyp, "n"
Register "pow", ADDRESSOF Pow, "n"
Register "rep", ADDRESSOF Rep$, "s"
Register "box", ADDRESSOF Box, "sub"
Register "mean", ADDRESSOF Mean, "v"
DATA "add 3 4", "Hyp  5 12", "pow 2 10", "rep 3 5", "box 5 3", "mean 1 2 3 4"
DATA "mean", "mean 10 20", "frob 1 2", "add 1", "pow 2 0.5", ""
DO
  READ word$
  IF word$ = "" THEN EXIT DO
  Split word$
  k = Find(word$)
  IF k = 0 THEN
    Row "?", "unknown command " + word$
  ELSE
    SELECT CASE kinds(k)
    CASE "n", "s", "sub"
      IF nv <> 2 THEN
        Row word$, nv, "needs 2 numbers"
      ELSEIF kinds(k) = "n" THEN
        Row word$, vals(1), vals(2), CALLFUNC(addr(k), vals(1), vals(2))
      ELSEIF kinds(k) = "s" THEN
        Row word$, vals(1), vals(2), "gives", CALLFUNC$(addr(k), vals(1), vals(2))
      ELSE
        CALLADDRESS addr(k), vals(1), vals(2)
      END IF
    CASE ELSE
      SELECT CASE nv
      CASE 0: Row word$, CALLFUNCV(addr(k)), "of none"
      CASE 2: Row word$, CALLFUNCV(addr(k), vals(1), vals(2)), "of two"
      CASE ELSE: Row word$, CALLFUNCV(addr(k), vals(1), vals(2), vals(3), vals(4)), "of four"
      END SELECT
    END SELECT
  END IF
LOOP
PRINT "direct: "; Mean(Add(1, 2), Hyp(6, 8), Pow(2, 3)); " "; Rep$(Add(1, 1), Mean(1, 5))
