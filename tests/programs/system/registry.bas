' The registry keeps keys and typed values between runs: written here,
' read back by a fresh run of this program, and written by two runs at once.
DIM r AS Registry
DIM i AS LONG, t AS DOUBLE, mode$, ok AS LONG
DIM bytes(0 TO 5) AS BYTE

SETENV "XDG_CONFIG_HOME=" + CURDIR$ + "/config"
mode$ = ARG$(1)

IF mode$ = "read" THEN
  ' A fresh process: everything comes from the store.
  PRINT "exists: "; r.KeyExists("Software\Tarn Test\Settings"); " missing: "; r.KeyExists("Software\Nobody")
  PRINT "open: "; r.OpenKey("Software\Tarn Test\Settings", 0); " at "; r.CurrentPath
  PRINT "count: "; r.ReadInteger("Count"); " name: "; r.ReadString("Name"); " ratio: "; r.ReadFloat("Ratio")
  PRINT "types: "; r.DataType("Count"); r.DataType("Name"); r.DataType("Ratio"); r.DataType("Blob"); r.DataType("none")
  PRINT "sizes: "; r.DataSize("Count"); " "; r.DataSize("Name"); " "; r.DataSize("Blob"); " "; r.DataSize("none")
  PRINT "blob byte after 1: "; r.ReadBinaryByte("Blob", 1); " values: "; r.ValueCount
  r.CloseKey
  ok = r.OpenKey("Software\Tarn Test", 0)
  PRINT "subkeys: "; r.KeyCount; " "; r.KeyName(0); " "; r.KeyName(1); " ["; r.KeyName(7); "]"
  END
END IF

IF mode$ = "writer" THEN
  ok = r.OpenKey("Software\Tarn Test\Shared", 1)
  FOR i = 1 TO 100
    r.WriteInteger ARG$(2) + STR$(i), i
  NEXT
  IF ARG$(2) = "a" THEN r.WriteString "a done", "yes"
  END
END IF

PRINT "create: "; r.OpenKey("Software\Tarn Test\Settings", 1); " key open: "; r.CurrentKey <> 0
r.WriteInteger "Count", -42
r.WriteString "Name", "Tarnwick"
r.WriteFloat "Ratio", 0.375
FOR i = 0 TO 5: bytes(i) = i * 50: NEXT
r.WriteBinaryData "Blob", bytes, 4
r.WriteString "Temp", "gone soon"
PRINT "delete value: "; r.DeleteValue("Temp"); " again: "; r.DeleteValue("Temp")
r.RenameValue "Name", "Title"
r.RenameValue "Title", "Name"
PRINT "value exists: "; r.ValueExists("Name"); " "; r.ValueExists("Temp")
PRINT "relative create: "; r.CreateKey("Inner"); " has subkeys: "; r.HasSubKeys
r.MoveKey "Inner", "\Software\Tarn Test\Moved", 1
r.CloseKey
PRINT "moved: "; r.KeyExists("Software\Tarn Test\Moved"); " "; r.KeyExists("Software\Tarn Test\Settings\Inner")

' Each root key is a store of its own; a number that names no root has none.
r.RootKey = -2147483646
PRINT "other root: "; r.RootKey; " "; r.KeyExists("Software\Tarn Test"); " "; r.OpenKey("Machine\Key", 1)
PRINT "its file: "; FILEEXISTS(CURDIR$ + "/config/tarn/registry/HKEY_LOCAL_MACHINE.reg") <> 0
r.RootKey = 5
PRINT "no root: "; r.OpenKey("Software", 1); " "; r.KeyExists(""); " "; r.CurrentPath; "|"
r.RootKey = -2147483647

' A value of another type, and a missing one, are errors.
ok = r.OpenKey("Software\Tarn Test\Settings", 0)
RUNWAIT ARG$(0) + " read"

' Two writers at once; neither may lose the other's values.
RUN ARG$(0) + " writer a"
RUNWAIT ARG$(0) + " writer b"
t = TIMER
DO
  ok = r.OpenKey("\Software\Tarn Test\Shared", 0)
  IF ok THEN IF r.ValueExists("a done") THEN EXIT DO
  SLEEP 0.05
LOOP WHILE TIMER - t < 20
ok = 0
FOR i = 1 TO 100
  IF r.ReadInteger("a" + STR$(i)) = i AND r.ReadInteger("b" + STR$(i)) = i THEN ok = ok + 1
NEXT
PRINT "shared values: "; r.ValueCount; " both right: "; ok
PRINT "wrong type: ";
PRINT r.ReadInteger("a done")
