' Texts encoded and decoded letter by letter: a shift cipher, a keyword
' cipher, run-length coding and base64, each result built up in a loop and
' checked by decoding it again inside the arguments of the next call.
CONST B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
DIM msgs(1 TO 4) AS STRING, i AS LONG, e AS STRING

FUNCTION Shift$(s AS STRING, k AS LONG) AS STRING
  DIM j AS LONG, c AS LONG, r AS STRING
  FOR j = 1 TO LEN(s)
    c = ASC(MID$(s, j, 1))
    SELECT CASE c
    CASE 65 TO 90: c = 65 + (c - 65 + k + 26 * 10) MOD 26
    CASE 97 TO 122: c = 97 + (c - 97 + k + 26 * 10) MOD 26
    END SELECT
    r = r + CHR$(c)
  NEXT
  Shift$ = r
END FUNCTION

FUNCTION Keyed$(s AS STRING, key AS STRING, dir AS LONG) AS STRING
  DIM j AS LONG, at AS LONG, r AS STRING, c AS STRING
  FOR j = 1 TO LEN(s)
    c = MID$(s, j, 1)
    IF UCASE$(c) >= "A" AND UCASE$(c) <= "Z" THEN
      r = r + Shift$(c, dir * (ASC(MID$(key, at MOD LEN(key) + 1, 1)) - 65))
      at = at + 1
    ELSE
      r = r + c
    END IF
  NEXT
  Keyed$ = r
END FUNCTION

FUNCTION RunLength$(s AS STRING) AS STRING
  DIM j AS LONG, n AS LONG, r AS STRING
  j = 1
  DO WHILE j <= LEN(s)
    n = 1
    DO WHILE MID$(s, j + n, 1) = MID$(s, j, 1)
      n = n + 1
    LOOP
    IF n > 1 THEN r = r + STR$(n)
    r = r + MID$(s, j, 1)
    j = j + n
  LOOP
  RunLength$ = r
END FUNCTION

FUNCTION Expand$(s AS STRING) AS STRING
  DIM j AS LONG, n AS LONG, r AS STRING, c AS STRING
  FOR j = 1 TO LEN(s)
    c = MID$(s, j, 1)
    IF c >= "0" AND c <= "9" THEN
      n = n * 10 + VAL(c)
    ELSE
      IF n = 0 THEN n = 1
      r = r + c
      DO WHILE n > 1: r = r + c: n = n - 1: LOOP
      n = 0
    END IF
  NEXT
  Expand$ = r
END FUNCTION

FUNCTION ToB64$(s AS STRING) AS STRING
  DIM j AS LONG, v AS LONG, k AS LONG, r AS STRING, chunk AS LONG
  FOR j = 1 TO LEN(s) STEP 3
    chunk = LEN(MID$(s, j, 3))
    v = 0
    FOR k = 0 TO 2
      v = v * 256
      IF k < chunk THEN v = v + ASC(MID$(s, j + k, 1))
    NEXT
    FOR k = 3 TO 0 STEP -1
      IF 3 - k <= chunk THEN r = r + MID$(B64, ((v \ (64 ^ k)) AND 63) + 1, 1) ELSE r = r + "="
    NEXT
  NEXT
  ToB64$ = r
END FUNCTION

FUNCTION FromB64$(s AS STRING) AS STRING
  DIM j AS LONG, v AS LONG, k AS LONG, r AS STRING, c AS STRING, got AS LONG
  FOR j = 1 TO LEN(s) STEP 4
    v = 0: got = 0
    FOR k = 0 TO 3
      c = MID$(s, j + k, 1)
      v = v * 64
      IF c <> "=" THEN v = v + INSTR(B64, c) - 1: got = got + 1
    NEXT
    FOR k = 2 TO 4 - got STEP -1
      r = r + CHR$((v \ (256 ^ k)) AND 255)
    NEXT
  NEXT
  FromB64$ = r
END FUNCTION

msgs(1) = "Attack at Dawn!"
msgs(2) = "The quick brown fox, 1 2 3."
msgs(3) = "aaabccddddde"
msgs(4) = "Zz"
FOR i = 1 TO 4
  e = Shift$(msgs(i), 3)
  PRINT e; " | "; Shift$(e, -3) = msgs(i); " | "; Shift$(msgs(i), -29)
  e = Keyed$(msgs(i), "LEMON", 1)
  PRINT e; " | "; Keyed$(e, "LEMON", -1)
  PRINT RunLength$(msgs(i)); " | "; Expand$(RunLength$(msgs(i))) = msgs(i)
  PRINT ToB64$(msgs(i)); " | "; FromB64$(ToB64$(msgs(i)))
NEXT
PRINT ToB64$(""); "|"; ToB64$("M"); "|"; ToB64$("Ma"); "|"; ToB64$("Man"); "|"; FromB64$("TWFu"); "|"; FromB64$("TQ==")
PRINT RunLength$("wwwwwwwwwwwwbbb"); " "; Expand$("12w3b") = "wwwwwwwwwwwwbbb"
