' routines of a shared library, as functions and as a statement
DECLARE FUNCTION Labs LIB "libc.so.6" ALIAS "labs" (n AS LONG) AS LONG
DECLARE FUNCTION strlen LIB "libc.so.6" (s AS STRING) AS LONG
DECLARE SUB srand LIB "libc.so.6" (seed AS LONG)
PRINT Labs(-42); " "; strlen("hello")
srand 1
PRINT "done"
