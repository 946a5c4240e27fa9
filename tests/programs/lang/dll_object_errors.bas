DECLARE SUB TakesForm LIB "libc.so.6" ALIAS "free" (f AS Form)
DECLARE FUNCTION Notify LIB "shell32" ALIAS "Shell_NotifyIconA" (msg AS LONG, rec AS TrayIcon) AS LONG
DIM r AS Rect, tray AS TrayIcon, n AS LONG
n = Notify(0, r)
n = Notify(0, 5)
n = Notify(tray, tray)
