' VARIANT cells changed in place by SUBs that take them by reference, the
' elements of a VARIANT array included; totals from variable argument
' lists; and the same SUBs called through their addresses.
DIM cells(1 TO 4) AS VARIANT, v AS VARIANT, p AS LONG, q AS LONG, i AS LONG

SUB Grow(x AS VARIANT, by AS DOUBLE, tag AS STRING)
  x = x + by
  PRINT tag; "="; x
END SUB

SUB Mark(x AS VARIANT, suffix AS STRING)
  x = x + suffix
END SUB

' passes its own VARIANT parameter on
SUB Nested(x AS VARIANT)
  Grow x, 0.5, "nested"
END SUB

FUNCTION Total(...) AS DOUBLE
  DIM k AS LONG, t AS DOUBLE
  FOR k = 1 TO VARGNUMCOUNT: t = t + VARGNUM(k): NEXT
  Total = t
END FUNCTION

SUB Report(...)
  DIM k AS LONG, s AS STRING
  FOR k = 1 TO VARGSTRCOUNT: s = s + "<" + VARGSTR$(k) + ">": NEXT
  PRINT "numbers"; VARGNUMCOUNT; " texts"; VARGSTRCOUNT; " "; s
END SUB

SUB Say(a AS STRING, b AS LONG)
  PRINT a; b
END SUB

cells(1) = 10: cells(2) = "ab": cells(3) = 2.5: cells(4) = 0
v = 7
Grow v, 3, "v"
Grow cells(1), -4, "c" + "1"
Mark cells(2), "cd"
Mark cells(2), CHR$(33)
PRINT cells(2)
Nested cells(3)
Nested v
FOR i = 0 TO 2
  Grow cells(i + 2), i, "loop" + LTRIM$(STR$(i))
NEXT
PRINT cells(1); "|"; cells(2); "|"; cells(3); "|"; cells(4); "|"; v
Report "x", 1, "y", 2.5, LEFT$("zzz", 2)
Report
PRINT STR$(Total(1, 2, 3.5)); "|"; STR$(Total())
p = ADDRESSOF Report
CALLADDRESSV p, "via", 9, UCASE$("addr")
q = ADDRESSOF Say
CALLADDRESS q, "say", 41 + 1
CALLADDRESS q + 0, MID$("hello", 2, 3), LEN("four")
