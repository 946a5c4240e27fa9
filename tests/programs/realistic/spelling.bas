' Recursion over texts: numbers spelt out in words, every balanced string of
' parentheses, the choices of k letters of a word, and the edit distance of
' two words with a memo that is re-dimensioned for every pair.
DIM small(0 TO 19) AS STRING, i AS LONG, combos AS LONG, list$ AS STRING
DIM show AS LONG, memo() AS LONG

FUNCTION Tens$(t AS LONG) AS STRING
  SELECT CASE t
  CASE 2: Tens$ = "twenty"
  CASE 3: Tens$ = "thirty"
  CASE 4: Tens$ = "forty"
  CASE 5: Tens$ = "fifty"
  CASE 6: Tens$ = "sixty"
  CASE 7: Tens$ = "seventy"
  CASE 8: Tens$ = "eighty"
  CASE ELSE: Tens$ = "ninety"
  END SELECT
END FUNCTION

FUNCTION Spell$(n AS LONG) AS STRING
  SELECT CASE n
  CASE IS < 0: Spell$ = "minus " + Spell$(-n)
  CASE 0 TO 19: Spell$ = small(n)
  CASE 20 TO 99
    IF n MOD 10 = 0 THEN Spell$ = Tens$(n \ 10) ELSE Spell$ = Tens$(n \ 10) + "-" + small(n MOD 10)
  CASE 100 TO 999
    Spell$ = small(n \ 100) + " hundred" + IIF(n MOD 100 = 0, "", " and " + Spell$(n MOD 100))
  CASE IS < 1000000
    Spell$ = Spell$(n \ 1000) + " thousand" + IIF(n MOD 1000 = 0, "", IIF(n MOD 1000 < 100, " and ", " ") + Spell$(n MOD 1000))
  CASE ELSE
    Spell$ = Spell$(n \ 1000000) + " million" + IIF(n MOD 1000000 = 0, "", " " + Spell$(n MOD 1000000))
  END SELECT
END FUNCTION

SUB Parens(prefix AS STRING, opened AS LONG, closed AS LONG, n AS LONG)
  IF closed = n THEN
    combos = combos + 1
    IF show THEN list$ = list$ + prefix + " "
    EXIT SUB
  END IF
  IF opened < n THEN Parens prefix + "(", opened + 1, closed, n
  IF closed < opened THEN Parens prefix + ")", opened, closed + 1, n
END SUB

' every choice of k letters of word, from position start on, after acc
SUB Choose(word AS STRING, k AS LONG, start AS LONG, acc AS STRING)
  DIM j AS LONG
  IF LEN(acc) = k THEN list$ = list$ + acc + " ": combos = combos + 1: EXIT SUB
  FOR j = start TO LEN(word) - (k - LEN(acc)) + 1
    Choose word, k, j + 1, acc + MID$(word, j, 1)
  NEXT
END SUB

FUNCTION Least(a AS LONG, b AS LONG, c AS LONG) AS LONG
  IF a <= b AND a <= c THEN
    Least = a
  ELSEIF b <= c THEN
    Least = b
  ELSE
    Least = c
  END IF
END FUNCTION

' edits that turn the first i letters of a into the first j letters of b
FUNCTION Dist(a AS STRING, b AS STRING, i AS LONG, j AS LONG) AS LONG
  IF i = 0 THEN Dist = j: EXIT FUNCTION
  IF j = 0 THEN Dist = i: EXIT FUNCTION
  IF memo(i, j) > 0 THEN Dist = memo(i, j) - 1: EXIT FUNCTION
  IF MID$(a, i, 1) = MID$(b, j, 1) THEN
    Dist = Dist(a, b, i - 1, j - 1)
  ELSE
    Dist = 1 + Least(Dist(a, b, i - 1, j), Dist(a, b, i, j - 1), Dist(a, b, i - 1, j - 1))
  END IF
  memo(i, j) = Dist + 1
END FUNCTION

FUNCTION Distance(a AS STRING, b AS STRING) AS LONG
  REDIM memo(LEN(a), LEN(b)) AS LONG
  Distance = Dist(a, b, LEN(a), LEN(b))
END FUNCTION

DATA "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"
DATA "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen"
DATA "eighteen", "nineteen"
FOR i = 0 TO 19: READ small(i): NEXT
FOR i = 1 TO 10
  READ combos
  PRINT combos; ": "; Spell$(combos)
NEXT
DATA 0, 7, 42, 100, 115, 1001, 90210, -3050, 1000000, 2147483647

show = -1: combos = 0: list$ = ""
Parens "", 0, 0, 3
PRINT combos; " of 3: "; list$
list$ = ""
FOR i = 1 TO 7
  show = 0: combos = 0
  Parens "", 0, 0, i
  list$ = list$ + STR$(combos) + IIF(i < 7, ",", "")
NEXT
PRINT "counts: "; list$
list$ = "": combos = 0
Choose "ABCDE", 3, 1, ""
PRINT combos; " choices: "; list$
list$ = "": combos = 0
Choose "tarn", 2, 1, ""
PRINT combos; " choices: "; RTRIM$(list$); "."

PRINT Distance("kitten", "sitting"); " "; Distance("flaw", "lawn"); " "; Distance("intention", "execution")
PRINT Distance("", "abc"); " "; Distance("same", "same"); " "; Distance("abcdef", "fedcba"); " "; UBOUND(memo, 1); "x"; UBOUND(memo, 2)
