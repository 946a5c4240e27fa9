' String lists, memory streams and arrays of them; objects passed to procedures.
DIM names AS StringList, parts AS StringList, buf AS MemoryStream
DIM i AS LONG, n

SUB Show(title AS STRING, l AS StringList)
  DIM i AS LONG
  PRINT title; " ("; l.Count; "):";
  FOR i = 0 TO l.Count - 1
    PRINT " "; l.Item(i);
  NEXT
  PRINT
END SUB

names.AddItems "pear", "apple", "fig"
Show "added", names
names.InsertItem 1, "kiwi"
names.Item(0) = "plum"
Show "changed", names
PRINT "fig at "; names.IndexOf("fig"); ", lime at "; names.IndexOf("lime")
names.Sort
Show "sorted", names
names.Exchange 0, 3
names.DeleteItems 1
Show "exchanged", names
PRINT "joined: "; names.Join(0, 9, "+")

n = parts.Split("a,b,,c", ",")
PRINT "split into "; n
Show "parts", parts
parts.Clear
parts.Text = "x" + CHR$(13) + CHR$(10) + "y"
Show "text", parts

' A memory stream: lines, numbers, seeking, and a list loaded from it.
buf.WriteLine "one"
buf.WriteLine "two"
buf.WriteNumber 258, 2
PRINT "stream size "; buf.Size; " lines "; buf.LineCount
buf.Position = 0
PRINT buf.ReadLine; "/"; buf.ReadLine; "/"; buf.ReadNumber(2)
buf.Size = 8
buf.Position = 0
parts.Clear
parts.LoadFromStream buf
Show "from stream", parts

' An array of string lists, grown with its elements kept.
DIM shelf(1 TO 2) AS StringList
FOR i = 1 TO 2
  shelf(i).AddItems "item" + STR$(i)
NEXT
REDIM PRESERVE shelf(1 TO 3)
shelf(3).AddItems "new"
FOR i = 1 TO 3
  Show "shelf" + STR$(i), shelf(i)
NEXT
