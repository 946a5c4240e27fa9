' A bank ledger: accounts in an array of records, transactions from DATA,
' a fee table chosen by a function with its own SELECT CASE called from a
' CASE value, balances handed back through VARIANT parameters.
TYPE Account
  owner AS STRING * 8
  balance AS LONG
  moves AS LONG
END TYPE

DIM book(1 TO 4) AS Account
DIM kind AS STRING, who AS LONG, amount AS LONG, other AS LONG
DIM refused AS LONG, fees AS LONG, i AS LONG

FUNCTION FeeKind(amount AS LONG) AS STRING
  SELECT CASE amount
  CASE IS < 100: FeeKind = "small"
  CASE 100 TO 999: FeeKind = "medium"
  CASE ELSE: FeeKind = "large"
  END SELECT
END FUNCTION

FUNCTION Fee(amount AS LONG) AS LONG
  SELECT CASE "medium"
  CASE FeeKind(amount)        ' the function selects too
    Fee = 2
  CASE "x", FeeKind(amount * 10)
    Fee = 5
  CASE ELSE
    Fee = 0
  END SELECT
END FUNCTION

' takes the money when there is enough; gives back what is left
FUNCTION Take(balance AS VARIANT, amount AS LONG) AS LONG
  IF balance < amount THEN Take = 0: EXIT FUNCTION
  balance = balance - amount
  Take = -1
END FUNCTION

SUB Charge(acc AS Account, amount AS LONG)
  DIM b AS LONG, f AS LONG
  b = acc.balance
  f = Fee(amount)
  IF Take(b, f) THEN fees = fees + f
  acc.balance = b
END SUB

FOR i = 1 TO 4
  READ book(i).owner, book(i).balance
NEXT
DATA "ada", 500, "bob", 50, "cy", 2000, "dee", 0

DO
  READ kind
  SELECT CASE kind
  CASE "end"
    EXIT DO
  CASE "in"
    READ who, amount
    book(who).balance = book(who).balance + amount
    book(who).moves = book(who).moves + 1
  CASE "out"
    READ who, amount
    IF Take(book(who).balance, amount) THEN
      book(who).moves = book(who).moves + 1
      Charge book(who), amount
    ELSE
      refused = refused + 1
    END IF
  CASE "move"
    READ who, other, amount
    IF Take(book(who).balance, amount) THEN
      book(other).balance = book(other).balance + amount
      book(who).moves = book(who).moves + 1
      book(other).moves = book(other).moves + 1
    ELSE
      refused = refused + 1
    END IF
  CASE ELSE
    PRINT "unknown transaction "; kind
  END SELECT
LOOP
DATA "in", 2, 30, "out", 1, 200, "out", 2, 100, "move", 3, 4, 750
DATA "out", 4, 50, "pay", "out", 3, 1000, "move", 1, 2, 297, "out", 2, 300, "end"

FOR i = 1 TO 4
  PRINT RTRIM$(book(i).owner); ": "; book(i).balance; " ("; book(i).moves; " moves)"
NEXT
PRINT "refused: "; refused; ", fees: "; fees
