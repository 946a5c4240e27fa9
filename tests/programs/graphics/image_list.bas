' An image list: pictures added from files (one of the wrong size is
' refused with a message, and the program goes on), drawn onto a canvas
' with their mask colour see-through, handed to the shared bitmap, deleted.
DIM L AS ImageList, Pic AS Bitmap, Big AS Bitmap, C AS Bitmap, Q AS Bitmap
DIM n AS LONG

FUNCTION Cell$(c AS LONG)
  SELECT CASE c
    CASE RGB(255, 255, 255): Cell$ = "."
    CASE 0: Cell$ = "#"
    CASE RGB(255, 0, 0): Cell$ = "r"
    CASE RGB(0, 0, 255): Cell$ = "b"
    CASE ELSE: Cell$ = "?"
  END SELECT
END FUNCTION

SUB ShowRow(B AS Bitmap, y AS LONG)
  DIM x AS LONG, row AS STRING
  FOR x = 0 TO B.Width - 1
    row = row + Cell$(B.Pixel(x, y))
  NEXT
  PRINT row
END SUB

PRINT "default size: "; L.Width; "x"; L.Height; " count "; L.Count
L.Width = 4
L.Height = 4
Pic.Width = 4
Pic.Height = 4
Pic.FillRect 0, 0, 4, 4, RGB(255, 0, 0)
Pic.Pixel(0, 0) = RGB(0, 255, 0)
Pic.SaveToFile "red.bmp"
Pic.FillRect 0, 0, 4, 4, RGB(0, 0, 255)
Pic.SaveToFile "blue.bmp"
Big.Width = 5
Big.Height = 4
Big.SaveToFile "big.bmp"

L.AddFile "red.bmp", RGB(0, 255, 0)
L.AddFile "big.bmp", 0
L.AddFile "blue.bmp", RGB(0, 255, 0)
PRINT "count after adding: "; L.Count
L.InsertFile 0, "blue.bmp", RGB(0, 255, 0)
L.InsertFile 9, "red.bmp", RGB(0, 255, 0)
L.InsertFile -1, "red.bmp", RGB(0, 255, 0)
PRINT "count after inserting: "; L.Count

C.Width = 16
C.Height = 4
C.FillRect 0, 0, 16, 4, 0
FOR n = 0 TO 3
  L.DrawImage C, n * 4, 0, n
NEXT
PRINT "drawn (blue, red, blue, none):"
ShowRow C, 0
ShowRow C, 1

n = L.GetBitmap(1)
Q.Assign = 0
PRINT "image "; n; " as a bitmap: "; Q.Width; "x"; Q.Height
ShowRow Q, 0
ShowRow Q, 1

L.Delete 0
PRINT "after delete: "; L.Count
L.DrawImage C, 0, 0, 0
ShowRow C, 1
L.Clear
PRINT "after clear: "; L.Count
L.AddFile "red.bmp", -1
L.Width = 8
PRINT "a new size empties the list: "; L.Count
