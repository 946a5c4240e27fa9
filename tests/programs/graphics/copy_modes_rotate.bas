' Copy modes combine source, destination and brush bit by bit; Rotate turns
' a picture about a point, rounds halves to even and takes points from
' outside the picture from its top-left pixel; the shared bitmap keeps the
' turned picture and the graphic source register hands pictures on.
DIM D AS Bitmap, S AS Bitmap, P AS Bitmap, Q AS Bitmap, Wide AS Bitmap
DIM One AS Rect, Four AS Rect, Two AS Rect
DIM modes(1 TO 12) AS LONG, names(1 TO 12) AS STRING
DIM i AS LONG, n AS LONG

SUB Fill3x3
  DIM x AS LONG, y AS LONG
  P.Width = 3
  P.Height = 3
  FOR y = 0 TO 2
    FOR x = 0 TO 2
      P.Pixel(x, y) = 1 + x + 3 * y
    NEXT
  NEXT
END SUB

SUB ShowPicture(title AS STRING, B AS Bitmap)
  DIM x AS LONG, y AS LONG, row AS STRING
  PRINT title
  FOR y = 0 TO B.Height - 1
    row = ""
    FOR x = 0 TO B.Width - 1
      row = row + " " + STR$(B.Pixel(x, y))
    NEXT
    PRINT row
  NEXT
END SUB

SUB SetRect(R AS Rect, l AS LONG, t AS LONG, rr AS LONG, b AS LONG)
  R.Left = l
  R.Top = t
  R.Right = rr
  R.Bottom = b
END SUB

SetRect One, 0, 0, 1, 1
PRINT "rect: "; One.Left; " "; One.Top; " "; One.Right; " "; One.Bottom
D.Width = 1
D.Height = 1
S.Width = 1
S.Height = 1
S.Pixel(0, 0) = &H00FF00
PRINT "default mode: "; HEX$(D.CopyMode)
DATA "copy", &HCC0020, "paint", &HEE0086, "and", &H8800C6, "invert", &H660046
DATA "erase", &H440328, "not copy", &H330008, "not erase", &H1100A6, "dst invert", &H550009
DATA "black", &H42, "white", &HFF0062, "merge copy", &HC000CA, "pat invert", &H5A0049
FOR i = 1 TO 12
  READ names(i), modes(i)
NEXT
FOR i = 1 TO 12
  D.Pixel(0, 0) = &H123456
  ' An empty frame draws nothing but sets the brush, the pattern of the
  ' copy modes that use one.
  D.FrameRect 5, 5, 5, 5, &H0F0F0F
  D.CopyMode = modes(i)
  D.CopyRect One, S, One
  PRINT names(i); ": "; HEX$(D.Pixel(0, 0)); " mode "; HEX$(D.CopyMode)
NEXT

' A copy stretches the source part over the destination.
Wide.Width = 2
Wide.Height = 1
Wide.Pixel(0, 0) = &HFF
Wide.Pixel(1, 0) = &HFF0000
D.Width = 4
D.Height = 2
D.CopyMode = &HCC0020
SetRect Four, 0, 0, 4, 2
SetRect Two, 0, 0, 2, 1
D.CopyRect Four, Wide, Two
ShowPicture "stretched copy:", D

Fill3x3
ShowPicture "picture:", P
P.Rotate 1, 1, 0
ShowPicture "turned by 0:", P
P.Rotate 1, 1, 90
ShowPicture "turned by 90 about the centre:", P
Fill3x3
P.Rotate 1, 1, 180
ShowPicture "turned by 180 about the centre:", P
Fill3x3
P.Rotate 1, 1, -90
ShowPicture "turned by -90:", P
' The shared bitmap holds the turned picture; a number assigns it.
Q.Assign = 0
ShowPicture "shared bitmap after the turn:", Q
Fill3x3
P.Rotate 0, 0, 90
ShowPicture "turned by 90 about the corner:", P

' Halves round to even: 0.5 to 0, 1.5 to 2, -0.5 to 0.
P.Width = 3
P.Height = 1
P.Pixel(0, 0) = 1
P.Pixel(1, 0) = 2
P.Pixel(2, 0) = 3
P.Rotate 0.75, 0, 180
ShowPicture "ties about 0.75:", P

' Reading Assign makes this bitmap the graphic source.
Fill3x3
n = P.Assign
Q.Assign = 0
ShowPicture "copied through the register:", Q

' An angle too large to turn by gives no point inside: all top-left.
Fill3x3
P.Rotate 1, 1, 1E308
ShowPicture "turned by 1E308:", P
