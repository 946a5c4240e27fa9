' Loan repayment tables: the monthly payment for a principal, a yearly rate
' and a number of months, each month's interest (rounded to cents), the
' principal repaid and the balance; the last payment takes the remainder.
SUB Schedule(principal AS DOUBLE, yearly AS DOUBLE, months AS LONG, shown AS LONG)
  DIM rate AS DOUBLE, payment AS DOUBLE, balance AS DOUBLE, interest AS DOUBLE
  DIM m AS LONG, paid AS DOUBLE, totalInterest AS DOUBLE
  rate = yearly / 1200
  IF rate = 0 THEN
    payment = principal / months
  ELSE
    payment = principal * rate / (1 - (1 + rate) ^ -months)
  END IF
  payment = INT(payment * 100 + 0.5) / 100
  ' "%%" would prepare the next argument for the "e" of "over": the sign goes in as text
  PRINT FMT$("%.2f at %.2f%s over %d months: %.2f a month", principal, yearly, "%", months, payment)
  PRINT "month    interest   principal     balance"
  balance = principal
  FOR m = 1 TO months
    interest = INT(balance * rate * 100 + 0.5) / 100
    paid = payment - interest
    IF m = months OR paid > balance THEN paid = balance
    balance = INT((balance - paid) * 100 + 0.5) / 100
    totalInterest = totalInterest + interest
    IF m <= shown OR m > months - 2 THEN
      PRINT FMT$("%5d %11.2f %11.2f %11.2f", m, interest, paid, balance)
    ELSEIF m = shown + 1 THEN
      PRINT "  ..."
    END IF
  NEXT
  PRINT FMT$("interest in all: %.2f", totalInterest)
  PRINT
END SUB

DIM p AS DOUBLE, r AS DOUBLE, n AS LONG, s AS LONG
DO
  READ p, r, n, s
  IF n = 0 THEN EXIT DO
  Schedule p, r, n, s
LOOP
DATA 10000, 6, 12, 3
DATA 250000, 4.5, 360, 2
DATA 1200, 0, 6, 6
DATA 999.99, 19.9, 24, 1
DATA 0, 0, 0, 0
