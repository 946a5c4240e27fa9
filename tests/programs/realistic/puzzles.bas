' Recursion as puzzles need it: permutations in order, the towers of Hanoi,
' the first subset of numbers that adds up to a target (every level leaves
' its loop as soon as one is found), regions of a map counted by flood fill,
' mutual recursion and recursive text functions.
DIM count AS LONG, moves AS LONG, i AS LONG, j AS LONG, cells AS LONG, regions AS LONG
DIM nums(1 TO 8) AS LONG, chosen(1 TO 8) AS LONG, map(1 TO 5, 1 TO 12) AS LONG, row AS STRING
DIM sizes AS STRING, target AS LONG, n AS LONG

SUB Permute(done AS STRING, rest AS STRING)
  DIM k AS LONG
  IF rest = "" THEN
    count = count + 1
    IF count <= 7 THEN PRINT done; " ";
    EXIT SUB
  END IF
  FOR k = 1 TO LEN(rest)
    Permute done + MID$(rest, k, 1), LEFT$(rest, k - 1) + MID$(rest, k + 1)
  NEXT
END SUB

SUB Hanoi(n AS LONG, src AS STRING, spare AS STRING, dst AS STRING)
  IF n = 0 THEN EXIT SUB
  Hanoi n - 1, src, dst, spare
  moves = moves + 1
  IF moves <= 7 THEN PRINT src; dst; " ";
  Hanoi n - 1, spare, src, dst
END SUB

' how many numbers make up the rest; 0 when none do
FUNCTION Pick(from AS LONG, rest AS LONG, depth AS LONG) AS LONG
  DIM k AS LONG
  IF rest = 0 THEN Pick = depth: EXIT FUNCTION
  FOR k = from TO 8
    IF nums(k) <= rest THEN
      chosen(depth + 1) = nums(k)
      Pick = Pick(k + 1, rest - nums(k), depth + 1)
      IF Pick > 0 THEN EXIT FUNCTION
    END IF
  NEXT
  Pick = 0
END FUNCTION

SUB Flood(r AS LONG, c AS LONG)
  IF r < 1 OR r > 5 OR c < 1 OR c > 12 THEN EXIT SUB
  IF map(r, c) <> 1 THEN EXIT SUB
  map(r, c) = 2
  cells = cells + 1
  Flood r - 1, c: Flood r + 1, c: Flood r, c - 1: Flood r, c + 1
END SUB

FUNCTION IsEven(n AS LONG) AS LONG
  IF n = 0 THEN IsEven = -1 ELSE IsEven = IsOdd(n - 1)
END FUNCTION
FUNCTION IsOdd(n AS LONG) AS LONG
  IF n = 0 THEN IsOdd = 0 ELSE IsOdd = IsEven(n - 1)
END FUNCTION

FUNCTION Reverse$(s AS STRING) AS STRING
  IF LEN(s) <= 1 THEN Reverse$ = s ELSE Reverse$ = Reverse$(MID$(s, 2)) + LEFT$(s, 1)
END FUNCTION
FUNCTION Binary$(n AS LONG) AS STRING
  IF n < 2 THEN Binary$ = STR$(n) ELSE Binary$ = Binary$(n \ 2) + STR$(n MOD 2)
END FUNCTION
FUNCTION Gcd(a AS LONG, b AS LONG) AS LONG
  IF b = 0 THEN Gcd = a ELSE Gcd = Gcd(b, a MOD b)
END FUNCTION
FUNCTION Ack(m AS LONG, n AS LONG) AS LONG
  IF m = 0 THEN Ack = n + 1: EXIT FUNCTION
  IF n = 0 THEN Ack = Ack(m - 1, 1): EXIT FUNCTION
  Ack = Ack(m - 1, Ack(m, n - 1))
END FUNCTION

Permute "", "abcd"
PRINT "... "; count; " orders"
Hanoi 6, "A", "B", "C"
PRINT "... "; moves; " moves"

FILLARRAY nums, 31, 17, 12, 9, 8, 5, 3, 2
FOR target = 20 TO 60 STEP 13
  n = Pick(1, target, 0)
  row = ""
  FOR i = 1 TO n: row = row + STR$(chosen(i)) + IIF(i < n, "+", ""): NEXT
  PRINT target; ": "; IIF(n = 0, "none", row)
NEXT
PRINT "1: "; IIF(Pick(1, 1, 0) = 0, "none", "?")

FOR i = 1 TO 5
  READ row
  FOR j = 1 TO 12: map(i, j) = IIF(MID$(row, j, 1) = "#", 1, 0): NEXT
NEXT
DATA "##..#....###", "#...##...#.#", "..#..#...###", ".###.......", "#...#####..#"
FOR i = 1 TO 5
  FOR j = 1 TO 12
    IF map(i, j) = 1 THEN
      cells = 0
      Flood i, j
      regions = regions + 1
      sizes = sizes + STR$(cells) + " "
    END IF
  NEXT
NEXT
PRINT regions; " regions of sizes "; RTRIM$(sizes)

PRINT IsEven(10); IsOdd(7); IsEven(7); " "; Reverse$("stressed"); " "; Binary$(37); " "; Binary$(1024)
PRINT Gcd(1071, 462); " "; Gcd(17, 5); " "; Ack(2, 3); " "; Ack(Ack(1, 1), Gcd(12, 8))
