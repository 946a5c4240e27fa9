' A directory that cannot be entered ends the program with the I/O error
PRINT "before"
CHDIR "no-such-directory"
PRINT "not reached"
