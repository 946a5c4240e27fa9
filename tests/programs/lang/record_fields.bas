' Record fields of every type, in record variables and record-array
' elements: stored with narrowing, read back in expressions, located by
' variables of every numeric type (global and local) and by expressions,
' copied between elements and variables; last, a field store to an element
' outside the array.
TYPE Cell
  b AS BYTE
  s AS SHORT
  n AS INTEGER
  w AS WORD
  l AS LONG
  f AS SINGLE
  d AS DOUBLE
  t AS STRING * 4
  v(1 TO 2) AS LONG
  m(1 TO 2, 0 TO 2) AS SHORT
  nm(0 TO 1) AS STRING * 3
END TYPE
DIM one AS Cell, two AS Cell, grid(0 TO 3) AS Cell
DIM ib AS BYTE, isx AS SHORT, ii AS INTEGER, iw AS WORD, il AS LONG, isg AS SINGLE, idb AS DOUBLE
DIM k AS LONG, total AS DOUBLE

SUB Fill(x AS DOUBLE)
  DIM j AS LONG
  FOR j = 0 TO 3
    grid(j).b = x + j * 100
    grid(j).s = 40000 + j
    grid(j).n = -x * j
    grid(j).w = -j - 1
    grid(j).l = 2147483647 - j
    grid(j).f = x / 3 + j
    grid(j).d = x * j + 0.25
    grid(j).t = "t" + STR$(j) + "xyz"
    grid(j).v(2) = j * 11
  NEXT
END SUB

SUB Show(j AS LONG)
  PRINT j; ":"; grid(j).b; " "; grid(j).s; " "; grid(j).n; " "; grid(j).w; " "; grid(j).l; " "; grid(j).f; " "; grid(j).d; " ["; grid(j).t; "] "; grid(j).v(2)
END SUB

' Fields stored and read through a record parameter.
SUB Bump(x AS Cell, by AS LONG)
  x.l = x.l + by
  x.d = x.d * 2 + x.b - x.w MOD 5
  x.v(1) = x.v(1) + x.m(1, 1) + by
  x.t = "p" + STR$(by)
  PRINT "bumped"; x.l; " "; x.d; " "; x.v(1); " ["; x.t; "]"
END SUB

Fill 7.5
FOR k = 0 TO 3
  Show k
NEXT

' The same element through variables of every type.
ib = 2: isx = 2: ii = 2: iw = 2: il = 2: isg = 2: idb = 2
PRINT grid(ib).d + grid(isx).d + grid(ii).d + grid(iw).d + grid(il).d + grid(isg).d + grid(idb).d
' A subscript with a fraction: truncated where a field is stored, rounded
' where it is read.
idb = 1.5
grid(idb).l = 12345
PRINT grid(1).l; " "; grid(2).l; " "; grid(idb).l
idb = 2.5
PRINT grid(idb).l; " "; grid(idb - 1).l; " "; grid(idb + 0.75).b
' Reads in sums, products and comparisons.
total = 0
FOR k = 0 TO 3
  total = total + grid(k).b * grid(k).w - grid(k).s MOD 7 + grid(3 - k).n
  IF grid(k).f > grid(k).d THEN PRINT "f>d at"; k
NEXT
PRINT total

' Array fields: numeric in one and two dimensions, and fixed-length text.
one.v(1) = 5
one.m(2, 1) = 70000
grid(1).m(1, 2) = -3
grid(3).m(2, 0) = 8
grid(2).nm(1) = "abcdef"
FOR k = 0 TO 3
  grid(k).m(1, 1) = grid(k).v(2) + one.v(1) * k
NEXT
PRINT one.v(1); " "; one.m(2, 1); " "; grid(1).m(1, 2); " "; grid(3).m(2, 0); " ["; grid(2).nm(1); "]"
PRINT grid(0).m(1, 1) + grid(1).m(1, 1) * 2 + grid(3).m(1, 1) - grid(idb).m(1, 1); " "; grid(1).m(1, 2) * one.v(1)
' Record variables.
one.b = 255 + 2
one.l = -7
one.d = 1 / 8
one.t = "ab"
PRINT one.b; " "; one.l; " "; one.d; " ["; one.t; "] "; one.b * one.l + one.d
' Copies: element to element, element to variable, variable to element.
grid(0) = grid(3)
PRINT grid(0).l; " ["; grid(0).t; "] "; grid(0).v(2)
grid(0).v(2) = 99
PRINT grid(3).v(2); " "; grid(0).v(2)
two = grid(1)
PRINT two.d; " ["; two.t; "]"
grid(2) = one
PRINT grid(2).b; " "; grid(2).l; " "; grid(2).d; " ["; grid(2).t; "]"
Bump grid(1), 10
Bump one, 3
PRINT grid(1).l; " "; grid(1).d; " "; grid(1).v(1); " "; one.l; " "; one.v(1)
' Outside the array: the store fails with its subscript.
k = 4
grid(k).d = 1
PRINT "not reached"
