' Invoices totalled line by line: a procedure parses each line into VARIANT
' parameters, works out the tax with a GOSUB routine of its own called from
' its loop, and gives its results back through VARIANT parameters given
' variables, array elements and record fields, called with and without CALL.
TYPE Summary
  net AS DOUBLE
  tax AS DOUBLE
  label AS STRING * 6
END TYPE
DIM items(1 TO 12) AS STRING, nItems AS LONG, totals(1 TO 3) AS DOUBLE
DIM sumry AS Summary, gross AS DOUBLE, count AS LONG, msg AS STRING, v AS VARIANT
DIM i AS LONG

' a line is "quantity x name @ price /class"
SUB ParseLine(s AS STRING, qty AS VARIANT, name AS VARIANT, price AS VARIANT, kind AS VARIANT)
  DIM x AS LONG, at AS LONG, sl AS LONG
  x = INSTR(s, " x ")
  at = INSTR(s, " @ ")
  sl = INSTR(s, " /")
  qty = VAL(LEFT$(s, x - 1))
  name = MID$(s, x + 3, at - x - 3)
  price = VAL(MID$(s, at + 3, sl - at - 3))
  kind = MID$(s, sl + 2)
END SUB

SUB Invoice(title AS STRING, first AS LONG, last AS LONG, net AS VARIANT, tax AS VARIANT, note AS VARIANT)
  DIM k AS LONG, q AS VARIANT, nm AS VARIANT, pr AS VARIANT, cl AS VARIANT
  DIM amount AS DOUBLE, rate AS DOUBLE
  net = 0: tax = 0: note = ""
  PRINT "== "; title
  FOR k = first TO last
    ParseLine items(k), q, nm, pr, cl
    IF q <= 0 THEN
      note = note + "skipped " + nm + "; "
    ELSE
      amount = q * pr
      GOSUB Rate
      net = net + amount: tax = tax + amount * rate
      PRINT "  "; LEFT$(nm + SPACE$(8), 8); FMT$("%3d x %7.2f = %8.2f tax %4.1f", q, pr, amount, rate * 100)
    END IF
  NEXT
  EXIT SUB
Rate:
  SELECT CASE cl
  CASE "food": rate = 0.05
  CASE "book", "paper": rate = 0
  CASE "tool"
    IF amount > 100 THEN rate = 0.15 ELSE rate = 0.2
  CASE ELSE
    rate = 0.2: note = note + "class " + cl + "? "
  END SELECT
  RETURN
END SUB

FUNCTION NextItem(at AS VARIANT) AS LONG
  at = at + 1
  NextItem = at <= nItems
END FUNCTION

DATA "3 x apples @ 0.5 /food", "1 x hammer @ 24.99 /tool", "2 x atlas @ 35 /book"
DATA "0 x nails @ 0.02 /tool", "12 x eggs @ 0.25 /food", "1 x drill @ 129 /tool"
DATA "5 x pads @ 1.2 /paper", "2 x lamp @ 18.5 /light", ""
DO
  READ msg
  IF msg = "" THEN EXIT DO
  nItems = nItems + 1: items(nItems) = msg
LOOP

Invoice "March", 1, 4, totals(1), sumry.tax, msg
PRINT "net "; FMT$("%.2f", totals(1)); " tax "; FMT$("%.2f", sumry.tax); " note: "; msg
CALL Invoice("April", 5, 8, gross, v, sumry.label)
PRINT "net "; FMT$("%.2f", gross); " tax "; FMT$("%.2f", v); " label ["; sumry.label; "]"
sumry.net = totals(1) + gross
Invoice "All " + STR$(nItems) + " lines", 1, nItems, totals(2), totals(3), v
PRINT "net "; FMT$("%.2f", totals(2)); " tax "; FMT$("%.2f", totals(3)); " note: "; v
IF ABS(totals(2) - sumry.net) < 0.000001 THEN PRINT "parts add up" ELSE PRINT "parts differ"

i = 0
DO WHILE NextItem(i)
  IF INSTR(items(i), "/food") THEN count = count + 1
LOOP
PRINT "food lines "; count; ", stopped at "; i
