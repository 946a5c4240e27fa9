' A bank queue simulated minute by minute: customers (records in an array
' used as a queue) arrive at random, tellers (an array of records) serve
' them; the third teller opens only while the queue is long. Random numbers
' come from the program's own generator, so every run is the same.
TYPE Teller
  name AS STRING * 5
  busyUntil AS LONG
  served AS LONG
  idle AS LONG
  open AS LONG
END TYPE
TYPE Customer
  id AS LONG
  arrive AS LONG
  need AS LONG
  start AS LONG
END TYPE

DIM desk(1 TO 3) AS Teller, waiting(1 TO 100) AS Customer, done(1 TO 100) AS Customer
DIM head AS LONG, tail AS LONG, ndone AS LONG, seed AS LONG, t AS LONG, k AS LONG
DIM waited AS LONG, longest AS LONG, who AS LONG, c AS Customer

FUNCTION Rand(n AS LONG) AS LONG
  seed = (seed * 75) MOD 65537
  Rand = seed MOD n
END FUNCTION

FUNCTION FreeDesk() AS LONG
  DIM d AS LONG
  FreeDesk = 0
  FOR d = 1 TO 3
    IF desk(d).open AND desk(d).busyUntil <= t THEN FreeDesk = d: EXIT FUNCTION
  NEXT
END FUNCTION

SUB Serve(tl AS Teller, cu AS Customer)
  cu.start = t
  tl.busyUntil = t + cu.need
  tl.served = tl.served + 1
END SUB

SUB Arrive(minute AS LONG)
  tail = tail + 1
  waiting(tail).id = tail
  waiting(tail).arrive = minute
  waiting(tail).need = 2 + Rand(6)
END SUB

FOR k = 1 TO 3: READ desk(k).name: desk(k).open = -1: NEXT
DATA "Ann", "Ben", "Cat"
seed = 2027
head = 1
FOR t = 0 TO 59
  IF Rand(10) < 5 THEN Arrive t
  IF t MOD 15 = 0 THEN Arrive t: Arrive t       ' a bus stops outside
  SELECT CASE tail - head + 1
  CASE IS > 4: desk(3).open = -1
  CASE 0 TO 1: IF desk(3).busyUntil <= t THEN desk(3).open = 0
  END SELECT
  DO WHILE head <= tail
    k = FreeDesk()
    IF k = 0 THEN EXIT DO
    Serve desk(k), waiting(head)
    ndone = ndone + 1
    done(ndone) = waiting(head)
    head = head + 1
  LOOP
  FOR k = 1 TO 3
    IF desk(k).open AND desk(k).busyUntil <= t THEN desk(k).idle = desk(k).idle + 1
  NEXT
NEXT

FOR k = 1 TO ndone
  c = done(k)
  waited = waited + c.start - c.arrive
  IF c.start - c.arrive > longest THEN longest = c.start - c.arrive: who = c.id
NEXT
PRINT "arrived "; tail; ", served "; ndone; ", still waiting "; tail - head + 1
FOR k = 1 TO 3
  PRINT FMT$("%-5s served %2d, idle %2d minutes", RTRIM$(desk(k).name), desk(k).served, desk(k).idle)
NEXT
PRINT FMT$("average wait %.2f minutes, longest %d (customer %d)", waited / ndone, longest, who)
PRINT "first five:";
FOR k = 1 TO 5
  PRINT " "; done(k).id; "@"; done(k).arrive; "+"; done(k).start - done(k).arrive;
NEXT
PRINT
