' Pictures saved and loaded again in each format, through a memory stream,
' and drawn from a file onto another canvas.
DIM Src AS Bitmap, Back AS Bitmap, Canvas AS Bitmap, Buf AS MemoryStream
DIM fmt(1 TO 3) AS STRING, i AS LONG

FUNCTION Channel(c AS LONG, k AS LONG) AS LONG
  Channel = (c \ (256 ^ k)) AND 255
END FUNCTION

' True when each channel of two colours is within 40 of the other.
FUNCTION Near(a AS LONG, b AS LONG) AS LONG
  DIM k AS LONG
  Near = -1
  FOR k = 0 TO 2
    IF ABS(Channel(a, k) - Channel(b, k)) > 40 THEN Near = 0
  NEXT
END FUNCTION

' The mean difference of the colour channels of two pictures of one size.
FUNCTION MeanDifference(A AS Bitmap, B AS Bitmap) AS DOUBLE
  DIM x AS LONG, y AS LONG, k AS LONG, total AS DOUBLE
  FOR y = 0 TO A.Height - 1
    FOR x = 0 TO A.Width - 1
      FOR k = 0 TO 2
        total = total + ABS(Channel(A.Pixel(x, y), k) - Channel(B.Pixel(x, y), k))
      NEXT
    NEXT
  NEXT
  MeanDifference = total / (A.Width * A.Height * 3)
END FUNCTION

' The largest difference of one colour channel between two pictures, or -1
' when their sizes differ.
FUNCTION Difference(A AS Bitmap, B AS Bitmap) AS LONG
  DIM x AS LONG, y AS LONG, k AS LONG, d AS LONG, worst AS LONG
  IF A.Width <> B.Width OR A.Height <> B.Height THEN
    Difference = -1
    EXIT FUNCTION
  END IF
  FOR y = 0 TO A.Height - 1
    FOR x = 0 TO A.Width - 1
      FOR k = 0 TO 2
        d = ABS(Channel(A.Pixel(x, y), k) - Channel(B.Pixel(x, y), k))
        IF d > worst THEN worst = d
      NEXT
    NEXT
  NEXT
  Difference = worst
END FUNCTION

Src.Width = 24
Src.Height = 16
Src.FillRect 0, 0, 24, 16, RGB(200, 220, 240)
Src.FillRect 2, 2, 12, 8, RGB(255, 0, 0)
Src.Ellipse 10, 4, 22, 15, 0, RGB(0, 128, 0)
Src.Line 0, 15, 23, 0, RGB(0, 0, 255)
Src.Pixel(23, 15) = RGB(1, 2, 3)

fmt(1) = "bmp"
fmt(2) = "png"
fmt(3) = "jpg"
FOR i = 1 TO 3
  Src.SaveToFile "picture." + fmt(i)
  Back.LoadFromFile "picture." + fmt(i)
  IF i < 3 THEN
    PRINT fmt(i); ": "; Back.Width; "x"; Back.Height; " difference "; Difference(Src, Back)
  ELSE
    ' JPEG loses detail at sharp edges; flat areas stay close.
    PRINT fmt(i); ": "; Back.Width; "x"; Back.Height; " red inside "; Near(Back.Pixel(6, 5), RGB(255, 0, 0)); " mean difference below 25 "; MeanDifference(Src, Back) < 25
  END IF
NEXT

' The file's content decides how it is read, not its name.
Src.SaveToFile "really_png.png"
Back.LoadFromFile "really_png.png"
PRINT "png by content: "; Difference(Src, Back)

Src.SaveToStream Buf
PRINT "stream holds a bitmap file: "; Buf.Size > 24 * 16 * 3
Buf.Position = 0
Back.Width = 1
Back.LoadFromStream Buf
PRINT "from the stream: "; Back.Width; "x"; Back.Height; " difference "; Difference(Src, Back)

' Drawing a file onto a canvas, whole and stretched.
DIM Whole AS Rect
Canvas.Width = 48
Canvas.Height = 16
Canvas.FillRect 0, 0, 48, 16, 0
Canvas.Draw 24, 0, "picture.png"
PRINT "drawn: "; Canvas.Pixel(24 + 2, 2) = RGB(255, 0, 0); " "; Canvas.Pixel(47, 15) = RGB(1, 2, 3); " "; Canvas.Pixel(23, 0)
Whole.Right = 12
Whole.Bottom = 8
Canvas.StretchDraw Whole, "picture.png"
PRINT "stretched: "; Canvas.Pixel(3, 2) = RGB(255, 0, 0); " "; Canvas.Pixel(0, 0) = RGB(200, 220, 240); " "; Canvas.Pixel(12, 8)
