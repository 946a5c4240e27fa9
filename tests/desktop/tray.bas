' A tray icon in a real notification area: added with the form's icon,
' clicked (the tip changes), right-clicked (the icon goes), as tray.sh
' drives it. ARG$(1) is the icon file.
DECLARE FUNCTION NotifyIcon LIB "shell32" ALIAS "Shell_NotifyIconA" (msg AS LONG, rec AS TrayIcon) AS LONG
DIM F AS Form, L AS Label, tray AS TrayIcon
DIM t AS DOUBLE, clicks AS LONG, done AS LONG

SUB Hook(wnd AS LONG, msg AS LONG, wp AS LONG, lp AS LONG)
  IF msg <> 2000 THEN EXIT SUB
  PRINT "message: id "; wp; " mouse "; HEX$(lp)
  L.Caption = L.Caption + " " + HEX$(lp)
  IF lp = &H202 THEN
    clicks = clicks + 1
    tray.Tip = "clicked " + STR$(clicks)
    PRINT "modify: "; NotifyIcon(1, tray)
  END IF
  IF lp = &H205 THEN done = -1
END SUB

F.Caption = "Tray"
F.Width = 420
F.Height = 80
F.Icon = ARG$(1)
L.Parent = F
L.Left = 10
L.Top = 10
L.Width = 400
L.Caption = "events:"
F.OnMessage = Hook
F.Show

tray.WindowHandle = F.Handle
tray.Identifier = 5
tray.Flags = 7
tray.CallbackMessage = 2000
tray.IconHandle = F.Icon
tray.Tip = "Tarn tray test"
PRINT "add: "; NotifyIcon(0, tray)
t = TIMER
DO WHILE NOT done AND TIMER - t < 30
  PROCESSEVENTS
  SLEEP 0.01
LOOP
PRINT "delete: "; NotifyIcon(2, tray)
