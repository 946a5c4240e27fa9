' Rect and TrayIcon objects go to native routines as the address of their
' bytes: the routine reads them and what it writes stays in the object.
' The shell's notification-icon routine is answered by the runtime; with no
' notification area (no display here) every request fails with 0 and the
' record is left as the program wrote it.
DECLARE FUNCTION CompareRects LIB "libc.so.6" ALIAS "memcmp" (a AS Rect, b AS Rect, n AS LONG) AS LONG
DECLARE SUB CopyRect LIB "libc.so.6" ALIAS "memcpy" (dst AS Rect, src AS Rect, n AS LONG)
DECLARE SUB CopyRecord LIB "libc.so.6" ALIAS "memcpy" (dst AS TrayIcon, src AS TrayIcon, n AS LONG)
DECLARE FUNCTION NotifyIcon LIB "SHELL32.DLL" ALIAS "Shell_NotifyIconA" (msg AS LONG, rec AS TrayIcon) AS LONG
DECLARE SUB NotifyIconSub LIB "shell32" ALIAS "Shell_NotifyIcon" (msg AS LONG, rec AS TrayIcon)
DECLARE FUNCTION NotifyIconWide LIB "shell32" ALIAS "Shell_NotifyIconW" (msg AS LONG, rec AS TrayIcon) AS LONG
DIM r1 AS Rect, r2 AS Rect, tray AS TrayIcon, copy AS TrayIcon

SUB Through(t AS TrayIcon)
  ' an object parameter passes on the object it names
  PRINT "through a parameter: "; NotifyIcon(2, t); " tip: "; t.Tip
END SUB

r1.Left = 1: r1.Top = 2: r1.Right = 3: r1.Bottom = 4
r2.Left = 1: r2.Top = 2: r2.Right = 3: r2.Bottom = 5
PRINT "rects differ: "; CompareRects(r1, r2, 16) <> 0; " first 12 bytes same: "; CompareRects(r1, r2, 12)
CopyRect r2, r1, 16
PRINT "copied: "; CompareRects(r1, r2, 16); " bottom: "; r2.Bottom

tray.WindowHandle = 4096
tray.Identifier = 3
tray.Flags = 7
tray.CallbackMessage = 1025
tray.Tip = "in the tray"
CopyRecord copy, tray, 88
PRINT "record copied: "; copy.StructureSize; " "; copy.Identifier; " "; copy.CallbackMessage; " "; copy.Tip

PRINT "add: "; NotifyIcon(0, tray); " modify: "; NotifyIcon(1, tray); " delete: "; NotifyIcon(2, tray)
PRINT "unknown request: "; NotifyIcon(9, tray)
NotifyIconSub 0, tray
Through tray
PRINT "kept: "; tray.StructureSize; " "; tray.WindowHandle; " "; tray.Identifier; " "; tray.Flags; " "; tray.CallbackMessage; " "; tray.Tip
PRINT "wide: "; NotifyIconWide(0, tray)
