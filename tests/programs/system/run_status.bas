' RUNSTATUS: how the last RUNWAIT ended, for each way a command can end
DIM q$ AS STRING
q$ = CHR$(34)
PRINT "before any:"; RUNSTATUS
RUNWAIT "sh -c " + q$ + "exit 0" + q$
PRINT "exit 0:"; RUNSTATUS
RUNWAIT "sh -c " + q$ + "exit 3" + q$
PRINT "exit 3:"; RUNSTATUS
RUN "sh -c " + q$ + "exit 9" + q$
PRINT "after RUN:"; RUNSTATUS
RUNWAIT "sh -c " + q$ + "exit 255" + q$
PRINT "exit 255:"; RUNSTATUS
RUNWAIT "sh -c " + q$ + "kill -9 $$" + q$
PRINT "killed:"; RUNSTATUS
RUNWAIT "no-such-program-here x"
PRINT "not started:"; RUNSTATUS
RUNWAIT "cmd /c echo i=x | " + q$ + ".\no-such-program-here" + q$
PRINT "interpreter, no program:"; RUNSTATUS
RUNWAIT "cmd /c exit 4"
PRINT "interpreter exit 4:"; RUNSTATUS
