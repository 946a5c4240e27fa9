' Object errors are reported with their positions, all in one run.
DIM f AS Form, l AS Label, g AS Gadget
SUB Handler(x AS DOUBLE)
END SUB
f.Caption = 42
l.Parent = l
f.OnClick = Handler
PRINT f.Show
l.Nonsense = 1
