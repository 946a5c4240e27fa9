' A fault in a reference argument of a call stops the program at the call.
' The compiler works out the call's other arguments (and the subscript)
' before the call, in order, so their side effects come first.
DIM cells(1 TO 3) AS VARIANT, n AS LONG

FUNCTION Note$(t AS STRING)
  n = n + 1
  PRINT "note"; n; " "; t
  Note$ = t
END FUNCTION

SUB Take(a AS STRING, x AS VARIANT, b AS STRING)
  PRINT "never "; a; b
END SUB

Take Note$("first"), cells(1), Note$("second")
PRINT "n"; n
Take Note$("third"), cells(n + 2), Note$("fourth")
PRINT "not reached"
