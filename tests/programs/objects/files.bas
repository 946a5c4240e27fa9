' Writing a file through a file object and reading it back line by line.
DIM out AS File, inp AS File
DIM line$, n AS LONG, ok

out.Open "lines.txt", 65535
out.WriteLine "first"
out.WriteLine ""
out.WriteLine "third line"
out.WriteString "tail", 4
out.Close

ok = inp.Open("lines.txt", 0)
PRINT "open: "; ok
PRINT "size: "; inp.Size; " lines: "; inp.LineCount
DO WHILE NOT inp.EOF
  n = n + 1
  line$ = inp.ReadLine
  PRINT n; ": ["; line$; "] at "; inp.Position
LOOP
inp.Close

' A missing file opens as 0; a closed object reads as nothing.
ok = inp.Open("no such file", 0)
PRINT "missing: "; ok; " ["; inp.ReadLine; "]"

' Typed values and bytes, with seeking.
out.Open "values.bin", 65535
out.WriteNumber 300, 1
out.WriteNumber -2, 2
out.WriteNumber 3.5, 8
out.WriteByte 65
out.Close
ok = inp.Open("values.bin", 0)
PRINT inp.ReadNumber(1); " "; inp.ReadNumber(2); " "; inp.ReadNumber(8); " "; inp.ReadByte
inp.Seek 1, 0
PRINT "after seek: "; inp.ReadNumber(3)
inp.Close

' Arrays and record array fields in their binary form.
TYPE Sample
  id AS BYTE
  vals(2) AS INTEGER
END TYPE
DIM a(1 TO 4) AS LONG, b(1 TO 4) AS LONG, s AS Sample, t AS Sample, i AS LONG
FOR i = 1 TO 4: a(i) = i * 1000: NEXT
s.vals(0) = 7: s.vals(1) = -8: s.vals(2) = 9
out.Open "array.bin", 65535
out.WriteArray a(2), 3
out.WriteRecordField s.vals
out.Close
ok = inp.Open("array.bin", 0)
PRINT "bytes: "; inp.Size
inp.ReadArray b(1), 3
inp.ReadRecordField t.vals
inp.Close
PRINT b(1); " "; b(2); " "; b(3); " "; b(4)
PRINT t.vals(0); " "; t.vals(1); " "; t.vals(2)
