' List boxes, combo boxes and tab controls driven by the program: sorted
' insertion, deletion by a list of indexes, selection, items as text, and
' a list that fills a combo box.
DIM Win AS Form, Fruit AS ListBox, Pick AS ComboBox, Tabs AS TabControl
DIM i AS LONG, changes AS LONG

SUB Show(title AS STRING, l AS ListBox)
  DIM i AS LONG
  PRINT title; " ("; l.ItemCount; "):";
  FOR i = 0 TO l.ItemCount - 1
    PRINT " "; l.Item(i);
  NEXT
  PRINT
END SUB

SUB PickChanged(Sender AS ComboBox)
  changes = changes + 1
END SUB

Fruit.Parent = Win
Fruit.Sorted = 1
Fruit.AddItems "pear", "apple", "Banana", "cherry"
Show "sorted", Fruit
Fruit.InsertItem 0, "zucchini"
Show "inserted at 0", Fruit

' Indexes name the items as they stood before the statement.
Fruit.Sorted = 0
Fruit.Clear
Fruit.AddItems "a", "b", "c"
Fruit.DeleteItems 0, 1
Show "deleted 0, 1 of a b c", Fruit
Fruit.Clear
Fruit.AddItems "a", "b", "c"
Fruit.DeleteItems 1, 7
Show "deleted 1, 7 of a b c", Fruit
Fruit.Clear
Fruit.AddItems "a", "b", "c", "d", "e", "f"
Fruit.DeleteItems 2, 5, 0
Show "deleted 2, 5, 0 of a..f", Fruit

' Selection: one item, then several.
PRINT "index at start: "; Fruit.ItemIndex; ", selection count: "; Fruit.SelCount
Fruit.ItemIndex = 2
PRINT "index: "; Fruit.ItemIndex; ", item 2 selected: "; Fruit.Selected(2)
Fruit.ItemIndex = 9
PRINT "index beyond the items: "; Fruit.ItemIndex
Fruit.MultiSelect = 1
Fruit.Selected(0) = 1
Fruit.Selected(2) = 1
PRINT "multiple: "; Fruit.SelCount; " selected, item 1 selected: "; Fruit.Selected(1)
Fruit.Item(1) = "B"
PRINT "as text: "; Fruit.Text;
Fruit.Text = "x" + CHR$(10) + "y" + CHR$(13) + CHR$(10) + "z"
Show "from text", Fruit
Fruit.SaveToFile "fruit.txt"
Fruit.Clear
Fruit.LoadFromFile "fruit.txt"
Show "loaded", Fruit
Fruit.Font.Bold = 1
PRINT "bold font: "; Fruit.Font.Bold; ", wider text: "; Fruit.TextWidth("www") > Fruit.TextWidth("i")

' The list fills a combo box; changes by the program raise no OnChange.
Pick.Parent = Win
Pick.OnChange = PickChanged
FOR i = 0 TO Fruit.ItemCount - 1
  Pick.AddItems Fruit.Item(i)
NEXT
PRINT "combo items: "; Pick.ItemCount; ", style "; Pick.Style
Pick.Text = "free text"
PRINT "drop-down text: "; Pick.Text; ", index "; Pick.ItemIndex
Pick.Style = 2
Pick.Text = "y"
PRINT "list style: "; Pick.Text; " at "; Pick.ItemIndex
Pick.Text = "not there"
PRINT "unknown text: '"; Pick.Text; "' at "; Pick.ItemIndex
Pick.ItemIndex = 2
PRINT "index 2: "; Pick.Text
Pick.Style = 1
Pick.Text = "typed"
PRINT "simple style: "; Pick.Text; ", items "; Pick.ItemCount
Pick.DeleteItems 0, 2
PRINT "after deleting 0, 2: "; Pick.ItemCount; " item: "; Pick.Item(0)
Pick.InsertItem 0, "first"
PRINT "inserted: "; Pick.Item(0); " "; Pick.Item(1)
PRINT "changes raised: "; changes

' Tabs added, inserted, renamed and deleted.
Tabs.Parent = Win
Tabs.AddTabs "One", "Two", "Three", "Four"
Tabs.InsertTab 1, "One and a half"
Tabs.Tab(0) = "First"
Tabs.DeleteTabs 2, 3
PRINT "tabs:";
FOR i = 0 TO 2
  PRINT " "; Tabs.Tab(i);
NEXT
PRINT
Tabs.TabIndex = 2
PRINT "tab index: "; Tabs.TabIndex
