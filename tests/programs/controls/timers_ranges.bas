' A timer that fires a known number of times while events are processed and
' then stops itself; scroll bar and track bar positions kept in their
' ranges; a range the wrong way round is an error.
DIM Win AS Form, Tick AS Timer, Idle AS Timer, Bar AS ScrollBar, Slider AS TrackBar
DIM ticks AS LONG, idleTicks AS LONG, moves AS LONG, started

SUB Ticked(Sender AS Timer)
  ticks = ticks + 1
  IF ticks = 3 THEN Sender.Enabled = 0
END SUB

SUB IdleTicked(Sender AS Timer)
  idleTicks = idleTicks + 1
END SUB

SUB Moved(Sender AS ScrollBar)
  moves = moves + 1
END SUB

SUB Wait(ms)
  started = TIMER
  DO
    PROCESSEVENTS
  LOOP UNTIL TIMER - started >= ms / 1000
END SUB

PRINT "timer defaults: interval "; Tick.Interval; ", enabled "; Tick.Enabled
Tick.Interval = 20
Tick.OnTimer = Ticked
started = TIMER
DO
  PROCESSEVENTS
LOOP UNTIL ticks >= 3 OR TIMER - started > 10
Wait 200
PRINT "ticks: "; ticks; ", enabled now "; Tick.Enabled

' Interval 0 stops a timer as Enabled 0 does; no handler, no ticks.
Idle.Interval = 0
Idle.OnTimer = IdleTicked
Wait 100
PRINT "interval 0 ticks: "; idleTicks
Idle.Interval = 10
Idle.OnTimer = 0
Wait 100
PRINT "unbound ticks: "; idleTicks

Bar.Parent = Win
Bar.OnChange = Moved
PRINT "scroll bar: "; Bar.Min; " to "; Bar.Max; " at "; Bar.Position; ", kind "; Bar.Kind
Bar.Position = 500
PRINT "position 500 gives "; Bar.Position
Bar.Min = 10
PRINT "min 10: position "; Bar.Position
Bar.Max = 50
PRINT "max 50: position "; Bar.Position
Bar.Position = -3
PRINT "position -3 gives "; Bar.Position; ", changes seen "; moves
Bar.Kind = 1
PRINT "vertical: "; Bar.Kind; ", taller than wide: "; Bar.Height > Bar.Width
Bar.LargeChange = 7
Bar.SmallChange = 2
Bar.PageSize = 5
PRINT "steps: "; Bar.LargeChange; " "; Bar.SmallChange; " "; Bar.PageSize

Slider.Parent = Win
PRINT "track bar: "; Slider.Min; " to "; Slider.Max; ", frequency "; Slider.Frequency
Slider.Max = 20
Slider.Position = 25
PRINT "position 25 gives "; Slider.Position
Slider.Position = -1
PRINT "position -1 gives "; Slider.Position
Slider.SelStart = 4
Slider.SelEnd = 12
Slider.SetTick 7
Slider.TickStyle = 2
PRINT "selection "; Slider.SelStart; " to "; Slider.SelEnd; ", tick style "; Slider.TickStyle
Slider.Min = 30
PRINT "not reached"
