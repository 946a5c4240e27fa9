' A file that is no picture (here a text file named .bmp) is refused with
' a clear error naming the file.
DIM B AS Bitmap, F AS File
F.Open "broken.bmp", 65535
F.WriteLine "BM this is not a bitmap"
F.Close
B.Width = 4
B.Height = 2
PRINT "before: "; B.Width
B.LoadFromFile "broken.bmp"
PRINT "not reached"
