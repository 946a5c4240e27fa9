' A small chat over TCP, in two windows.
'
'   chat server [port]          waits for one partner (port 5555 by default)
'   chat client [host] [port]   talks to the server (127.0.0.1 by default)
'
' The server polls its sockets between events in a loop of its own; the
' client asks for socket events, which its window's message handler gets.
DIM F AS Form, History AS RichEdit, Entry AS Edit, SendButton AS Button, Status AS StatusBar
DIM net AS Socket
DIM role$, host$, port AS LONG, lst AS LONG, peer AS LONG, running AS LONG, line$

CONST SOCKETMESSAGE = 2000, READEVENT = 1, CONNECTEVENT = 16, CLOSEEVENT = 32

SUB Say(text AS STRING)
  History.AddLine text
END SUB

SUB Disconnected()
  IF peer > 0 THEN net.CloseSocket peer
  peer = 0
  Status.SimpleText = "Partner gone"
  SendButton.Enabled = 0
END SUB

SUB SendClicked(Sender AS Button)
  DIM text$
  text$ = Entry.Text
  IF peer <= 0 OR text$ = "" THEN EXIT SUB
  IF net.SendLine(peer, text$) < 0 THEN
    Disconnected
  ELSE
    Say "me: " + text$
    Entry.Text = ""
  END IF
END SUB

SUB EntryKey(key AS LONG, Sender AS Edit)
  IF key = 13 THEN SendClicked SendButton
END SUB

SUB Closing(action AS LONG, Sender AS Form)
  running = 0
END SUB

' Client: the socket's events, posted to this window.
SUB SocketEvent(wnd AS LONG, msg AS LONG, wp AS LONG, lp AS LONG)
  DIM ev AS LONG, er AS LONG
  IF msg <> SOCKETMESSAGE THEN EXIT SUB
  ev = lp AND 65535
  er = INT(lp / 65536)
  IF ev = CONNECTEVENT THEN
    IF er = 0 THEN
      Status.SimpleText = "Connected to " + host$
      SendButton.Enabled = -1
    ELSE
      Status.SimpleText = FMT$("Cannot connect to %s port %d (error %d)", host$, port, er)
      peer = 0
    END IF
  ELSEIF ev = READEVENT THEN
    line$ = net.ReceiveLine(wp)
    IF net.LastCount >= 0 THEN Say "partner: " + line$
  ELSEIF ev = CLOSEEVENT THEN
    Disconnected
  END IF
END SUB

role$ = LCASE$(ARG$(1))
IF role$ <> "server" AND role$ <> "client" THEN
  PRINT "usage: chat server [port] | chat client [host] [port]"
  END
END IF

F.Caption = "Chat " + role$
F.Width = 420: F.Height = 320
Status.Parent = F
Status.SimplePanel = 1
History.Parent = F
History.Left = 8: History.Top = 8: History.Width = 396: History.Height = 200
History.ReadOnly = -1
Entry.Parent = F
Entry.Left = 8: Entry.Top = 216: Entry.Width = 300
Entry.OnKeyPress = EntryKey
SendButton.Parent = F
SendButton.Caption = "Send"
SendButton.Left = 316: SendButton.Top = 214: SendButton.Width = 88
SendButton.OnClick = SendClicked
SendButton.Enabled = 0
F.OnClose = Closing

IF role$ = "client" THEN
  host$ = ARG$(2)
  IF host$ = "" THEN host$ = "127.0.0.1"
  port = VAL(ARG$(3))
  IF port = 0 THEN port = 5555
  F.OnMessage = SocketEvent
  net.NotifyForm = F
  net.NotifyMessage = SOCKETMESSAGE
  net.NotifyEvents = READEVENT + CONNECTEVENT + CLOSEEVENT
  Status.SimpleText = "Connecting to " + host$ + "..."
  peer = net.Connect(host$, port)
  IF peer < 0 THEN Status.SimpleText = "Cannot connect to " + host$
  F.ShowModal
  IF peer > 0 THEN net.CloseSocket peer
  END
END IF

' Server: one partner at a time; the sockets are polled between events.
port = VAL(ARG$(2))
IF port = 0 THEN port = 5555
lst = net.Listen(port)
IF lst < 0 THEN
  PRINT "Cannot listen on port"; port
  END
END IF
Status.SimpleText = FMT$("Waiting on port %d", port)
F.Show
running = -1
DO WHILE running
  PROCESSEVENTS
  IF peer <= 0 THEN
    IF net.IsReadable(lst) = 1 THEN
      peer = net.Accept(lst)
      IF peer > 0 THEN
        Status.SimpleText = "Partner at " + net.PeerAddress(peer)
        SendButton.Enabled = -1
      END IF
    END IF
  ELSEIF net.IsReadable(peer) = 1 THEN
    line$ = net.ReceiveLine(peer)
    IF net.LastCount < 0 THEN Disconnected ELSE Say "partner: " + line$
  END IF
  SLEEP 0.02
LOOP
net.CloseSocket lst
