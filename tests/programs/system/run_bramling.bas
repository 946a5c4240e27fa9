' The converter's way of running BRAMLING: through the command interpreter,
' with the file names on its standard input; and programs that do not exist
DIM q$ AS STRING, cmd$ AS STRING
q$ = CHR$(34)
RUNWAIT "cmd /c echo #!/bin/sh> bramling & echo echo bramling read: >> bramling & echo cat>> bramling & chmod +x bramling"
cmd$ = "cmd /c echo i=" + q$ + "tarnwick.out" + q$ + " l=" + q$ + "bramling.out" + q$ + " | " + q$ + "." + "\bramling" + q$
PRINT cmd$
RUNWAIT cmd$
RUNWAIT "no-such-program-here x"
RUN "no-such-program-here x"
PRINT SPAWN("no-such-program-here", 1)
PRINT SPAWN("sh -c " + q$ + "exit 0" + q$, 0) > 0
PRINT "done"
