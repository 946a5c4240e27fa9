' A form with a menu, controls and handlers, built and read back without
' waiting for the user (no modal show).
DIM MainForm AS Form, Bar AS MainMenu
DIM FileMenu AS MenuItem, OpenItem AS MenuItem, QuitItem AS MenuItem
DIM Title AS Label, Codes AS Edit, Choice AS CheckBox, Box AS GroupBox
DIM Big AS Font, Status AS StatusBar
DIM Rows(1 TO 3) AS Label
DIM i AS LONG, clicks AS LONG

SUB MenuCommand(Sender AS MenuItem)
  clicks = clicks + 1
  PRINT "command: "; Sender.Caption
END SUB

SUB CodesChanged(Sender AS Edit)
  PRINT "changed to "; Sender.Text
END SUB

SUB Outer(l AS Label)
  Retitle l, l.Caption + "!"
END SUB

SUB Retitle(l AS Label, text AS STRING)
  l.Caption = text
  l.Font.Bold = 1
END SUB

MainForm.Caption = "Demo"
MainForm.Width = 400
MainForm.Height = 300
Bar.AttachTo MainForm
FileMenu.Caption = "File"
OpenItem.Caption = "Open"
QuitItem.Caption = "Quit"
OpenItem.OnClick = MenuCommand
QuitItem.OnClick = MenuCommand
FileMenu.AddItems OpenItem, QuitItem
Bar.AddItems FileMenu
PRINT "menu: "; FileMenu.Caption; " with "; FileMenu.Count; " entries"
QuitItem.Enabled = 0
PRINT "quit enabled: "; QuitItem.Enabled

Title.Parent = MainForm
Title.Left = 10.9
Title.Top = 20
Title.Caption = "Codes:"
PRINT "title at "; Title.Left; ","; Title.Top; ": "; Title.Caption

Codes.Parent = MainForm
Codes.Top = Title.Top
Codes.Left = Title.Left + Title.Width + 10
Codes.Text = "ABC"
Codes.OnChange = CodesChanged
PRINT "codes: "; Codes.Text; " ("; LEN(Codes.Text); ") left ok: "; Codes.Left > Title.Left
Codes.Text = "ABCD"
PROCESSEVENTS

Box.Parent = MainForm
Box.Caption = "Options"
Choice.Parent = Box
Choice.Caption = "Verbose"
Choice.Checked = 1
PRINT Box.Caption; ": "; Choice.Caption; " checked "; Choice.Checked

Big.Size = 14
Big.Bold = 1
Title.Font = Big
PRINT "title font: size "; Title.Font.Size; " bold "; Title.Font.Bold; " italic "; Title.Font.Italic
Title.Font.Bold = 0
PRINT "bold after clearing: "; Title.Font.Bold

Status.Parent = MainForm
Status.AddPanels "left", "right"
Status.Panel(1, 0) = "changed"
PRINT "panels: "; Status.Panel(0, 0); " / "; Status.Panel(1, 0)

FOR i = 1 TO 3
  Rows(i).Parent = MainForm
  Rows(i).Top = 40 + 20 * i
  Retitle Rows(i), "row" + STR$(i)
NEXT
FOR i = 1 TO 3
  PRINT Rows(i).Caption; " at "; Rows(i).Top; " bold "; Rows(i).Font.Bold
NEXT
Outer Rows(2)
PRINT "passed on: "; Rows(2).Caption
REDIM PRESERVE Rows(1 TO 4)
Rows(4).Caption = "row 4"
PRINT "after REDIM: "; Rows(1).Caption; ", "; Rows(3).Caption; ", "; Rows(4).Caption

' A handler is a procedure: call it with an object as the sender.
MenuCommand OpenItem
PRINT "clicks: "; clicks
PRINT "form: "; MainForm.Caption; " "; MainForm.Width; "x"; MainForm.Height
