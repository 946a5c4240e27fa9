' The console keeps what was written to it: cells, attributes, cursor, pages
CLS
COLOR 14, 1
PRINT "AB"
COLOR 7, 0
PRINT VIDEOPEEK(0); " "; VIDEOPEEK(1); " "; VIDEOPEEK(2); " "; VIDEOPEEK(3)

LOCATE 5, 10
PRINT "x";
PRINT " at "; CONSOLEROW; ","; CONSOLECOL(0)

' a screen page in memory, read back through page numbers modulo 8
LOCATE 7, 1
PRINTPAGE 3, "hi"
PRINT PAGEPEEK(3, 960); " "; PAGEPEEK(11, 962); " "; PAGEPEEK(-5, 960)

' the console copied to a page, changed there and copied back
COPYPAGE 0, 1
POKEPAGE 1, 0, 90
COPYPAGE 1, 0
PRINT SCREENCELL(1, 1, 0); " "; SCREENCELL(1, 1, 1)

POKESCREEN 1, 31
POKESCREEN 4001, 65
PRINT VIDEOPEEK(1); " "; VIDEOPEEK(4001)

CONSOLETITLE "screen test"
PRINT CONSOLEWIDTH; "x"; CONSOLEHEIGHT
PRINT "["; INKEY$; "]"
STDOUT "plain "; 2.5
PRINT 3000000000
PRINT -2.25
