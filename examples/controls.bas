' A gallery of controls on one form: a list that fills a combo box, tabs
' that switch between three pages, a timer driving a gauge, a splitter
' between two panels, scroll and track bars, owner-drawn list items, a file
' list with a header above it, a scroll box, a glass frame and a font dialog.
DIM F AS Form, Side AS Panel, Main AS Panel, Split AS Splitter
DIM Fruit AS ListBox, Fill AS FlatButton, Choice AS ComboBox, Status AS Label
DIM Tabs AS TabControl, Pages(0 TO 2) AS Panel
DIM Clock AS Timer, Meter AS Gauge, Speed AS TrackBar, Level AS ScrollBar, Go AS OvalButton
DIM Cols AS Header, Files AS FileListBox, Box AS ScrollBox, Notes(1 TO 6) AS Label
DIM Glass AS GlassFrame, Pick AS FontDialog, FontButton AS FlatButton, Sample AS Label
DIM colours(0 TO 5), i AS LONG, running AS LONG

SUB FillChoices(Sender AS FlatButton)
  DIM i AS LONG
  Choice.Clear
  FOR i = 0 TO Fruit.ItemCount - 1
    IF Fruit.Selected(i) THEN Choice.AddItems Fruit.Item(i)
  NEXT
  Status.Caption = STR$(Choice.ItemCount) + " chosen fruits in the combo box"
END SUB

SUB ChoiceChanged(Sender AS ComboBox)
  Status.Caption = "Combo box: " + Sender.Text
END SUB

' Each fruit in its own colour, drawn by the program.
SUB DrawFruit(i, state, R AS Rect, Sender AS ListBox)
  DIM back
  back = RGB(255, 255, 255)
  IF state = 0 THEN back = RGB(200, 220, 255)
  Sender.FillRect R.Left, R.Top, R.Right, R.Bottom, back
  Sender.Ellipse R.Left + 3, R.Top + 3, R.Left + 15, R.Top + 15, 0, colours(i MOD 6)
  Sender.TextOut R.Left + 22, R.Top + 2, Sender.Item(i), 0, -1
END SUB

SUB TabChanged(Sender AS TabControl)
  DIM i AS LONG
  FOR i = 0 TO 2
    Pages(i).Visible = i = Sender.TabIndex
  NEXT
END SUB

SUB Ticked(Sender AS Timer)
  Meter.Progress = (Meter.Progress + Speed.Position) MOD 101
  Level.Position = Meter.Progress
END SUB

SUB StartStop(Sender AS OvalButton)
  running = NOT running
  Clock.Enabled = running
  IF running THEN Sender.Caption = "Stop" ELSE Sender.Caption = "Start"
END SUB

SUB SectionClicked(i, Sender AS Header)
  Status.Caption = "Header section: " + Sender.Section(i)
END SUB

SUB FileChosen(Sender AS FileListBox)
  Status.Caption = "File: " + Sender.FileName
END SUB

SUB SplitMoved(Sender AS Splitter)
  Status.Caption = "The side panel is now" + STR$(Side.Width) + " pixels wide"
END SUB

SUB ChooseFont(Sender AS FlatButton)
  IF Pick.Execute THEN
    Sample.Font.Name = Pick.Name
    Sample.Font.Size = Pick.Size
  END IF
END SUB

F.Caption = "Controls gallery"
F.Width = 640
F.Height = 440
colours(0) = RGB(220, 40, 40) : colours(1) = RGB(250, 200, 0) : colours(2) = RGB(80, 180, 60)
colours(3) = RGB(250, 140, 0) : colours(4) = RGB(140, 60, 160) : colours(5) = RGB(120, 80, 40)

Status.Parent = F
Status.Align = 2
Status.Caption = "Pick fruits and press Fill"

' The side panel: an owner-drawn list and the button that fills the combo box.
Side.Parent = F
Side.Align = 3
Side.Width = 170
Side.Caption = ""
Fill.Parent = Side
Fill.Align = 1
Fill.Height = 28
Fill.Caption = "Fill the combo box"
Fill.OnClick = FillChoices
Fruit.Parent = Side
Fruit.Align = 5
Fruit.MultiSelect = 1
Fruit.Sorted = 1
Fruit.Style = 1
Fruit.ItemHeight = 20
Fruit.OnDrawItem = DrawFruit
Fruit.AddItems "Cherry", "Banana", "Apple", "Orange", "Plum", "Date", "Lime", "Fig"
Split.Parent = F
Split.Align = 3
Split.Width = 5
Split.Beveled = 1
Split.MinSize = 80
Split.OnMoved = SplitMoved
Main.Parent = F
Main.Align = 5
Main.BevelOuter = 0

Tabs.Parent = Main
Tabs.Align = 5
Tabs.AddTabs "Choices", "Progress", "Files"
Tabs.OnChange = TabChanged
FOR i = 0 TO 2
  Pages(i).Parent = Tabs
  Pages(i).Align = 5
  Pages(i).BevelOuter = 0
  Pages(i).Visible = i = 0
NEXT

' Page 1: the combo box, a font dialog and a scroll box of notes.
Choice.Parent = Pages(0)
Choice.Left = 12 : Choice.Top = 12 : Choice.Width = 200
Choice.Style = 2
Choice.OnChange = ChoiceChanged
FontButton.Parent = Pages(0)
FontButton.Left = 230 : FontButton.Top = 10 : FontButton.Width = 100 : FontButton.Height = 26
FontButton.Caption = "Font..."
FontButton.OnClick = ChooseFont
Sample.Parent = Pages(0)
Sample.Left = 12 : Sample.Top = 50
Sample.Caption = "Sample text in the chosen font"
Box.Parent = Pages(0)
Box.Left = 12 : Box.Top = 90 : Box.Width = 300 : Box.Height = 120
FOR i = 1 TO 6
  Notes(i).Parent = Box
  Notes(i).Left = 8
  Notes(i).Top = 8 + (i - 1) * 36
  Notes(i).Caption = "Note" + STR$(i) + " inside the scroll box"
NEXT
Glass.Parent = Pages(0)
Glass.Left = 330 : Glass.Top = 60 : Glass.Width = 90 : Glass.Height = 140
Glass.Color = RGB(0, 120, 255)
Glass.Transparency = 60
Glass.Moveable = 1

' Page 2: a timer drives the gauge; the track bar sets its speed.
Meter.Parent = Pages(1)
Meter.Left = 20 : Meter.Top = 20 : Meter.Width = 300 : Meter.Height = 30
Meter.ForeColor = RGB(0, 150, 60)
Speed.Parent = Pages(1)
Speed.Left = 20 : Speed.Top = 70 : Speed.Width = 300
Speed.Min = 1 : Speed.Max = 10 : Speed.Position = 3
Speed.SelStart = 2 : Speed.SelEnd = 5
Level.Parent = Pages(1)
Level.Left = 20 : Level.Top = 130 : Level.Width = 300
Go.Parent = Pages(1)
Go.Left = 120 : Go.Top = 170 : Go.Width = 100 : Go.Height = 44
Go.Color = RGB(255, 220, 120)
Go.Caption = "Start"
Go.OnClick = StartStop
Clock.Interval = 100
Clock.Enabled = 0
Clock.OnTimer = Ticked

' Page 3: the files of the current folder under a header.
Cols.Parent = Pages(2)
Cols.Align = 1
Cols.AddSections "Name", "Kind"
Cols.OnSectionClick = SectionClicked
Files.Parent = Pages(2)
Files.Align = 5
Files.Mask = "*.*"
Files.OnChange = FileChosen

F.ShowModal
