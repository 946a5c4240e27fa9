' Loading a picture that is not there stops the program with the file error.
DIM B AS Bitmap
B.Width = 4
PRINT "before"
B.LoadFromFile "no_such_picture.bmp"
PRINT "not reached"
