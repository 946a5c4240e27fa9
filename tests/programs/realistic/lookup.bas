' Table lookups with DATA: month lengths, Roman numerals, and a price list
' read again from a procedure through RESTORE of module-level labels.
DIM i AS LONG, total AS LONG, years(1 TO 5) AS LONG

Months:
DATA "Jan", 31, "Feb", 28, "Mar", 31, "Apr", 30, "May", 31, "Jun", 30
DATA "Jul", 31, "Aug", 31, "Sep", 30, "Oct", 31, "Nov", 30, "Dec", 31
Romans:
DATA 1000, "M", 900, "CM", 500, "D", 400, "CD", 100, "C", 90, "XC"
DATA 50, "L", 40, "XL", 10, "X", 9, "IX", 5, "V", 4, "IV", 1, "I"
Prices:
DATA "apple", 30, "pear", 45, "fig", 120, "plum", 25, ""

FUNCTION DaysIn(month AS STRING, leap AS LONG) AS LONG
  DIM name AS STRING, days AS LONG, k AS LONG
  RESTORE Months
  FOR k = 1 TO 12
    READ name, days
    IF name = month THEN
      DaysIn = days - (k = 2 AND leap <> 0)   ' a true comparison is -1
      EXIT FUNCTION
    END IF
  NEXT
  DaysIn = -1
END FUNCTION

FUNCTION Roman$(n AS LONG)
  DIM value AS LONG, sym AS STRING, k AS LONG, s AS STRING
  RESTORE Romans
  FOR k = 1 TO 13
    READ value, sym
    WHILE n >= value
      s = s + sym
      n = n - value
    WEND
    IF n = 0 THEN EXIT FOR
  NEXT
  Roman$ = s
END FUNCTION

FUNCTION Price(item AS STRING) AS LONG
  DIM name AS STRING, cents AS LONG
  RESTORE Prices
  DO
    READ name
    IF name = "" THEN Price = -1: EXIT FUNCTION
    READ cents
    IF name = item THEN EXIT DO
  LOOP
  Price = cents
END FUNCTION

FOR i = 1 TO 12
  total = total + DaysIn(MID$("JanFebMarAprMayJunJulAugSepOctNovDec", 3 * i - 2, 3), 0)
NEXT
PRINT "days in a year: "; total; ", in February of a leap year: "; DaysIn("Feb", 1)
PRINT "days in Foo: "; DaysIn("Foo", 0)
RESTORE Years
FOR i = 1 TO 5: READ years(i): NEXT
FOR i = 1 TO 5
  PRINT years(i); " = "; Roman$(years(i))
NEXT
Years:
DATA 1994, 2024, 3999, 4, 14
PRINT "fig: "; Price("fig"); ", plum: "; Price("plum"); ", kiwi: "; Price("kiwi")
total = 0
FOR i = 1 TO 3
  total = total + Price(MID$("applepear", 1 + 5 * (i - 1), 5 - (i = 2)))
NEXT
PRINT "basket: "; total
