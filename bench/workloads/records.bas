' Records: an array of 200,000 TYPE records (a LONG, a DOUBLE and a text
' field), filled, updated in five passes, then summed.
TYPE Rec
  id AS LONG
  value AS DOUBLE
  tag AS STRING * 8
END TYPE
DIM r(199999) AS Rec
DIM i AS LONG, pass AS LONG, hits AS LONG, total AS DOUBLE, ids AS DOUBLE
FOR i = 0 TO 199999
  r(i).id = i
  r(i).value = i * 0.5
  r(i).tag = "k" + STR$(i MOD 97)
NEXT
FOR pass = 1 TO 5
  FOR i = 0 TO 199999
    r(i).value = r(i).value + r(i).id MOD 7 - pass
    r(i).id = r(i).id + 3
  NEXT
NEXT
FOR i = 0 TO 199999
  total = total + r(i).value
  ids = ids + r(i).id
  IF MID$(r(i).tag, 2, 1) = "5" THEN hits = hits + 1
NEXT
PRINT total; " "; ids; " "; hits
