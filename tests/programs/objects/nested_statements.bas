' Object statements whose operands run other object statements: each
' statement keeps its own operands, and the next one starts from none.
DIM buf AS MemoryStream, notes AS StringList, shelf(1 TO 2) AS StringList

FUNCTION Noted$(t AS STRING)
  ' A value list inside a statement's first operand.
  notes.AddItems "note " + t, "then " + t + t
  Noted$ = t + "-" + t
END FUNCTION

FUNCTION Slot(k AS LONG) AS LONG
  ' A subscript that runs a statement on the same array's elements.
  shelf(k).AddItems "by subscript" + STR$(k)
  Slot = 3 - k
END FUNCTION

SUB Show(title AS STRING, l AS StringList)
  DIM i AS LONG
  PRINT title; " ("; l.Count; "):";
  FOR i = 0 TO l.Count - 1
    PRINT " "; l.Item(i);
  NEXT
  PRINT
END SUB

buf.WriteString Noted$("ab"), LEN(Noted$("cd"))
buf.Position = 0
PRINT buf.ReadString(5)
Show "notes", notes

' Three items, then one: nothing of the longer list is left over.
notes.Clear
notes.AddItems "x", "y", "z"
notes.AddItems Noted$("q")
Show "notes", notes

shelf(Slot(1)).AddItems "outer", Noted$("s")
Show "shelf 1", shelf(1)
Show "shelf 2", shelf(2)
Show "notes", notes
