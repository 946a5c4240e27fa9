' Stock list kept in a text file: write it, read it back line by line,
' check and total each line, write a report file and print it.
DIM f AS File, report AS File
DIM line$ AS STRING, n AS LONG, bad AS LONG, total AS DOUBLE, i AS LONG
DIM name AS STRING, qty AS LONG, price AS DOUBLE

' the field number k (from 1) of a line split at ";"
FUNCTION Field$(text AS STRING, k AS LONG)
  DIM i AS LONG, start AS LONG, stop AS LONG
  start = 1
  FOR i = 1 TO k - 1
    start = INSTR(start, text, ";")
    IF start = 0 THEN Field$ = "": EXIT FUNCTION
    start = start + 1
  NEXT
  stop = INSTR(start, text, ";")
  IF stop = 0 THEN stop = LEN(text) + 1
  Field$ = MID$(text, start, stop - start)
END FUNCTION

FUNCTION Valid(text AS STRING) AS LONG
  DIM k AS LONG, c AS STRING
  Valid = 0
  IF COUNTOF(text, ";") <> 2 THEN EXIT FUNCTION
  FOR k = 1 TO LEN(Field$(text, 2))
    c = MID$(Field$(text, 2), k, 1)
    IF c < "0" OR c > "9" THEN EXIT FUNCTION
  NEXT
  Valid = -1
END FUNCTION

f.Open "stock.txt", 65535
RESTORE Stock
DO
  READ line$
  IF line$ = "" THEN EXIT DO
  f.WriteLine line$
LOOP
f.Close
Stock:
DATA "nails;500;0.02", "hammer;3;12.5", "broken line", "saw;x2;20", "glue;10;3.75"
DATA "END", "ignored;1;1", ""

IF f.Open("stock.txt", 0) = 0 THEN PRINT "cannot open the stock list": END
report.Open "report.txt", 65535
DO WHILE NOT f.EOF
  line$ = f.ReadLine
  n = n + 1
  IF line$ = "END" THEN EXIT DO
  IF NOT Valid(line$) THEN
    bad = bad + 1
    report.WriteLine FMT$("line %d skipped: %s", n, line$)
    GOTO NextLine
  END IF
  name = Field$(line$, 1)
  qty = VAL(Field$(line$, 2))
  price = VAL(Field$(line$, 3))
  total = total + qty * price
  report.WriteLine FMT$("%-8s %5d x %7.2f = %8.2f", name, qty, price, qty * price)
NextLine:
LOOP
report.WriteLine FMT$("total %.2f, %d bad lines", total, bad)
report.Close
f.Close

IF report.Open("report.txt", 0) THEN
  FOR i = 1 TO report.LineCount
    PRINT report.ReadLine
  NEXT
  report.Close
END IF
DELETEFILE "stock.txt"
DELETEFILE "report.txt"
PRINT FILEEXISTS("report.txt")
