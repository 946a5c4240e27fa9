' Sorting the same numbers four ways (bubble sort with an early exit,
' insertion sort, a recursive quicksort, the SORT statement) and looking
' values up by binary search.
CONST N = 12
DIM orig(1 TO N) AS LONG, a(1 TO N) AS LONG, i AS LONG, passes AS LONG

SUB Copy(src() AS LONG, dst() AS LONG)
  DIM i AS LONG
  FOR i = LBOUND(src) TO UBOUND(src): dst(i) = src(i): NEXT
END SUB

FUNCTION Show$(v() AS LONG)
  DIM i AS LONG, s AS STRING
  FOR i = LBOUND(v) TO UBOUND(v)
    s = s + STR$(v(i)) + IIF(i < UBOUND(v), " ", "")
  NEXT
  Show$ = s
END FUNCTION

' bubble sort: stops after the first pass without a swap
SUB Bubble(v() AS LONG)
  DIM i AS LONG, j AS LONG, t AS LONG, swapped AS LONG
  passes = 0
  FOR i = UBOUND(v) TO LBOUND(v) + 1 STEP -1
    passes = passes + 1
    swapped = 0
    FOR j = LBOUND(v) TO i - 1
      IF v(j) > v(j + 1) THEN t = v(j): v(j) = v(j + 1): v(j + 1) = t: swapped = 1
    NEXT
    IF swapped = 0 THEN EXIT SUB
  NEXT
END SUB

SUB Insertion(v() AS LONG)
  DIM i AS LONG, j AS LONG, key AS LONG
  FOR i = LBOUND(v) + 1 TO UBOUND(v)
    key = v(i)
    FOR j = i - 1 TO LBOUND(v) STEP -1
      IF v(j) <= key THEN EXIT FOR
      v(j + 1) = v(j)
    NEXT
    v(j + 1) = key
  NEXT
END SUB

SUB Quick(v() AS LONG, lo AS LONG, hi AS LONG)
  DIM i AS LONG, j AS LONG, pivot AS LONG, t AS LONG
  IF lo >= hi THEN EXIT SUB
  pivot = v((lo + hi) \ 2)
  i = lo: j = hi
  DO WHILE i <= j
    WHILE v(i) < pivot: i = i + 1: WEND
    WHILE v(j) > pivot: j = j - 1: WEND
    IF i <= j THEN
      t = v(i): v(i) = v(j): v(j) = t
      i = i + 1: j = j - 1
    END IF
  LOOP
  Quick v(), lo, j
  Quick v(), i, hi
END SUB

FUNCTION Find(v() AS LONG, x AS LONG) AS LONG
  DIM lo AS LONG, hi AS LONG, mid AS LONG
  lo = LBOUND(v): hi = UBOUND(v)
  Find = 0
  DO WHILE lo <= hi
    mid = (lo + hi) \ 2
    SELECT CASE v(mid)
    CASE x
      Find = mid
      EXIT DO
    CASE IS < x
      lo = mid + 1
    CASE ELSE
      hi = mid - 1
    END SELECT
  LOOP
END FUNCTION

FOR i = 1 TO N: READ orig(i): NEXT
DATA 42, 7, 19, 73, 7, -5, 100, 0, 58, 23, 91, 64

Copy orig(), a()
Bubble a()
PRINT "bubble:    "; Show$(a()); " ("; passes; " passes)"
Copy orig(), a()
Insertion a()
PRINT "insertion: "; Show$(a())
Copy orig(), a()
Quick a(), LBOUND(a), UBOUND(a)
PRINT "quick:     "; Show$(a())
Copy orig(), a()
SORT a(1) TO a(N), 1
PRINT "SORT desc: "; Show$(a())
SORT a(1) TO a(N)
PRINT "SORT asc:  "; Show$(a())
FOR i = 1 TO 4
  READ passes
  PRINT passes; " at "; Find(a(), passes)
NEXT
DATA 58, -5, 8, 100
' already sorted input: bubble sort needs one pass
Bubble a()
PRINT "again: "; passes; " pass"
