' Directories, files and the file search, in the test's own directory
DIM name$ AS STRING
MKDIR "work"
CHDIR "work"
PRINT RIGHT$(CURDIR$, 5)
RUNWAIT "cmd /c echo one> a.txt & echo three> c.txt & echo x> .hidden"
MKDIR "sub"
MKDIR "sub"
PRINT FILEEXISTS("a.txt"); DIREXISTS("sub"); FILEEXISTS("sub"); DIREXISTS("a.txt"); FILEEXISTS("none")
RENAME "a.txt", "b.txt"
RENAME "c.txt", "b.txt"
DELETEFILE "missing.txt"
name$ = DIRFIRST$("*.TXT", 0)
DO WHILE name$ <> ""
  PRINT name$; " "; FOUNDSIZE; " "; FOUNDATTR
  name$ = DIRNEXT$
LOOP
name$ = DIRFIRST$("*", 16 + 2)
DO WHILE name$ <> ""
  PRINT name$; " "; FOUNDATTR; ",";
  name$ = DIRNEXT$
LOOP
PRINT
RMDIR "sub"
DELETEFILE "c.txt"
PRINT DIREXISTS("sub"); FILEEXISTS("c.txt")
CHDIR ".."
RMDIR "work"
PRINT DIREXISTS("work")
CHDRIVE "D:"
PRINT RIGHT$(CURDIR$, 5) <> "/work"
