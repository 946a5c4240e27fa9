' Bank accounts kept as records: deposits, withdrawals refused beyond the
' balance plus the overdraft limit, transfers, monthly interest on positive
' balances (amounts in cents, so that sums stay exact), and a statement.
TYPE Account
  owner AS STRING * 12
  balance AS LONG
  limit AS LONG
  moves AS LONG
END TYPE

DIM book(1 TO 4) AS Account, refused AS LONG, k AS LONG
DIM kind AS STRING, who AS LONG, other AS LONG, amount AS LONG

SUB Open(a AS Account, name AS STRING, start AS LONG, overdraft AS LONG)
  a.owner = name
  a.balance = start
  a.limit = overdraft
  a.moves = 0
END SUB

FUNCTION Withdraw(a AS Account, cents AS LONG) AS LONG
  IF a.balance - cents < -a.limit THEN
    Withdraw = 0
    EXIT FUNCTION
  END IF
  a.balance = a.balance - cents
  a.moves = a.moves + 1
  Withdraw = -1
END FUNCTION

SUB Deposit(a AS Account, cents AS LONG)
  a.balance = a.balance + cents
  a.moves = a.moves + 1
END SUB

' interest in tenths of a percent, rounded down to whole cents; a record
' array is not passed to a procedure, so the rates come as an array and
' the accounts are the global book
SUB AddInterest(rates() AS LONG)
  DIM i AS LONG
  FOR i = LBOUND(rates) TO UBOUND(rates)
    IF book(i).balance > 0 THEN
      book(i).balance = book(i).balance + book(i).balance * rates(i) \ 1000
    END IF
  NEXT
END SUB

FUNCTION Money$(cents AS LONG)
  DIM sign AS STRING, v AS LONG
  v = cents
  IF v < 0 THEN sign = "-": v = -v
  Money$ = sign + STR$(v \ 100) + "." + RIGHT$("0" + STR$(v MOD 100), 2)
END FUNCTION

FUNCTION Total() AS LONG
  DIM i AS LONG
  Total = 0
  FOR i = 1 TO 4
    Total = Total + book(i).balance
  NEXT
END FUNCTION

Open book(1), "Ada", 150000, 0
Open book(2), "Brook", 2500, 10000
Open book(3), "Castor", 0, 5000
Open book(4), "Dahlia", 99999, 0

DO
  READ kind
  IF kind = "end" THEN EXIT DO
  SELECT CASE kind
  CASE "dep"
    READ who, amount
    Deposit book(who), amount
  CASE "wd"
    READ who, amount
    IF NOT Withdraw(book(who), amount) THEN
      refused = refused + 1
      PRINT "refused: "; RTRIM$(book(who).owner); " "; Money$(amount)
    END IF
  CASE "tr"
    READ who, other, amount
    IF Withdraw(book(who), amount) THEN
      Deposit book(other), amount
    ELSE
      refused = refused + 1
      PRINT "refused transfer: "; RTRIM$(book(who).owner); " -> "; RTRIM$(book(other).owner)
    END IF
  END SELECT
LOOP
DATA "dep", 2, 1050, "wd", 3, 4999, "wd", 3, 2, "tr", 1, 3, 20000
DATA "wd", 2, 13551, "wd", 2, 13550, "tr", 4, 2, 100000, "dep", 4, 1
DATA "tr", 4, 2, 100000, "wd", 1, 130001, "end"

PRINT "total before interest: "; Money$(Total())
DIM rates(1 TO 4) AS LONG
FILLARRAY rates, 15, 15, 20, 15
AddInterest rates()
FOR k = 1 TO 4
  PRINT FMT$("%-12s", RTRIM$(book(k).owner)); FMT$("%12s", Money$(book(k).balance)); book(k).moves; " moves"
NEXT
PRINT "total: "; Money$(Total()); "  refused:"; refused
