' A phone list of records: insertion sort by name, then by number of calls
' (descending, names breaking ties), and binary search by name, with the
' number of comparisons each search took.
TYPE Entry
  name AS STRING * 10
  phone AS STRING * 8
  calls AS LONG
END TYPE
DIM list(1 TO 12) AS Entry, n AS LONG, k AS LONG, probes AS LONG, who AS STRING

FUNCTION Key$(i AS LONG)
  Key$ = UCASE$(RTRIM$(list(i).name))
END FUNCTION

' -1 when entry a goes before entry b; mode 1 by name, 2 by calls
FUNCTION Before(a AS Entry, b AS Entry, mode AS LONG) AS LONG
  IF mode = 2 AND a.calls <> b.calls THEN
    Before = a.calls > b.calls
  ELSE
    Before = UCASE$(RTRIM$(a.name)) < UCASE$(RTRIM$(b.name))
  END IF
END FUNCTION

SUB SortBy(mode AS LONG)
  DIM i AS LONG, j AS LONG, hold AS Entry
  FOR i = 2 TO n
    hold = list(i)
    j = i - 1
    DO WHILE j >= 1
      IF NOT Before(hold, list(j), mode) THEN EXIT DO
      list(j + 1) = list(j)
      j = j - 1
    LOOP
    list(j + 1) = hold
  NEXT
END SUB

' the place of the name, or 0; probes counts the comparisons
FUNCTION Find(name AS STRING) AS LONG
  DIM lo AS LONG, hi AS LONG, mid AS LONG, want AS STRING
  want = UCASE$(name)
  lo = 1: hi = n: probes = 0
  Find = 0
  WHILE lo <= hi
    mid = (lo + hi) \ 2
    probes = probes + 1
    IF Key$(mid) = want THEN Find = mid: EXIT FUNCTION
    IF Key$(mid) < want THEN lo = mid + 1 ELSE hi = mid - 1
  WEND
END FUNCTION

SUB Show(title AS STRING)
  DIM i AS LONG
  PRINT title
  FOR i = 1 TO n
    PRINT "  "; list(i).name; list(i).phone; FMT$("%4d", list(i).calls)
  NEXT
END SUB

DO
  READ who
  IF who = "" THEN EXIT DO
  n = n + 1
  list(n).name = who
  READ list(n).phone, list(n).calls
LOOP
DATA "Olsen", "555-0142", 12, "abbot", "555-0199", 3, "Marsh", "555-0101", 12
DATA "Kwan", "555-0177", 40, "Baird", "555-0123", 3, "Zeller", "555-0150", 7
DATA "Ibarra", "555-0111", 40, "Chen", "555-0188", 0, "Duval", "555-0166", 12, ""

SortBy 1
Show "by name:"
FOR k = 1 TO 6
  READ who
  PRINT who; ": ";
  IF Find(who) THEN PRINT RTRIM$(list(Find(who)).phone); ELSE PRINT "not listed";
  PRINT " ("; STR$(probes); " probes)"
NEXT
DATA "Chen", "zeller", "ABBOT", "Nobody", "Marsh", "Aaron"
SortBy 2
Show "by calls:"
