' A small drawing program: shapes, text and a picture turned by Rotate, all
' drawn in a paint box that fills the form below its buttons and redraws
' whenever the form is resized. "Turn" turns the picture by another 30
' degrees, "Save" writes what the box shows to drawing.png.
DIM F AS Form, Box AS PaintBox, TurnButton AS Button, SaveButton AS Button
DIM Pic AS Bitmap, Turned AS Bitmap, Shot AS Bitmap, Whole AS Rect
DIM angle AS DOUBLE, n AS LONG

' The picture to turn: a sign with a border, a circle and a word. Rotate
' fills the corners that come from outside with the top-left pixel, which
' is left in the colour of the box behind.
SUB MakePicture
  Pic.Width = 120
  Pic.Height = 80
  Pic.FillRect 0, 0, 120, 80, RGB(235, 242, 250)
  Pic.FillRect 1, 1, 119, 79, RGB(255, 250, 220)
  Pic.FrameRect 1, 1, 119, 79, RGB(120, 60, 0)
  Pic.Ellipse 8, 8, 48, 48, RGB(120, 60, 0), RGB(255, 160, 0)
  Pic.TextOut 56, 20, "Tarn", RGB(0, 0, 128), -1
  Pic.Line 8, 64, 111, 64, RGB(0, 128, 0)
END SUB

' Turns a copy of the picture about its centre.
SUB TurnPicture
  n = Pic.Assign
  Turned.Assign = 0
  Turned.Rotate 60, 40, angle
END SUB

SUB Painted(Sender AS PaintBox)
  DIM w AS LONG, h AS LONG, x AS LONG, third AS LONG, title AS STRING
  w = Sender.Width
  h = Sender.Height
  Sender.FillRect 0, 0, w, h, RGB(235, 242, 250)
  FOR x = 0 TO w STEP 40
    Sender.Line x, 0, x, h - 1, RGB(210, 220, 235)
  NEXT
  FOR x = 0 TO h STEP 40
    Sender.Line 0, x, w - 1, x, RGB(210, 220, 235)
  NEXT
  Sender.FrameRect 0, 0, w, h, RGB(60, 80, 120)
  Sender.Ellipse 20, 20, w \ 3, h \ 2, RGB(0, 0, 160), RGB(150, 190, 255)
  third = w \ 3
  Sender.RoundRect third + 20, 20, third * 2, h \ 2, 24, 24, RGB(200, 60, 60)
  Sender.Ellipse third * 2 + 20, 20, w - 20, h \ 2, RGB(0, 120, 0), -1
  ' A wave of single pixels across the bottom.
  FOR x = 0 TO w - 1
    Sender.Pset x, h - 40 + 15 * SIN(x / 12), RGB(160, 0, 160)
  NEXT
  title = "Resize me: everything is drawn in OnPaint (" + STR$(w) + " x " + STR$(h) + ")"
  x = (w - Sender.TextWidth(title)) \ 2
  Sender.TextOut x, h \ 2 + 16, title, 0, -1
  ' The turned picture from the shared bitmap, in the lower left.
  n = Turned.Assign
  Sender.Draw 20, h \ 2 + 40, 0
  Sender.TextOut 150, h \ 2 + 80, "turned by " + STR$(angle) + " degrees", RGB(90, 90, 90), RGB(255, 255, 255)
END SUB

SUB Resized(Sender AS Form)
  Box.Width = F.ClientWidth
  Box.Height = F.ClientHeight - 40
END SUB

SUB Turn(Sender AS Button)
  angle = angle + 30
  IF angle >= 360 THEN angle = angle - 360
  TurnPicture
  F.Repaint
END SUB

SUB SaveDrawing(Sender AS Button)
  Whole.Right = Box.Width
  Whole.Bottom = Box.Height
  Shot.Width = Box.Width
  Shot.Height = Box.Height
  Shot.CopyRect Whole, Box, Whole
  Shot.SaveToFile "drawing.png"
  F.Caption = "Drawing - saved drawing.png"
END SUB

MakePicture
angle = 30
TurnPicture

F.Caption = "Drawing"
F.Width = 640
F.Height = 480
TurnButton.Parent = F
TurnButton.Caption = "Turn"
TurnButton.Left = 8
TurnButton.Top = 8
TurnButton.OnClick = Turn
SaveButton.Parent = F
SaveButton.Caption = "Save"
SaveButton.Left = 90
SaveButton.Top = 8
SaveButton.OnClick = SaveDrawing
Box.Parent = F
Box.Top = 40
Box.OnPaint = Painted
F.OnResize = Resized
Resized F
F.ShowModal
