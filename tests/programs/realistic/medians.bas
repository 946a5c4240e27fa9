' Groups of measurements read from DATA after RESTORE to each group's label:
' the array is re-dimensioned to the size of the group, sorted, and its
' median, quartiles and trimmed mean are worked out; a running tally is
' declared afresh inside the loop, and the largest values of all groups are
' kept in a second array sorted in descending order.
DIM v() AS DOUBLE, n AS LONG, g AS LONG, i AS LONG, tops(1 TO 9) AS DOUBLE
DIM names(1 TO 3) AS STRING, w(1 TO 5) AS LONG, nt AS LONG

FUNCTION Median(lo AS LONG, hi AS LONG) AS DOUBLE
  DIM m AS LONG
  m = (lo + hi) \ 2
  IF (hi - lo) MOD 2 = 0 THEN Median = v(m) ELSE Median = (v(m) + v(m + 1)) / 2
END FUNCTION

FUNCTION Trimmed(cut AS LONG) AS DOUBLE
  DIM j AS LONG, s AS DOUBLE
  IF n <= 2 * cut THEN Trimmed = 0: EXIT FUNCTION
  FOR j = 1 + cut TO n - cut: s = s + v(j): NEXT
  Trimmed = s / (n - 2 * cut)
END FUNCTION

SUB ReadGroup(which AS LONG)
  SELECT CASE which
  CASE 1: RESTORE Heights
  CASE 2: RESTORE Times
  CASE ELSE: RESTORE Scores
  END SELECT
  READ names(which), n
  REDIM v(1 TO n)
  FOR i = 1 TO n: READ v(i): NEXT
END SUB

FILLARRAY w, 1, 2, 4, 2, 1
FILLARRAY names, "?", "?", "?"
FOR g = 1 TO 3
  DIM small AS LONG, big AS LONG
  ReadGroup g
  SORT v(1) TO v(n)
  FOR i = 1 TO n
    IF v(i) < Median(1, n) THEN small = small + 1
    IF v(i) > Median(1, n) THEN big = big + 1
  NEXT
  PRINT names(g); ": "; n; " values, from "; STR$(v(1)); " to "; STR$(v(n))
  PRINT "  median "; STR$(Median(1, n)); ", quartiles "; STR$(Median(1, n \ 2)); " "; STR$(Median(n - n \ 2 + 1, n))
  PRINT "  below "; small; ", above "; big; ", trimmed mean "; STR$(Trimmed(1)); " "; STR$(Trimmed(n))
  FOR i = n TO IIF(n > 3, n - 2, 1) STEP -1
    nt = nt + 1: tops(nt) = v(i)
  NEXT
NEXT
SORT tops(1) TO tops(nt), 1
PRINT "largest:";
FOR i = 1 TO nt: PRINT " "; STR$(tops(i));: NEXT
PRINT
SORT tops(2) TO tops(4)
PRINT "re-sorted 2 to 4: "; STR$(tops(2)); " "; STR$(tops(3)); " "; STR$(tops(4)); "; weights "; w(1) + w(2) + w(3) + w(4) + w(5)
END

Heights:
DATA "heights", 7, 172.5, 165, 180, 158.5, 191, 176, 169
Times:
DATA "times", 6, 12.4, 11.9, 13.1, 12, 15.7, 11.9
Scores:
DATA "scores", 3, 70, 40, 55
