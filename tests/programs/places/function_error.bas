' Unit prices from totals and quantities: the third line has a quantity of
' zero; the function that divides fails while the caller's PRINT runs.
DIM qty(4) AS LONG, total(4) AS DOUBLE, item$(4)
DIM i AS LONG

FUNCTION UnitPrice(t AS DOUBLE, q AS LONG) AS DOUBLE
  IF q < 0 THEN
    UnitPrice = 0
  ELSE
    UnitPrice = t \ q
  END IF
END FUNCTION

FUNCTION Label$(k AS LONG)
  Label$ = LEFT$(item$(k) + "          ", 10)
END FUNCTION

item$(0) = "nails": qty(0) = 200: total(0) = 400
item$(1) = "screws": qty(1) = 50: total(1) = 150
item$(2) = "hinges": qty(2) = 0: total(2) = 30
item$(3) = "bolts": qty(3) = 10: total(3) = 25
FOR i = 0 TO 3
  PRINT Label$(i); UnitPrice(total(i), qty(i))
NEXT
PRINT "done"
