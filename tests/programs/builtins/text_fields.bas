' cutting a record into fields and writing formatted lines
DIM rec AS STRING, f AS STRING, i AS LONG, total AS DOUBLE
rec = "A17,,0110 ,2.5"
PRINT COUNTOF(rec, ","); "|"; PIECE$(rec, ",", 1); "|"; PIECE$(rec, ",", 2); "|"; PIECE$(rec, ",", 3); "|"; PIECE$(rec, ",", 5); "|"
FOR i = 1 TO 4
  f = RTRIM$(PIECE$(rec, ",", i))
  PRINT FMT$("%d:[%-5s]%3d", i, f, LEN(f))
NEXT
total = VAL(PIECE$(rec, ",", 4)) * 4
PRINT FMT$("%s total %.3f, %e", MID$(rec, 2, 2), total, total)
PRINT INSTR(rec, "1"); " "; INSTR(4, rec, "1"); " "; LASTPOS(rec, "1"); " "; LASTPOS(6, rec, "1")
PRINT CUT$(rec, 1, 4); "|"; INSERTAT$("X", rec, 5); "|"; OVERWRITE$(rec, "##", 13)
PRINT SUBST$(rec, ",", ";"); "|"; UCASE$(MIRROR$(LEFT$(rec, 3))); "|"; RIGHT$(rec, 3); "|"; HEX$(LEN(rec)); "|"; BIN$(10); "|"; RADIX$("ff", 16, 8)
PRINT STR$(2 / 3); " "; STR$(1E9); " "; FMTNUM$(1234.5678, 2, 15, 2); " "; STR$(VAL(" -3.5e2x"))
