' The argument list, the environment and the decimal separator
DIM a AS DOUBLE
PRINT ARGCOUNT; " "; ARG$(1); " "; ARG$(2); " ["; ARG$(3); "]"
SETARG 4, "four"
PRINT ARGCOUNT; " ["; ARG$(3); "] "; ARG$(4)
SETENV "TARN_DEMO=some value"
SETENV "TARN_DEMO2 spaced out"
PRINT ENVIRON$("TARN_DEMO"); "|"; ENVIRON$("TARN_DEMO2"); "|"; ENVIRON$("TARN_NOT_SET_ANYWHERE"); "|"
RUNWAIT "cmd /c echo child sees %TARN_DEMO%"
SETDECIMAL ","
PRINT 2.5; " "; STR$(0.25)
SETDECIMAL 46
PRINT 2.5
RANDOMIZE 42
a = RND(1000)
RANDOMIZE 42
PRINT RND(1000) = a
