' One server and 50 client processes, each sending 1,000 numbered lines;
' the server reads them as they come, in blocks, and checks every byte.
SETENV "TARN_LISTEN_ADDRESS=127.0.0.1"
CONST CLIENTS = 50, MESSAGES = 1000
DIM s AS Socket
DIM port AS LONG, lst AS LONG, i AS LONG, j AS LONG, h AS LONG, t AS DOUBLE

FUNCTION Message$(client AS LONG, n AS LONG) AS STRING
  Message$ = FMT$("%d:%d:", client, n) + STRING$(n MOD 37, CHR$(65 + (client + n) MOD 26))
END FUNCTION

IF ARG$(1) = "client" THEN
  h = s.Connect("127.0.0.1", VAL(ARG$(2)))
  IF h < 0 THEN END
  FOR j = 1 TO MESSAGES
    s.SendLine h, Message$(VAL(ARG$(3)), j)
  NEXT
  s.CloseSocket h
  END
END IF

DIM conn(1 TO CLIENTS) AS LONG, pending$(1 TO CLIENTS), nextMsg(1 TO CLIENTS) AS LONG
DIM owner(1 TO CLIENTS) AS LONG, open(1 TO CLIENTS) AS LONG
DIM bad AS LONG, done AS LONG, busy AS LONG, got$, line$, p AS LONG, who AS LONG, n AS LONG, k AS LONG

RANDOMIZE
port = 20000 + RND(20000)
FOR i = 1 TO 200
  lst = s.Listen(port)
  IF lst >= 0 THEN EXIT FOR
  port = port + 1
NEXT
FOR i = 1 TO CLIENTS
  RUN ARG$(0) + " client " + STR$(port) + " " + STR$(i)
NEXT

' Accept and read at once: a client that waits to be accepted (the queue
' of waiting connections is short) must not hold up the others.
t = TIMER
DO WHILE done < CLIENTS AND TIMER - t < 40
  busy = 0
  IF n < CLIENTS THEN
    IF s.IsReadable(lst) = 1 THEN
      n = n + 1
      conn(n) = s.Accept(lst)
      open(n) = -1
      nextMsg(n) = 1
    END IF
  END IF
  FOR k = 1 TO n
    IF open(k) THEN
      IF s.IsReadable(conn(k)) = 1 THEN
        busy = -1
        got$ = s.Receive(conn(k), 32768)
        IF s.LastCount <= 0 THEN
          open(k) = 0
          done = done + 1
          s.CloseSocket conn(k)
          IF LEN(pending$(k)) > 0 OR nextMsg(k) <> MESSAGES + 1 THEN bad = bad + 1
        ELSE
          pending$(k) = pending$(k) + got$
          p = INSTR(pending$(k), CHR$(10))
          DO WHILE p > 0
            line$ = LEFT$(pending$(k), p - 1)
            pending$(k) = MID$(pending$(k), p + 1)
            IF nextMsg(k) = 1 THEN owner(k) = VAL(line$)
            IF line$ <> Message$(owner(k), nextMsg(k)) THEN bad = bad + 1
            nextMsg(k) = nextMsg(k) + 1
            p = INSTR(pending$(k), CHR$(10))
          LOOP
        END IF
      END IF
    END IF
  NEXT
  IF NOT busy THEN SLEEP 0.002  ' leave the processor to the clients
LOOP
PRINT "accepted: "; n

' Every client was heard from once, with all its messages.
j = 0
FOR k = 1 TO n
  FOR i = k + 1 TO n
    IF owner(i) = owner(k) THEN bad = bad + 1
  NEXT
  j = j + nextMsg(k) - 1
NEXT
PRINT "finished: "; done; " messages: "; j; " wrong: "; bad
