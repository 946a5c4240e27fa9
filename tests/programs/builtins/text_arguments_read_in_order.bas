' the texts PIECE$ and SUBST$ look at are taken when their argument is
' read: a later argument that changes the variables does not change them
DIM d AS STRING, s AS STRING, f AS STRING, r AS STRING
FUNCTION Change() AS DOUBLE
  d = "b": s = "xbybz"
  Change = 2
END FUNCTION
FUNCTION Replacement() AS STRING
  f = "c": r = "W"
  Replacement = "R"
END FUNCTION
d = ",": s = "a,b,c"
PRINT PIECE$(s, d, Change()); "|"; s; "|"; d
d = "": s = "a,b"
PRINT PIECE$(s, d, 1); "|"; PIECE$(s, d, 2); "|"
s = "abcabc": f = "b": r = "Z"
PRINT SUBST$(s, f, Replacement()); "|"; f; "|"; r
f = "bc"
PRINT SUBST$(s, f, f + f); "|"; SUBST$(s, "", "x"); "|"; SUBST$(s, "abc", "")
PRINT PIECE$("a" + d + "b", d, 1); "|"; PIECE$("a,,b", ",", 3); "|"; PIECE$("a" + CHR$(1) + "b" + CHR$(1), CHR$(1), 2)
