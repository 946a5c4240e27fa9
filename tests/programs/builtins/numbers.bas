' numeric built-ins and the random generator from its start-up seed
PRINT INT(-2.7); " "; FIX(2.7); " "; STR$(FRAC(-2.75)); " "; SGN(-4); " "; SGN(0)
PRINT ROUND(2.5); " "; ROUND(-2.5); " "; CEIL(2.1); " "; FLOOR(-2.7); " "; ABS(-3)
PRINT SQR(16); " "; EXP(0); " "; LOG(1); " "; STR$(ATN(1) * 4); " "; STR$(ASIN(1) * 2); " "; STR$(ACOS(-1)); " "; STR$(TAN(ATN(0.75)))
PRINT RGB(1, 2, 3); " "; HEX$(RGB(255, 128, 0))
PRINT RND(10); " "; STR$(RND); " "; RND(1000)
PRINT "before"
PRINT LOG(0)
PRINT "not reached"
