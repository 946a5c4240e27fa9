' Driving another program over the automation bus: creation, method calls
' with their argument types, properties read and assigned, member numbers,
' objects handed between automation objects, and a failing call.
DIM calc AS OleObject, child AS OleObject, none AS OleObject
DIM v AS VARIANT

PRINT "unknown: "; none.CreateObject("org.tarn.NoSuchService"); " class id: "; none.CreateObject("{00000000-0000-0000-0000-000000000000}")
PRINT "create: "; calc.CreateObject("org.tarn.TestCalc")

v = calc.Invoke("Signature", 2, 2.5, "x", -7)
PRINT "arguments arrive as: "; v
v = calc.Invoke("Add", 2, 3)
PRINT "add: "; v
v = calc.Invoke("Add", 2, 0.5)
PRINT "add with a fraction: "; v
v = calc.Invoke("Concat", "ab", "cd")
PRINT "concat: "; v
v = calc.Invoke("IsPositive", 3)
PRINT "true: "; v;
v = calc.Invoke("IsPositive", -3)
PRINT " false: "; v

v = calc.Invoke("Name")
PRINT "property: "; v;
calc.Invoke("Name") = "renamed"
v = calc.Invoke("Name")
PRINT " assigned: "; v
calc.Invoke "Remember", 42
v = calc.Invoke("LastValue")
PRINT "remembered: "; v
PRINT "member numbers: "; calc.DispId("Add"); " "; calc.DispId("count"); " "; calc.DispId("Nothing")

child.GetObjectProperty calc, "Child"
v = child.Invoke("Name")
PRINT "child: "; v
calc.SetObjectProperty "Partner", child
v = calc.Invoke("Partner")
PRINT "partner: "; v

PRINT "attached: "; none.GetActiveObject("org.tarn.TestCalc/org/tarn/TestCalc/child#org.tarn.TestCalc")
v = none.Invoke("Name")
PRINT "by path: "; v

calc.Invoke "Fail"
PRINT "not reached"
