' SELECT CASE over numbers and strings
DIM i AS INTEGER, w AS STRING
FOR i = 0 TO 12 STEP 3
  SELECT CASE i
  CASE 0
    PRINT i; ":zero"
  CASE 1 TO 4, 7
    PRINT i; ":low"
  CASE IS >= 10
    PRINT i; ":high"
  CASE ELSE
    PRINT i; ":other"
  END SELECT
NEXT
FOR i = 1 TO 4
  w = PIECE$("apple,kiwi,melon,zucchini", ",", i)
  SELECT CASE w
  CASE "kiwi"
    PRINT w; " is green"
  CASE "a" TO "m"
    PRINT w; " is early"
  CASE IS > "t"
    SELECT CASE LEN(w)
    CASE 8
      PRINT w; " is late and long"
    END SELECT
  CASE ELSE
    PRINT w; " is in the middle"
  END SELECT
NEXT
