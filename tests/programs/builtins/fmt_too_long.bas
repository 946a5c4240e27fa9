' FMT$ refuses a field wider than the longest text before making it.
PRINT FMT$("%5d|%-4s|", 42, "ab")
PRINT LEN(FMT$("x%2147483647d", 5))
PRINT "not reached"
