' Drawing on a bitmap without a display: pixels, lines, frames, fills,
' flood fill, ellipses and text, read back pixel by pixel.
DIM B AS Bitmap, T AS Bitmap
DIM x AS LONG, y AS LONG, w AS LONG, h AS LONG, inked AS LONG

FUNCTION Cell$(c AS LONG)
  SELECT CASE c
    CASE RGB(255, 255, 255): Cell$ = "."
    CASE 0: Cell$ = "#"
    CASE RGB(255, 0, 0): Cell$ = "r"
    CASE RGB(0, 0, 255): Cell$ = "b"
    CASE RGB(0, 255, 0): Cell$ = "g"
    CASE ELSE: Cell$ = "?"
  END SELECT
END FUNCTION

SUB Show(title AS STRING)
  DIM row AS STRING, i AS LONG, j AS LONG
  PRINT title
  FOR j = 0 TO B.Height - 1
    row = ""
    FOR i = 0 TO B.Width - 1
      row = row + Cell$(B.Pixel(i, j))
    NEXT
    PRINT row
  NEXT
END SUB

PRINT "empty: "; B.Empty
B.Width = 12
B.Height = 8
PRINT "empty: "; B.Empty; " size: "; B.Width; "x"; B.Height
' Corners in any order; right and bottom edges lie outside.
B.FrameRect 10, 6, 1, 1, 0
B.Pset 5.5, 3.5, RGB(255, 0, 0)
B.Pixel(2.7, 2.2) = RGB(0, 0, 255)
B.Line 0, 7, 11, 7, RGB(0, 0, 255)
Show "frame, pixels and line:"
PRINT "outside: "; B.Pixel(12, 0); " "; B.Pixel(-1, 3); " "; B.Pixel(50, 50)
PRINT "rounded read: "; Cell$(B.Pixel(5.5, 3.5)); Cell$(B.Pixel(2.4, 1.6))

B.FloodFill 4, 3, RGB(255, 0, 0), RGB(255, 255, 255)
Show "flood fill inside the frame:"
' A start point of another colour fills nothing.
B.FloodFill 0, 7, RGB(0, 255, 0), RGB(255, 255, 255)
PRINT "no fill: "; Cell$(B.Pixel(0, 7)); Cell$(B.Pixel(0, 0))

B.FillRect 0, 0, 12, 8, RGB(255, 255, 255)
B.FillRect 3, 2, 1, 1, 0
Show "fill with swapped corners:"

' An ellipse with fill -1 is an outline only.
B.FillRect 0, 0, 12, 8, RGB(255, 255, 255)
B.Ellipse 0, 0, 11, 7, 0, -1
PRINT "outline: centre "; Cell$(B.Pixel(5, 3)); " top "; Cell$(B.Pixel(5, 0)); " left "; Cell$(B.Pixel(0, 3)); " corner "; Cell$(B.Pixel(0, 0)); " past right "; Cell$(B.Pixel(11, 3))
B.Ellipse 0, 0, 11, 7, 0, RGB(0, 255, 0)
PRINT "filled: centre "; Cell$(B.Pixel(5, 3)); " top "; Cell$(B.Pixel(5, 0)); " corner "; Cell$(B.Pixel(0, 0))
B.RoundRect 0, 0, 12, 8, 4, 4, RGB(0, 0, 255)
PRINT "round rect: centre "; Cell$(B.Pixel(5, 3)); " edge "; Cell$(B.Pixel(5, 0)); " corner "; Cell$(B.Pixel(0, 0))

' Text: with a background the box of TextWidth by TextHeight is filled;
' without one the background is left alone.
T.Width = 80
T.Height = 30
w = T.TextWidth("Hi")
h = T.TextHeight("Hi")
PRINT "text has size: "; w > 0; " "; h > 0; " "; T.TextWidth("Hi Hi") > w
T.TextOut 0, 0, "Hi", 0, RGB(0, 255, 0)
PRINT "box corner green: "; T.Pixel(w - 1, h - 1) = RGB(0, 255, 0); " past box white: "; T.Pixel(w, 0) = RGB(255, 255, 255)
T.FillRect 0, 0, 80, 30, RGB(255, 255, 255)
T.TextOut 0, 0, "Hi", 0, -1
inked = 0
FOR y = 0 TO h - 1
  FOR x = 0 TO w - 1
    IF T.Pixel(x, y) <> RGB(255, 255, 255) THEN inked = inked + 1
  NEXT
NEXT
PRINT "no box: "; T.Pixel(w - 1, h - 1) = RGB(255, 255, 255); " inked: "; inked > 4
