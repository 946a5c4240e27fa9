' Socket events reach the hooked form's message handler: a connection made,
' lines arriving, the peer closing, a refused connection, and no events for
' a message number of 1024 or less.
SETENV "TARN_LISTEN_ADDRESS=127.0.0.1"
DIM F AS Form, srv AS Socket, cli AS Socket, other AS Socket, quiet AS Socket
DIM port AS LONG, lst AS LONG, c AS LONG, a AS LONG, i AS LONG, t AS DOUBLE
DIM events AS LONG, lastEvent AS LONG

SUB Hook(wnd AS LONG, msg AS LONG, wp AS LONG, lp AS LONG)
  DIM ev AS LONG, er AS LONG
  IF msg <> 1500 THEN EXIT SUB
  ev = lp AND 65535
  er = INT(lp / 65536)
  events = events + 1
  lastEvent = ev
  IF ev = 16 THEN PRINT "connect: error "; er; " on the client: "; wp = c
  IF ev = 1 THEN PRINT "read: "; cli.ReceiveLine(wp)
  IF ev = 32 THEN PRINT "close: error "; er
END SUB

SUB WaitFor(count AS LONG)
  t = TIMER
  DO WHILE events < count AND TIMER - t < 5
    PROCESSEVENTS
  LOOP
END SUB

F.OnMessage = Hook

RANDOMIZE
port = 20000 + RND(20000)
FOR i = 1 TO 200
  lst = srv.Listen(port)
  IF lst >= 0 THEN EXIT FOR
  port = port + 1
NEXT

cli.NotifyForm = F
cli.NotifyMessage = 1500
cli.NotifyEvents = 1 + 16 + 32
c = cli.Connect("127.0.0.1", port)
PRINT "connecting: "; c > 0
WaitFor 1
a = srv.Accept(lst)
srv.SendLine a, "hello"
WaitFor 2
srv.SendLine a, "again"
WaitFor 3
srv.CloseSocket a
WaitFor 4
PRINT "events: "; events

' Nobody listens on the next port once the listener is closed.
srv.CloseSocket lst
other.NotifyForm = F
other.NotifyMessage = 1500
c = other.Connect("127.0.0.1", port)
WaitFor 5
PRINT "last event: "; lastEvent

' Message numbers of 1024 and below set up nothing.
quiet.NotifyForm = F
quiet.NotifyMessage = 1024
PRINT "quiet: "; quiet.Connect("127.0.0.1", port)
t = TIMER
DO WHILE TIMER - t < 0.3
  PROCESSEVENTS
LOOP
PRINT "events: "; events
