' Class averages from DATA: a class with no pupils divides by zero inside
' the SUB that prints the report, which the error report names.
DIM names$(3), totals(3) AS DOUBLE, counts(3) AS LONG
DIM i AS LONG, grp AS LONG, mark AS DOUBLE

DATA "Ash", "Birch", "Cedar", "Damson"
DATA 0, 61, 0, 75, 1, 58, 3, 90, 1, 64, 0, 80, -1, 0

SUB Report(k AS LONG)
  DIM mean AS DOUBLE
  PRINT names$(k); ": "; counts(k); " pupils, ";
  mean = totals(k) / counts(k)
  PRINT "mean "; mean
END SUB

SUB ReportAll()
  DIM k AS LONG
  FOR k = 0 TO 3
    Report k
  NEXT
END SUB

FOR i = 0 TO 3
  READ names$(i)
NEXT
DO
  READ grp, mark
  IF grp < 0 THEN EXIT DO
  totals(grp) = totals(grp) + mark
  counts(grp) = counts(grp) + 1
LOOP
ReportAll
PRINT "done"
