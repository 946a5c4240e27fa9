' Selections on texts and on values that are not numbers only: ranges, IS,
' empty and equal texts, CASE ELSE, nested selections, built-ins in the
' selection and the items, and a selection made again by a function that an
' item calls.
DIM i AS LONG, w AS STRING, e AS STRING

FUNCTION Sort(x AS STRING) AS STRING
  SELECT CASE x
  CASE ""
    Sort = "empty"
  CASE "b"
    Sort = "b itself"
  CASE "a" TO "b"
    Sort = "a..b"
  CASE IS < "a"
    Sort = "before a"
  CASE "b" + "a" TO "c", "zz"
    Sort = "ba..c or zz"
  CASE ELSE
    Sort = "after"
  END SELECT
END FUNCTION

FUNCTION Echo(x AS STRING) AS STRING
  PRINT "<"; x; ">";
  Echo = x
END FUNCTION

FUNCTION Inner(x AS STRING) AS STRING
  ' The same level as the caller's selection: it is chosen anew.
  SELECT CASE x
  CASE "q"
    Inner = "q"
  CASE ELSE
    Inner = "other"
  END SELECT
END FUNCTION

FOR i = 1 TO 11
  w = PIECE$(",a,aa,b,b ,ba,bz,c,c0,zz,A", ",", i)
  PRINT "["; w; "] "; Sort(w)
NEXT

' Every item is evaluated, in order, after one has matched.
FOR i = 1 TO 3
  SELECT CASE MID$("xyz", i, 1)
  CASE Echo("x"), Echo("y")
    PRINT " x or y"
  CASE Echo("a") TO Echo("y")
    PRINT " a..y"
  CASE ELSE
    PRINT " else"
  END SELECT
NEXT

' Nested selections on texts and on a built-in's number.
FOR i = 1 TO 4
  w = PIECE$("kiwi,fig,melon,zucchini", ",", i)
  SELECT CASE LEFT$(w, 1)
  CASE "f" TO "l"
    SELECT CASE LEN(w)
    CASE 3
      PRINT w; ": short early"
    CASE IS > 3
      SELECT CASE RIGHT$(w, 1)
      CASE "i"
        PRINT w; ": long early, ends in i"
      END SELECT
    END SELECT
  CASE IS >= "z"
    PRINT w; ": last"
  CASE ELSE
    PRINT w; ": "; UCASE$(w)
  END SELECT
NEXT

' A selection that an item's function makes again at the same level.
SELECT CASE "q" + e
CASE Inner("p")
  PRINT "matched the old selection"
CASE "q"
  PRINT "matched q"
CASE ELSE
  PRINT "none"
END SELECT
SELECT CASE e
CASE ""
  PRINT "empty matches empty"
END SELECT
