' VARIANT values keep the kind of what was stored
DIM v AS VARIANT, w AS VARIANT, s AS STRING, n AS DOUBLE
v = 7
w = v
PRINT w; " "; VARKIND(w)
v = "3.5"
w = v
PRINT w; " "; VARKIND(w)
n = w + 1
PRINT STR$(n)
s = v
PRINT s + "!"
s = "<" + v + ">"
PRINT s
v = 2.5
PRINT VARKIND(v); " "; v
v = n
PRINT v
