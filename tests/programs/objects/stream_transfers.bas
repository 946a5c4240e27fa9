' Stream transfers through arrays passed to a procedure, elements of
' two-dimensional arrays, statements on a stream passed to a procedure,
' and a statement run again from inside its own operand.
DIM buf AS MemoryStream
DIM grid(1 TO 2, 1 TO 4) AS BYTE, back(1 TO 8) AS BYTE
DIM i AS LONG, j AS LONG, depth AS LONG

SUB Fill(a() AS BYTE, n AS LONG)
  buf.Position = 0
  buf.ReadArray a(1), n
END SUB

SUB Put(s AS MemoryStream, t AS STRING, n AS LONG)
  s.WriteString t, n
  s.Position = s.Position - 1
END SUB

FUNCTION Again(n AS LONG) AS LONG
  depth = depth + 1
  IF depth < 3 THEN buf.WriteString "<" + STR$(depth) + ">", Again(n + 1)
  Again = n
END FUNCTION

FOR i = 1 TO 2
  FOR j = 1 TO 4
    grid(i, j) = 64 + i * 4 + j
  NEXT
NEXT
buf.WriteArray grid(2, 1), 4
buf.WriteArray grid(1, 1), 4
Fill back(), 8
FOR i = 1 TO 8
  PRINT CHR$(back(i));
NEXT
PRINT
buf.Clear
Put buf, "xyz", 3
Put buf, "pq", 1
buf.Position = 0
PRINT buf.ReadString(buf.Size)
buf.Clear
buf.WriteString "abc", Again(1)
PRINT buf.Size; depth
buf.Position = 0
PRINT buf.ReadString(buf.Size)
buf.Position = 0
buf.ReadArray back(7), 5
