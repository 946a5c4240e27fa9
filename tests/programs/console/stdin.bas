' Standard input: lines without their line ends, and raw reads that take
' what line reads left buffered first
PRINT VAL(STDINLINE$)
PRINT "["; STDINLINE$; "]"
PRINT "["; STDINREAD$(3); "]"
PRINT "["; STDINREAD$(100); "]"
PRINT "["; STDINLINE$; "]"
