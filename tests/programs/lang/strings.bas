' string operators and built-ins
DIM s AS STRING, t AS STRING * 5, n AS LONG
s = "banana"
PRINT s + "s"; "|"; s - "an"; "|"; s[3]
PRINT LEN(s); INSTR(s, "na"); INSTR(4, s, "na"); LASTPOS(s, "a")
PRINT MID$(s, 2, 3); "|"; MID$(s, 4); "|"; LEFT$(s, 2); RIGHT$(s, 2)
PRINT UCASE$("MiXed"); LCASE$("MiXed")
PRINT "["; LTRIM$("  x "); "]["; RTRIM$(" y  "); "]"
PRINT ASC("A"); CHR$(66); STRING$(3, "z"); "|"; SPACE$(2); "|"
t = "ab"
PRINT "["; t; "]"; LEN(t)
t = "abcdefgh"
PRINT t
PRINT "abc" < "abd"; "b" > "a"; "x" = "x"; "B" < "a"
PRINT STR$(1.25); " "; VAL("12abc") + 1
PRINT FMT$("%d items, %s", 12.9, "ok")
PRINT PIECE$("a,b,,c", ",", 4); SUBST$("aaa", "a", "bb"); MIRROR$("abc")
s = STRING$(3000, "x") + "y"
PRINT LEN(s); RIGHT$(s, 2)
s = "q"
FOR n = 1 TO 3
  s = s + CHR$(48 + n)
NEXT
PRINT s
