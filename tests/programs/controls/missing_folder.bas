' A file list box pointed at a folder that does not exist stops the program
' with an error that names the folder; a file name that names no file in an
' existing folder only chooses nothing.
DIM Files AS FileListBox, Names AS StringList
MKDIR "here"
Names.AddItems "x"
Names.SaveToFile "here/one.txt"
Files.FileName = "here/none.txt"
PRINT "chosen: "; Files.ItemIndex; ", listed: "; Files.ItemCount
Files.Directory = "no/such/folder"
PRINT "not reached"
