' A server and a client on the loopback address: lines, binary data, a
' peer that closes in the middle of a line, a refused connection, a name
' that does not resolve, and datagrams.
SETENV "TARN_LISTEN_ADDRESS=127.0.0.1"
DIM srv AS Socket, cli AS Socket, udp AS Socket
DIM port AS LONG, lst AS LONG, c AS LONG, a AS LONG, i AS LONG, t AS DOUBLE
DIM blob$, got$, part$, bad AS LONG

' A free port: the first one in a random range that binds.
RANDOMIZE
port = 20000 + RND(20000)
FOR i = 1 TO 200
  lst = srv.Listen(port)
  IF lst >= 0 THEN EXIT FOR
  port = port + 1
NEXT
PRINT "listening: "; lst >= 0; " handle kept: "; srv.Handle = lst
PRINT "new record: "; cli.Family; " "; cli.SocketType; " "; cli.Protocol; " "; cli.NotifyEvents; " "; cli.NotifyMessage

c = cli.Connect("127.0.0.1", port)
PRINT "connected: "; c > 0; " handle: "; cli.Handle = c
t = TIMER
DO WHILE srv.IsReadable(lst) = 0 AND TIMER - t < 5
LOOP
a = srv.Accept(lst)
PRINT "accepted: "; a > 0; " peer: "; srv.PeerAddress(a)

' Lines both ways.
PRINT "sent: "; cli.SendLine(c, "hello server")
PRINT "line: ["; srv.ReceiveLine(a); "] count "; srv.LastCount
srv.SendLine a, "ab" + CHR$(13)
PRINT "sent count: "; srv.LastCount
got$ = cli.ReceiveLine(c)
PRINT "reply: "; LEN(got$); " bytes, last is CR: "; ASC(RIGHT$(got$, 1)) = 13; " count "; cli.LastCount

' Every byte value, in one block, checked on arrival.
blob$ = ""
FOR i = 0 TO 255
  blob$ = blob$ + CHR$(i)
NEXT
cli.SendBytes c, blob$ + blob$, 512
PRINT "binary sent: "; cli.LastCount
got$ = ""
t = TIMER
DO WHILE LEN(got$) < 512 AND TIMER - t < 5
  got$ = got$ + srv.Receive(a, 512 - LEN(got$))
LOOP
bad = 0
FOR i = 1 TO 512
  IF ASC(MID$(got$, i, 1)) <> (i - 1) MOD 256 THEN bad = bad + 1
NEXT
PRINT "binary received: "; LEN(got$); " wrong bytes: "; bad
cli.SendByte c, 300
PRINT "byte: "; srv.ReceiveByte(a); " count "; srv.LastCount

' Two sockets with data waiting, and a peek that leaves the data there.
cli.SendLine c, "xyz"
srv.SendLine a, "q"
t = TIMER
DO WHILE srv.ReadyCount(a, c) < 2 AND TIMER - t < 5
LOOP
PRINT "ready: "; srv.ReadyCount(a, c)
PRINT "peek: "; srv.Peek(a, 3); " then line: "; srv.ReceiveLine(a)
PRINT "client line: "; cli.ReceiveLine(c)

' The client ends in the middle of a line and goes away.
cli.SendBytes c, "partial", 7
cli.CloseSocket c
part$ = srv.ReceiveLine(a)
PRINT "cut line: ["; part$; "] count "; srv.LastCount
got$ = srv.Receive(a, 100)
PRINT "after close: ["; got$; "] count "; srv.LastCount
srv.CloseSocket a

' Nobody listens on a port that was just closed; a name that does not
' resolve makes no connection; a number that is no socket of ours fails.
srv.CloseSocket lst
PRINT "refused: "; cli.Connect("127.0.0.1", port)
PRINT "no such host: "; cli.Connect("no-such-host.invalid", port); " handle "; cli.Handle
PRINT "not a socket: "; cli.SendLine(1, "x"); " "; cli.IsReadable(0)

' Datagrams.
udp.SocketType = 2
lst = -1
FOR i = 1 TO 200
  lst = udp.Listen(port + i)
  IF lst >= 0 THEN EXIT FOR
NEXT
c = udp.Connect("127.0.0.1", port + i)
udp.SendLine c, "datagram"
t = TIMER
DO WHILE udp.IsReadable(lst) = 0 AND TIMER - t < 5
LOOP
PRINT "udp: ["; udp.Receive(lst, 100); "] count "; udp.LastCount
