' Quarterly sales of a chain of shops kept in records with an array field:
' each shop is filled and summed by procedures that take one element at a
' time, ranked through an index, and the price list (records without array
' fields) is sorted by swapping whole elements through a record variable.
TYPE Shop
  town AS STRING * 8
  sales(1 TO 4) AS LONG
  total AS LONG
  best AS BYTE
END TYPE
TYPE Price
  code AS STRING * 4
  amount AS DOUBLE
  stock AS INTEGER
END TYPE
DIM shops(1 TO 5) AS Shop, rank(1 TO 5) AS LONG, i AS LONG, j AS LONG, t AS LONG
DIM prices(1 TO 6) AS Price, tmp AS Price, probe AS Shop, copy AS Shop
DIM q AS LONG, line$ AS STRING, sum AS DOUBLE

SUB Fill(s AS Shop, name AS STRING, a AS LONG, b AS LONG, c AS LONG, d AS LONG)
  s.town = name
  s.sales(1) = a: s.sales(2) = b: s.sales(3) = c: s.sales(4) = d
END SUB

SUB Tally(s AS Shop)
  DIM k AS BYTE
  s.total = 0: s.best = 1
  FOR k = 1 TO 4
    s.total = s.total + s.sales(k)
    IF s.sales(k) > s.sales(s.best) THEN s.best = k
  NEXT
END SUB

FUNCTION Growth$(s AS Shop) AS STRING
  DIM k AS LONG, g AS STRING
  FOR k = 2 TO 4
    SELECT CASE s.sales(k) - s.sales(k - 1)
    CASE IS > 0: g = g + "+"
    CASE 0: g = g + "="
    CASE ELSE: g = g + "-"
    END SELECT
  NEXT
  Growth$ = g
END FUNCTION

SUB Bump(s AS Shop, quarter AS LONG, extra AS LONG)
  s.sales(quarter) = s.sales(quarter) + extra
  Tally s
END SUB

DATA "Ashby", 120, 135, 150, 150, "Brent", 90, 80, 70, 95, "Carrow", 200, 190, 210, 205
DATA "Dunmore", 60, 75, 75, 60, "Elm", 130, 145, 120, 140
FOR i = 1 TO 5
  READ line$, q, t, j, sum
  Fill shops(i), line$, q, t, j, sum
  Tally shops(i)
  rank(i) = i
NEXT
Bump shops(2), 4, 100
' rank by total, largest first; equal totals keep town order
FOR i = 2 TO 5
  t = rank(i): j = i - 1
  DO WHILE j >= 1
    IF shops(rank(j)).total >= shops(t).total THEN EXIT DO
    rank(j + 1) = rank(j): j = j - 1
  LOOP
  rank(j + 1) = t
NEXT
FOR i = 1 TO 5
  j = rank(i)
  PRINT i; ". "; shops(j).town; shops(j).total; " best Q"; shops(j).best; " "; Growth$(shops(j))
NEXT
sum = 0
FOR q = 1 TO 4
  line$ = ""
  FOR i = 1 TO 5: line$ = line$ + RIGHT$("    " + STR$(shops(i).sales(q)), 5): sum = sum + shops(i).sales(q): NEXT
  PRINT "Q"; q; line$
NEXT
PRINT "all quarters: "; sum

' a record variable copied from an element refers to that element's
' array field: Carrow's own quarters
probe = shops(3)
PRINT "copy of "; RTRIM$(probe.town); ": "; probe.total; " "; probe.sales(1); " "; probe.sales(4)
copy.town = "Fenwick": copy.sales(1) = 10: copy.sales(2) = 20: copy.sales(3) = 20: copy.sales(4) = 5
Tally copy
PRINT RTRIM$(copy.town); " "; copy.total; " best Q"; copy.best; " "; Growth$(copy); " size "; LEN(copy)

DATA "nut", 0.25, 500, "bolt", 0.4, 320, "gear", 12.5, 8, "axle", 30, 3, "cog", 4.75, 0, "pin", 0.05, 2000
FOR i = 1 TO 6: READ prices(i).code, prices(i).amount, prices(i).stock: NEXT
' bubble sort by value of the stock, dearest first, stopping when nothing moved
FOR i = 1 TO 5
  q = 0
  FOR j = 1 TO 6 - i
    IF prices(j).amount * prices(j).stock < prices(j + 1).amount * prices(j + 1).stock THEN
      tmp = prices(j): prices(j) = prices(j + 1): prices(j + 1) = tmp
      q = q + 1
    END IF
  NEXT j
  IF q = 0 THEN EXIT FOR
NEXT i
PRINT "passes "; i
FOR i = 1 TO 6
  PRINT "["; prices(i).code; "] "; FMT$("%7.2f", prices(i).amount * prices(i).stock); " of "; prices(i).stock
NEXT
PRINT "tmp holds "; tmp.code; " "; STR$(tmp.amount); " size "; LEN(tmp)
