' A sales report: the program writes a small CSV file, reads it back line
' by line, skips comments, blank and malformed lines (saying which and why),
' totals the amounts per region and prints the regions by total, largest
' first, with a bar of stars per region.
DIM f AS File, line$ AS STRING, n AS LONG, bad AS LONG, i AS LONG, j AS LONG
DIM region(1 TO 10) AS STRING, total(1 TO 10) AS DOUBLE, sold(1 TO 10) AS LONG, used AS LONG
DIM fields(1 TO 4) AS STRING, count AS LONG, grand AS DOUBLE

' splits s at commas into fields(); gives the number of fields (at most 4)
FUNCTION Split(s AS STRING) AS LONG
  DIM at AS LONG, comma AS LONG, k AS LONG
  at = 1
  DO
    k = k + 1
    IF k > 4 THEN Split = k: EXIT FUNCTION
    comma = INSTR(at, s, ",")
    IF comma = 0 THEN fields(k) = LTRIM$(RTRIM$(MID$(s, at))): EXIT DO
    fields(k) = LTRIM$(RTRIM$(MID$(s, at, comma - at)))
    at = comma + 1
  LOOP
  Split = k
END FUNCTION

FUNCTION IsNumber(s AS STRING) AS LONG
  DIM k AS LONG, dots AS LONG, c AS STRING
  IsNumber = 0
  IF s = "" THEN EXIT FUNCTION
  FOR k = 1 TO LEN(s)
    c = MID$(s, k, 1)
    IF c = "." THEN
      dots = dots + 1
      IF dots > 1 THEN EXIT FUNCTION
    ELSEIF c < "0" OR c > "9" THEN
      EXIT FUNCTION
    END IF
  NEXT
  IsNumber = -1
END FUNCTION

FUNCTION Slot(name AS STRING) AS LONG
  DIM k AS LONG
  FOR k = 1 TO used
    IF UCASE$(region(k)) = UCASE$(name) THEN Slot = k: EXIT FUNCTION
  NEXT
  used = used + 1
  region(used) = name
  Slot = used
END FUNCTION

f.Open "sales.csv", 65535
f.WriteLine "# region, item, quantity, price"
f.WriteLine "North, bolts, 120, 0.25"
f.WriteLine "South, nuts, 300, 0.10"
f.WriteLine ""
f.WriteLine "East, gears, 4, 12.50"
f.WriteLine "north, springs, 40, 0.75"
f.WriteLine "West, bolts, many, 0.25"
f.WriteLine "South, gears, 2, 12.50"
f.WriteLine "East"
f.WriteLine "West, washers, 1000, 0.02, extra"
f.WriteLine "  West , nuts , 50 , 0.10  "
f.Close

IF f.Open("sales.csv", 0) = 0 THEN PRINT "cannot read sales.csv": END
DO WHILE NOT f.EOF
  line$ = f.ReadLine
  n = n + 1
  IF line$ = "" OR LEFT$(line$, 1) = "#" THEN GOTO NextLine
  count = Split(line$)
  IF count <> 4 THEN
    PRINT FMT$("line %d: %d fields, 4 expected", n, count)
    bad = bad + 1
  ELSEIF NOT IsNumber(fields(3)) OR NOT IsNumber(fields(4)) THEN
    PRINT FMT$("line %d: '%s' or '%s' is not a number", n, fields(3), fields(4))
    bad = bad + 1
  ELSE
    i = Slot(fields(1))
    total(i) = total(i) + VAL(fields(3)) * VAL(fields(4))
    sold(i) = sold(i) + VAL(fields(3))
  END IF
NextLine:
LOOP
f.Close

' largest total first; equal totals keep their order
FOR i = 1 TO used - 1
  FOR j = 1 TO used - i
    IF total(j) < total(j + 1) THEN
      SWAP total(j), total(j + 1)
      SWAP region(j), region(j + 1)
      SWAP sold(j), sold(j + 1)
    END IF
  NEXT
NEXT

PRINT FMT$("%-8s %6s %9s", "region", "items", "total")
FOR i = 1 TO used
  PRINT FMT$("%-8s %6d %9.2f ", region(i), sold(i), total(i)); STRING$(INT(total(i) / 5), "*")
  grand = grand + total(i)
NEXT
PRINT FMT$("%d lines, %d refused, grand total %.2f", n, bad, grand)
DELETEFILE "sales.csv"
PRINT "file left behind: "; FILEEXISTS("sales.csv")
