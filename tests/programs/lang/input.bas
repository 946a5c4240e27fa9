' LINE INPUT and INPUT read lines of standard input
DIM name AS STRING, n AS DOUBLE, m AS LONG
LINE INPUT "name? "; name
INPUT n, m
PRINT
PRINT "hello "; name; ", "; n + m
