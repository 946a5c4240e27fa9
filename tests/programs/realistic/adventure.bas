' A small text adventure driven by commands on standard input. Rooms and
' exits come from DATA; commands are matched with SELECT CASE; the room
' description is a GOSUB routine that leaves its loop by RETURN.
CONST ROOMS = 4
DIM title(1 TO ROOMS) AS STRING, exits(1 TO ROOMS, 1 TO 4) AS LONG
DIM here AS LONG, cmd AS STRING, verb AS STRING, noun AS STRING
DIM hasKey AS LONG, keyAt AS LONG, steps AS LONG, i AS LONG, d AS LONG

FUNCTION Way(word AS STRING) AS LONG
  SELECT CASE LCASE$(word)
  CASE "n", "north": Way = 1
  CASE "e", "east": Way = 2
  CASE "s", "south": Way = 3
  CASE "w", "west": Way = 4
  CASE ELSE: Way = 0
  END SELECT
END FUNCTION

FOR i = 1 TO ROOMS
  READ title(i)
  FOR d = 1 TO 4: READ exits(i, d): NEXT
NEXT
DATA "hall", 2, 3, 0, 0
DATA "library", 0, 0, 1, 0
DATA "kitchen", 4, 0, 0, 1
DATA "cellar", 0, 0, 3, 0
here = 1: keyAt = 4
GOSUB Look

DO
  LINE INPUT "> "; cmd
  cmd = LTRIM$(RTRIM$(cmd))
  IF cmd = "" THEN GOTO Again
  steps = steps + 1
  i = INSTR(cmd, " ")
  IF i THEN verb = LCASE$(LEFT$(cmd, i - 1)): noun = MID$(cmd, i + 1) ELSE verb = LCASE$(cmd): noun = ""
  SELECT CASE verb
  CASE "look": GOSUB Look
  CASE "go"
    d = Way(noun)
    IF d = 0 THEN PRINT "go where?": GOTO Again
    IF exits(here, d) = 0 THEN PRINT "no way ";  noun: GOTO Again
    IF exits(here, d) = 4 AND NOT hasKey THEN
      IF keyAt = 4 THEN keyAt = 2   ' the key was in the library all along
      PRINT "the cellar is locked"
    ELSE
      here = exits(here, d)
      GOSUB Look
    END IF
  CASE "take"
    IF noun = "key" AND keyAt = here THEN hasKey = -1: keyAt = 0: PRINT "taken" ELSE PRINT "no "; noun; " here"
  CASE "quit", "q"
    EXIT DO
  CASE ELSE
    PRINT "I don't know how to "; verb
  END SELECT
  IF here = 4 THEN PRINT "you found the treasure in "; steps; " steps": EXIT DO
Again:
LOOP
PRINT "bye"
END

Look:
  PRINT "you are in the "; title(here);
  IF keyAt = here THEN PRINT " (a key lies here)";
  PRINT "; exits:";
  FOR d = 1 TO 4
    IF exits(here, d) THEN PRINT " "; MID$("nesw", d, 1);
  NEXT
  FOR d = 1 TO 4
    IF exits(here, d) = 4 AND NOT hasKey THEN PRINT " (one is locked)": RETURN
  NEXT
  PRINT
  RETURN
