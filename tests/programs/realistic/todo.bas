' A to-do list run from a menu of commands on standard input. Each command
' is a GOSUB routine; the search RETURNs from inside its loop as soon as it
' has found enough; removing an item lists what is left through a nested
' GOSUB. Blank lines are told from the end of the input.
DIM items(1 TO 6) AS STRING, pri(1 TO 6) AS LONG, n AS LONG
DIM line$ AS STRING, cmd$ AS STRING, rest$ AS STRING, sp AS LONG
DIM i AS LONG, k AS LONG, p AS LONG, hits AS LONG, cmds AS LONG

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

DO
  IF NOT ReadLine(line$) THEN PRINT "(end of input)": EXIT DO
  cmds = cmds + 1
  line$ = LTRIM$(RTRIM$(line$))
  sp = INSTR(line$, " ")
  IF sp THEN cmd$ = LCASE$(LEFT$(line$, sp - 1)): rest$ = LTRIM$(MID$(line$, sp + 1)) ELSE cmd$ = LCASE$(line$): rest$ = ""
  SELECT CASE cmd$
  CASE ""
    PRINT "? (try add, list, done, find, quit)"
  CASE "add", "a": GOSUB AddItem
  CASE "list", "l": GOSUB ListItems
  CASE "done", "d": GOSUB DoneItem
  CASE "find", "f": GOSUB FindItem
  CASE "quit", "q": EXIT DO
  CASE ELSE
    PRINT "unknown command: "; cmd$
  END SELECT
LOOP
PRINT cmds; " commands, "; n; " items left"
END

' add [1-3] text: priority 1 comes first, 2 when none is given
AddItem:
  IF n = 6 THEN PRINT "the list is full": RETURN
  p = 2
  IF LEN(rest$) > 1 AND MID$(rest$, 2, 1) = " " AND INSTR("123", LEFT$(rest$, 1)) > 0 THEN
    p = VAL(LEFT$(rest$, 1))
    rest$ = LTRIM$(MID$(rest$, 3))
  END IF
  IF rest$ = "" THEN PRINT "add what?": RETURN
  k = n + 1
  FOR i = 1 TO n
    IF pri(i) > p THEN k = i: EXIT FOR
  NEXT
  FOR i = n TO k STEP -1
    items(i + 1) = items(i): pri(i + 1) = pri(i)
  NEXT
  items(k) = rest$: pri(k) = p
  n = n + 1
  PRINT "added #"; k; ": "; rest$
  RETURN

ListItems:
  IF n = 0 THEN PRINT "nothing to do": RETURN
  FOR i = 1 TO n
    PRINT FMT$("%2d. [%s] %s", i, MID$("!!!!  .  ", pri(i) * 3 - 2, 3), items(i))
  NEXT
  RETURN

DoneItem:
  k = VAL(rest$)
  IF k < 1 OR k > n OR STR$(k) <> rest$ THEN PRINT "no item "; rest$: RETURN
  PRINT "done: "; items(k)
  FOR i = k TO n - 1
    items(i) = items(i + 1): pri(i) = pri(i + 1)
  NEXT
  n = n - 1
  GOSUB ListItems
  RETURN

' the first two items that contain the word, in any letter case
FindItem:
  hits = 0
  FOR i = 1 TO n
    IF INSTR(UCASE$(items(i)), UCASE$(rest$)) > 0 THEN
      hits = hits + 1
      PRINT "found #"; i; ": "; items(i)
      IF hits = 2 THEN PRINT "(more may follow)": RETURN
    END IF
  NEXT
  IF hits = 0 THEN PRINT "no item with "; rest$
  RETURN
