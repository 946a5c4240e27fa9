' The graphic source register and the shared bitmap: reading image 3's
' Bitmap makes it the source, so a button's Glyph = 0 takes its picture;
' reading the Glyph makes the shared bitmap refer to the glyph itself, so a
' Rotate (whose working area is the shared bitmap) changes the glyph.
DIM I0 AS Image, I1 AS Image, I2 AS Image, I3 AS Image
DIM Btn AS Button, Q AS Bitmap, R AS Bitmap
DIM x AS LONG, y AS LONG, n AS LONG

SUB ShowPicture(title AS STRING, B AS Bitmap)
  DIM i AS LONG, j AS LONG, row AS STRING
  PRINT title
  FOR j = 0 TO B.Height - 1
    row = ""
    FOR i = 0 TO B.Width - 1
      row = row + " " + STR$(B.Pixel(i, j))
    NEXT
    PRINT row
  NEXT
END SUB

' An empty image gets a white picture of its own size when first drawn on.
I3.Width = 3
I3.Height = 3
PRINT "white at first: "; I3.Pixel(2, 2) = RGB(255, 255, 255)
FOR y = 0 TO 2
  FOR x = 0 TO 2
    I3.Pixel(x, y) = 1 + x + 3 * y
  NEXT
NEXT
n = I3.Bitmap
Btn.Glyph = 0
n = Btn.Glyph
Q.Assign = 0
ShowPicture "the button's glyph:", Q

' The turn goes into the shared bitmap, which is now the glyph.
Q.Rotate 1, 1, 90
R.Assign = 0
ShowPicture "the glyph after the turn:", R

' Images take the shared bitmap too; AutoSize fits the image to it.
I1.AutoSize = 1
I1.Bitmap = 0
PRINT "image 1: "; I1.Width; "x"; I1.Height; " top-left "; I1.Pixel(0, 0)
' Reading image 3's Bitmap again: a bitmap assigned 0 takes image 3.
n = I3.Bitmap
R.Assign = 0
PRINT "from image 3: "; R.Pixel(0, 0); " "; R.Pixel(2, 2)
' Rotate on an image turns the image's own picture.
I3.Rotate 1, 1, 180
PRINT "image 3 turned: "; I3.Pixel(0, 0); " "; I3.Pixel(2, 2)
