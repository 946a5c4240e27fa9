' A file list box over a folder the program makes; panels, scroll boxes,
' glass frames, splitters and headers set and read back.
DIM Win AS Form, Files AS FileListBox, Names AS StringList
DIM Left AS Panel, Right AS Panel, Split AS Splitter, Box AS ScrollBox, Inner AS Panel
DIM Top AS Header, Glass AS GlassFrame, Glass2 AS GlassFrame, Pick AS FontDialog, Chosen AS Font
DIM i AS LONG

SUB Show(title AS STRING)
  DIM i AS LONG
  PRINT title; " ("; Files.ItemCount; "):";
  FOR i = 0 TO Files.ItemCount - 1
    PRINT " "; Files.Item(i);
  NEXT
  PRINT
END SUB

MKDIR "folder"
MKDIR "folder/sub"
Names.AddItems "content"
Names.SaveToFile "folder/b.txt"
Names.SaveToFile "folder/A.TXT"
Names.SaveToFile "folder/c.bas"
Names.SaveToFile "folder/.hidden.txt"

Files.Parent = Win
Files.Directory = "folder"
Show "all files"
Files.Mask = "*.txt"
Show "*.txt"
Files.FileType 1
Show "with hidden"
Files.RemoveFileType 1
Files.Mask = "*.*"
Files.FileType 4
Show "with directories"
Files.RemoveFileType 6
Show "directories only"
Files.FileType 6
Files.RemoveFileType 4
Names.SaveToFile "folder/d.txt"
Show "before update"
Files.Update
Show "after update"
Files.FileName = "folder/c.bas"
PRINT "chosen: "; Files.ItemIndex; " "; Files.Item(Files.ItemIndex); ", path ends "; RIGHT$(Files.FileName, 12)
Files.FileName = "folder/*.bas"
Show "path with a mask"
PRINT "mask now "; Files.Mask; ", directory ends "; RIGHT$(Files.Directory, 7)

' A panel on each side with a splitter between them.
Left.Parent = Win
Left.Align = 3
Left.Width = 120
Left.Caption = "left"
Split.Parent = Win
Split.Align = 3
Split.MinSize = 40
Right.Parent = Win
Right.Align = 5
Right.Caption = "right"
Right.BevelOuter = 1
Right.BevelInner = 2
Right.BevelWidth = 3
PRINT "panels: "; Left.Caption; " "; Right.Caption; ", bevels "; Right.BevelOuter; Right.BevelInner; Right.BevelWidth
PRINT "splitter: align "; Split.Align; ", min size "; Split.MinSize; ", width "; Split.Width

' A scroll box larger than its window.
Box.Parent = Win
Box.VertRange = 800
Box.VertIncrement = 16
Box.VertPosition = 100
Inner.Parent = Box
Inner.Top = 700
PRINT "scroll box: range "; Box.VertRange; ", step "; Box.VertIncrement; ", position "; Box.VertPosition

Top.Parent = Win
Top.AddSections "Name", "Size", "Date"
Top.Section(1) = "Bytes"
PRINT "header: "; Top.SectionCount; " sections:";
FOR i = 0 TO Top.SectionCount - 1
  PRINT " "; Top.Section(i);
NEXT
PRINT
Top.Clear
PRINT "cleared: "; Top.SectionCount

' Glass frames exist once their parent is set.
PRINT "glass before its parent: "; Glass.Left
Glass.Left = 5
Glass.Parent = Win
Glass.Left = 15
Glass.Transparency = 40
PRINT "glass after: "; Glass.Left; ", transparency "; Glass.Transparency
Glass2.Parent = Left
Glass2.Top = 7
PRINT "second glass: "; Glass2.Top; ", first still at "; Glass.Left

' The font dialog's own font, copied into a font object.
Pick.Name = "Serif"
Pick.Size = 14
Pick.AddStyle 0, 1
Pick.Font.Underline = 1
Pick.GetFont Chosen
PRINT "font: "; Chosen.Name; " "; Chosen.Size; " bold "; Chosen.Bold; " italic "; Chosen.Italic; " underline "; Chosen.Underline
