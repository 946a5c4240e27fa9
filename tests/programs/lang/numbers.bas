' number types, narrowing and operators
DIM b AS BYTE, sh AS SHORT, w AS WORD, i AS INTEGER, l AS LONG, f AS SINGLE, d AS DOUBLE
CONST K = 6 * 7, NAME$ = "k"
b = 300: sh = 70000: w = -1: i = -2.7: l = 2 ^ 31 - 1
PRINT b; " "; sh; " "; w; " "; i; " "; l
PRINT 7 \ 2; " "; -7 MOD 2; " "; 7 MOD -2; " "; 2 ^ 10; " "; -2 ^ 2
PRINT 1 SHL 4; " "; -1 SHR 28; " "; 12 AND 10; " "; 12 OR 3; " "; 6 XOR 3; " "; NOT 0
PRINT 3 > 2 AND 2 > 1; " "; 1 + 2 * 3; " "; (1 + 2) * 3; " "; 10 - 4 - 3
PRINT K; NAME$; TRUE; FALSE
d = 1 / 4
PRINT STR$(d); " "; STR$(INT(-2.7)); " "; ROUND(2.5); " "; ABS(-3)
f = 0.1
PRINT STR$(f * 10)
PRINT &HFF; " "; &B101
