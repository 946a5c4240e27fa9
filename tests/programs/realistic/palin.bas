' Texts read backwards with MID$: reversal, palindromes that ignore case,
' blanks and punctuation, the longest palindrome inside a text, and words
' reversed in place.
DIM s AS STRING

FUNCTION Reverse$(t AS STRING)
  DIM i AS LONG, r AS STRING
  FOR i = LEN(t) TO 1 STEP -1
    r = r + MID$(t, i, 1)
  NEXT
  Reverse$ = r
END FUNCTION

FUNCTION Letters$(t AS STRING)
  DIM i AS LONG, c AS STRING, r AS STRING
  FOR i = 1 TO LEN(t)
    c = LCASE$(MID$(t, i, 1))
    IF (c >= "a" AND c <= "z") OR (c >= "0" AND c <= "9") THEN r = r + c
  NEXT
  Letters$ = r
END FUNCTION

FUNCTION IsPalindrome(t AS STRING) AS LONG
  DIM k AS STRING
  k = Letters$(t)
  IsPalindrome = LEN(k) > 0 AND k = Reverse$(k)
END FUNCTION

' the longest palindromic piece (first of the longest), grown from centres
FUNCTION Longest$(t AS STRING)
  DIM centre AS LONG, lo AS LONG, hi AS LONG, best AS STRING, odd AS LONG
  FOR centre = 1 TO LEN(t)
    FOR odd = 0 TO 1
      lo = centre: hi = centre + odd
      DO WHILE lo >= 1 AND hi <= LEN(t)
        IF MID$(t, lo, 1) <> MID$(t, hi, 1) THEN EXIT DO
        lo = lo - 1: hi = hi + 1
      LOOP
      IF hi - lo - 1 > LEN(best) THEN best = MID$(t, lo + 1, hi - lo - 1)
  NEXT odd, centre
  Longest$ = best
END FUNCTION

FUNCTION ReverseWords$(t AS STRING)
  DIM i AS LONG, w AS STRING, r AS STRING, c AS STRING
  FOR i = 1 TO LEN(t) + 1
    c = MID$(t, i, 1)
    IF c = " " OR c = "" THEN
      r = r + Reverse$(w) + c
      w = ""
    ELSE
      w = w + c
    END IF
  NEXT
  ReverseWords$ = r
END FUNCTION

DO
  READ s
  IF s = "*" THEN EXIT DO
  PRINT "["; s; "]"
  PRINT "  reversed: "; Reverse$(s)
  PRINT "  words:    "; ReverseWords$(s)
  IF IsPalindrome(s) THEN PRINT "  a palindrome" ELSE PRINT "  longest piece: "; Longest$(s)
LOOP
DATA "A man, a plan, a canal: Panama", "racecar", "hello world"
DATA "Was it a car or a cat I saw?", "abacdfgdcaba", "forgeeksskeegfor", "x", "No lemon, no melon", "ab"
DATA "*"
