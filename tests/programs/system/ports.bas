' Port output needs privileges that user programs do not have here
PRINT "before"
OUTBYTE &H61, 3
PRINT "not reached"
