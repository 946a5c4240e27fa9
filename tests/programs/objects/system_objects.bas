' The clipboard, the application object, a tray record, the printer writing
' to a PDF file, and an automation object without a session bus.
DIM Clip AS Clipboard, App AS Application, Prn AS Printer
DIM tray AS TrayIcon, t2 AS TrayIcon, pdf AS File, ole AS OleObject
DIM text$, i AS LONG, pages AS LONG, at AS LONG, ok AS LONG

Clip.Text = "tenletters"
PRINT "clipboard: "; Clip.Text; " part: "; Clip.TextPart(4); " ["; Clip.TextPart(0); "]"
PRINT "formats: "; Clip.FormatCount; " first: "; Clip.Format(0); " text: "; Clip.HasFormat(1); " picture: "; Clip.HasFormat(2)
Clip.Text = "second" + CHR$(10) + "line"
PRINT "replaced: "; LEN(Clip.Text); " bytes"
Clip.Clear
PRINT "cleared: "; Clip.FormatCount; " ["; Clip.Text; "]"

PRINT "no icon yet: "; App.Icon
PRINT "hint pauses: "; App.HintPause; " "; App.HintHidePause; " "; App.HintShortPause
App.HintPause = 900
App.Title = "Tarn test"
PRINT "set: "; App.HintPause; " "; App.Title; " exe: "; App.ExeName

PRINT "tray: "; tray.StructureSize; " "; t2.StructureSize; " window: "; tray.WindowHandle <> 0
tray.Tip = "hello"
tray.Identifier = 7
tray.CallbackMessage = 1025
PRINT "tip: "; tray.Tip; " id: "; tray.Identifier; " message: "; tray.CallbackMessage; " size: "; tray.StructureSize
tray.Tip = STRING$(100, "x")
PRINT "long tip keeps: "; LEN(tray.Tip)

' Three pages to a PDF file.
SETENV "TARN_PRINT_TO=" + CURDIR$ + "/job.pdf"
Prn.Title = "Test job"
Prn.Orientation = 1
PRINT "printing before: "; Prn.Printing; " printers: "; Prn.PrinterCount >= 1; " first: "; Prn.PrinterName(0)
Prn.BeginDoc
PRINT "printing: "; Prn.Printing; " page: "; Prn.PageNumber; " landscape: "; Prn.PageWidth > Prn.PageHeight
PRINT "text fits: "; Prn.TextWidth("Hello printer") > 0 AND Prn.TextWidth("Hello printer") < Prn.PageWidth
Prn.TextOut 40, 40, "Hello printer", 0, 16777215
Prn.NewPage
Prn.Line 10, 10, 200, 200, 255
Prn.NewPage
Prn.TextOut 40, 40, "Third page", 0, 16777215
PRINT "page: "; Prn.PageNumber
Prn.EndDoc
PRINT "printing after: "; Prn.Printing

ok = pdf.Open(CURDIR$ + "/job.pdf", 0)
text$ = pdf.ReadString(pdf.Size)
pdf.Close
PRINT "pdf: "; LEFT$(text$, 5)
at = INSTR(text$, "/Type /Page")
DO WHILE at > 0
  IF MID$(text$, at + 11, 1) <> "s" THEN pages = pages + 1
  at = INSTR(at + 1, text$, "/Type /Page")
LOOP
PRINT "fonts: "; INSTR(text$, "/FontFile") > 0
PRINT "pages: "; pages; " job title inside: "; INSTR(text$, CHR$(0) + "T" + CHR$(0) + "e" + CHR$(0) + "s" + CHR$(0) + "t" + CHR$(0) + " " + CHR$(0) + "j") > 0

' No session bus here: creation fails as for an unknown identifier.
SETENV "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"
PRINT "automation: "; ole.CreateObject("org.example.Nothing"); " id: "; ole.DispId("Anything")
ole.Invoke "Anything"
