' A property write whose event runs the same statement again: each level
' keeps its own operands.
DIM Win AS Form, Bar AS ScrollBar, depth AS LONG, seen AS STRING

SUB SetTo(v AS LONG)
  depth = depth + 1
  seen = seen + " set" + STR$(v)
  Bar.Position = v + depth * 0
  depth = depth - 1
END SUB

SUB Moved(Sender AS ScrollBar)
  seen = seen + " moved" + STR$(Sender.Position)
  IF Sender.Position < 30 THEN SetTo Sender.Position + 10
END SUB

Bar.Parent = Win
Bar.OnChange = Moved
SetTo 5
PRINT seen
PRINT "final "; Bar.Position; " depth "; depth
