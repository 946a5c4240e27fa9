' TARNWICK: turns a text file of capture histories with dead recoveries into
' an input file for the analysis program BRAMLING, with the data and a sample
' multistate model, and runs BRAMLING on it.
'
' Started without options it is a window program: a form with a File and a
' Help menu, four code fields, two option groups, a preview of the input and
' a view of the converted file. Started with --convert it converts one file
' in batch mode without showing the form (see Usage below).
'
' Three procedures carry the program: ConvertData reads the input and writes
' the output, MenuCommand serves every command of the two menus, and
' CodeFieldChanged keeps the code labels in step with their fields.

' ---------------------------------------------------------------------------
' The platform's C library: standard error and the exit status of batch runs.
DECLARE FUNCTION WriteHandle LIB "libc.so.6" ALIAS "write" (handle AS LONG, text AS STRING, size AS LONG) AS LONG
DECLARE SUB ExitProcess LIB "libc.so.6" ALIAS "_exit" (status AS LONG)
DECLARE FUNCTION SystemMessage LIB "libc.so.6" ALIAS "strerror" (code AS LONG) AS STRING

' ---------------------------------------------------------------------------
' Shared state.
DIM RowUnit AS DOUBLE                 ' vertical layout unit of the form
DIM ProgramDir AS STRING              ' directory of the running executable
DIM OutputName AS STRING              ' the file written for BRAMLING
DIM StratumCount AS DOUBLE            ' S: live strata codes
DIM RecoveryStratumCount AS DOUBLE    ' R: recovery strata codes
DIM AgeCount AS DOUBLE                ' A: age classes, at least 1
DIM GroupCount AS DOUBLE              ' G: groups
DIM OccasionCount AS DOUBLE           ' T: capture occasions
DIM RecordCount AS DOUBLE             ' records in the input file
DIM CellStride AS DOUBLE              ' cells per live stratum: max(S, R)
DIM ParameterCount AS DOUBLE          ' running parameter number of the model
DIM ReleaseTable() AS DOUBLE          ' (group, age, occasion, stratum)
DIM RecaptureTable() AS DOUBLE        ' (group, age, release, next capture, cell) in one
                                      ' dimension: the cell's index is
                                      ' (group * A + age) * RecaptureClass + release *
                                      ' RecaptureRow + next * RecaptureCells + cell
DIM RecaptureCells AS DOUBLE          ' cells per next capture occasion: S * max(S, R) + 1
DIM RecaptureRow AS DOUBLE            ' cells per release occasion
DIM RecaptureClass AS DOUBLE          ' cells per group and age class
DIM RecoveryTable() AS DOUBLE         ' (group, age, last release, recovery time, cell)
DIM ReleasesCounted AS LONG           ' 1: ReleaseTable counts every release itself
DIM InitialValues() AS DOUBLE         ' initial parameter values
DIM HistoryBytes() AS BYTE            ' the current history, a byte per occasion
DIM StratumOfByte() AS DOUBLE         ' (byte) its live stratum, 0 for none
' Plain records of up to ten occasions are counted by their chunks: the
' strata of occasions 1 to 6 and 7 to 10 read as digits of base S + 1
' (Chunked; see ConvertData and CountChunks).
DIM Chunked AS LONG                   ' 1: records are counted in FirstChunks and SecondChunks
DIM DigitBase AS DOUBLE               ' S + 1
DIM PairBase AS DOUBLE                ' (S + 1) ^ 2
DIM HistoryWords() AS WORD            ' the current history, two occasions per word
DIM PairCode() AS DOUBLE              ' (word) its two occasions' strata as two digits
DIM FirstChunks() AS DOUBLE           ' (code of occasions 1 to 6) the sum of counts
DIM SecondChunks() AS DOUBLE          ' (last capture before 7, code of 7 to 10) the same
DIM ExitOfFirst() AS DOUBLE           ' (code of 1 to 6) its last capture, times (S + 1) ^ 4
DIM MessageText AS STRING             ' texts of the help and About boxes
DIM LineBreak AS STRING               ' line separator of message texts

DIM BatchMode AS LONG                 ' 1: converting from the command line
DIM Converting AS LONG                ' 1 while ConvertData runs
DIM BatchFailed AS LONG               ' 1 when a batch conversion was refused
DIM ServingEvents AS LONG             ' 1 while a conversion lets window events run
DIM InputOpen AS LONG                 ' 1 while ConvertData has the input file open
DIM OutputOpen AS LONG                ' 1 while ConvertData writes the output file
DIM SavedProgress AS DOUBLE           ' the gauge before the conversion started
DIM SavedLabel AS STRING              ' the converted-file label before it started
DIM FieldState AS LONG                ' how FieldNumber read its last field
DIM LenientCount AS DOUBLE            ' lines with a field read leniently
DIM LenientLines AS STRING            ' the first few of those line numbers
DIM LenientLine AS DOUBLE             ' the last line noted there
DIM WarningText AS STRING             ' the warning of the last conversion
DIM ReadSummary AS STRING             ' "N lines read in K seconds"
DIM StartupStatus AS LONG             ' result of a write at start-up

' The size of a conversion. Tables and output grow with the square of the
' number of occasions: a conversion that needs more than SizeBound table
' cells and written values together is refused before anything is written
' (697 occasions with two live strata and one recovery stratum, 487 with
' the default codes). The window shows the first lines of the output, at
' most ViewLines lines and ViewChars characters: laying out long lines is
' what makes a full view slow.
CONST SizeBound = 10000000
CONST ViewLines = 10000
CONST ViewChars = 2000000
DIM LinesWritten AS DOUBLE            ' lines written to the output file so far
DIM LinesShown AS DOUBLE              ' of those, the lines in the converted view
DIM CharsShown AS DOUBLE              ' the characters of the lines shown
DIM ViewFull AS LONG                  ' 1 once a line did not fit into the view

' Settings of a batch run, from the command line.
DIM OptLive AS STRING, OptRecovery AS STRING, OptGroups AS STRING, OptAges AS STRING
DIM OptInput AS STRING, OptOutput AS STRING
DIM OptOpen AS STRING                 ' a data file given alone: opened in the window
DIM OptLDLD AS LONG, OptSeber AS LONG, OptStrict AS LONG


' ---------------------------------------------------------------------------
' Messages. In the window they appear in a message box; in batch mode they
' go to standard error.
SUB ShowMessage(text AS STRING)
  DIM n AS LONG
  IF BatchMode THEN
    n = WriteHandle(2, "tarnwick: " + text + CHR$(10), LEN(text) + 11)
  ELSE
    MESSAGE text
  END IF
END SUB

' A message after which the program cannot go on: it ends, in batch mode with
' a failing exit status.
SUB Fatal(text AS STRING)
  ShowMessage text
  IF BatchMode THEN ExitProcess 1
  END
END SUB

' Why a file could not be opened, in the system's words: it is not there,
' it is a folder, or it may not be read (or written).
FUNCTION OpenFailure(path AS STRING, writing AS LONG) AS STRING
  DIM folder AS STRING, p AS LONG
  IF DIREXISTS(path) THEN
    OpenFailure = SystemMessage(21)
    EXIT FUNCTION
  END IF
  IF writing THEN
    folder = "."
    p = LASTPOS(path, "/")
    IF p > 1 THEN folder = LEFT$(path, p - 1)
    IF p = 1 THEN folder = "/"
    IF DIREXISTS(folder) = 0 THEN
      OpenFailure = SystemMessage(2)
      EXIT FUNCTION
    END IF
  ELSEIF FILEEXISTS(path) = 0 THEN
    OpenFailure = SystemMessage(2)
    EXIT FUNCTION
  END IF
  OpenFailure = SystemMessage(13)
END FUNCTION

' A number field of a record, read as VAL reads it, without letting VAL stop
' the program. FieldState tells how it went: 0 the field is a number as a
' whole (or empty), 1 VAL reads a number from a field that is not one ("4x",
' "q"), 2 VAL could not read it at all (a lone sign), 3 it is beyond the
' range of numbers.
FUNCTION FieldNumber(text AS STRING) AS DOUBLE
  DIM c AS STRING, i AS LONG, n AS LONG, collected AS LONG, digits AS LONG
  DIM signAllowed AS LONG, sepSeen AS LONG, expSeen AS LONG, expNegative AS LONG
  DIM expValue AS DOUBLE, magnitude AS DOUBLE, intDigits AS LONG, fracZeros AS LONG
  DIM significant AS STRING, whole AS LONG
  FieldState = 0
  FieldNumber = 0
  IF text = "" THEN EXIT FUNCTION
  ' Plain digits, the common case, need no more than this.
  c = LEFT$(text, 1)
  IF c >= "0" AND c <= "9" AND LEN(text) < 300 THEN
    IF INSTR(text, "e") = 0 AND INSTR(text, "E") = 0 THEN
      FieldNumber = VAL(text)
      IF STR$(FieldNumber) = text THEN EXIT FUNCTION
    END IF
  END IF
  ' VAL's own scan: the text it collects, whether that is a number, and how
  ' large it is.
  n = LEN(text)
  signAllowed = 1
  whole = 1
  FOR i = 1 TO n
    c = MID$(text, i, 1)
    IF c = "." THEN
      IF sepSeen OR expSeen THEN whole = 0: EXIT FOR
      sepSeen = 1: signAllowed = 0
    ELSEIF c = "+" OR c = "-" THEN
      IF signAllowed = 0 THEN whole = 0: EXIT FOR
      signAllowed = 0
      IF expSeen AND c = "-" THEN expNegative = 1
    ELSEIF c = "E" OR c = "e" THEN
      IF expSeen OR collected = 0 THEN whole = 0: EXIT FOR
      expSeen = 1: signAllowed = 1
    ELSEIF c >= "0" AND c <= "9" THEN
      signAllowed = 0
      IF expSeen THEN
        ' The conversion reads exponent digits only while the exponent is
        ' below 500; one more makes the text no number.
        IF expValue >= 500 THEN FieldState = 2: EXIT FUNCTION
        expValue = expValue * 10 + ASC(c) - 48
      ELSE
        digits = digits + 1
        IF significant = "" AND c = "0" THEN
          IF sepSeen THEN fracZeros = fracZeros + 1
        ELSE
          IF sepSeen = 0 THEN intDigits = intDigits + 1
          IF LEN(significant) < 17 THEN significant = significant + c
        END IF
      END IF
    ELSEIF c <> " " THEN
      whole = 0: EXIT FOR
    END IF
    collected = collected + 1
  NEXT
  IF collected = 0 THEN FieldState = 1: EXIT FUNCTION
  IF digits = 0 AND sepSeen = 0 THEN FieldState = 2: EXIT FUNCTION
  ' The power of ten of the leading digit decides whether a double holds it.
  IF significant <> "" THEN
    IF intDigits > 0 THEN magnitude = intDigits - 1 ELSE magnitude = -fracZeros - 1
    IF expNegative THEN magnitude = magnitude - expValue ELSE magnitude = magnitude + expValue
    IF magnitude > 308 THEN FieldState = 3: EXIT FUNCTION
    IF magnitude = 308 AND VAL("0." + significant) >= 0.17976931348623158 THEN FieldState = 3: EXIT FUNCTION
  END IF
  FieldNumber = VAL(text)
  IF whole = 0 OR digits = 0 THEN FieldState = 1
END FUNCTION

' F(x): a count with two decimals, as the data lines carry them.
FUNCTION Fixed(x AS DOUBLE) AS STRING
  Fixed = FMT$("%f", x)
END FUNCTION

' A row of a parameter index matrix: `count` entries `entry`, separated by
' single blanks, closed by ";". The first entry may differ from the others.
FUNCTION IndexRow(first AS STRING, entry AS STRING, count AS DOUBLE) AS STRING
  IndexRow = first + SUBST$(STRING$(count - 1, "A"), "A", " " + entry) + ";"
END FUNCTION

' A conversion that stops before anything is written. `status` goes to the
' status line, `boxText` to a message box (to standard error in batch mode),
' and the window is as it was before the conversion: the gauge, the label of
' the converted view and the commands. The earlier output file is untouched.
SUB Refuse(status AS STRING, boxText AS STRING)
  IF InputOpen THEN InputFile.Close
  InputOpen = 0
  Converting = 0
  BatchFailed = 1
  ProgressGauge.Progress = SavedProgress
  ConvertedLabel.Caption = SavedLabel
  StatusLine.SimpleText = status
  ShowMessage boxText
END SUB

' BRAMLING could not be run or failed: the status line says why, and so does
' a box, with the command that was run.
SUB RunFailed(why AS STRING, commandLine AS STRING)
  StatusLine.SimpleText = why
  MESSAGE why + "." + LineBreak + LineBreak + "Command: " + commandLine
END SUB

' A record that cannot be counted: the file, the line and the problem.
SUB RefuseLine(file AS STRING, lineNo AS DOUBLE, problem AS STRING)
  DIM where AS STRING
  where = FMT$("%s, line %d: %s", file, lineNo, problem)
  Refuse where, where + ". Nothing was written."
END SUB

' What to say about the number field `text` that FieldNumber has just read
' on line `lineNo`: nothing when it is a number; a field that VAL reads only
' leniently is noted for the warning (or refused with --strict); one that
' it cannot read is refused.
FUNCTION FieldProblem(what AS STRING, text AS STRING, lineNo AS DOUBLE) AS STRING
  DIM shown AS STRING
  FieldProblem = ""
  IF FieldState = 0 THEN EXIT FUNCTION
  shown = text
  IF LEN(shown) > 40 THEN shown = LEFT$(shown, 40) + "..."
  IF FieldState = 3 THEN
    FieldProblem = FMT$("the %s ""%s"" is beyond the range of numbers", what, shown)
    EXIT FUNCTION
  END IF
  IF FieldState = 2 OR OptStrict THEN
    FieldProblem = FMT$("the %s ""%s"" is not a number", what, shown)
    EXIT FUNCTION
  END IF
  ' Read leniently: counted once per line.
  IF lineNo <> LenientLine THEN
    LenientLine = lineNo
    LenientCount = LenientCount + 1
    IF LenientCount <= 5 THEN
      IF LenientLines <> "" THEN LenientLines = LenientLines + ", "
      LenientLines = LenientLines + STR$(lineNo)
    END IF
  END IF
END FUNCTION

' One line of the output file. The window also shows the first lines in
' the converted view while they fit; batch mode keeps no copy.
SUB WriteOut(text AS STRING)
  OutputFile.WriteLine text
  LinesWritten = LinesWritten + 1
  IF BatchMode OR ViewFull THEN EXIT SUB
  IF LinesShown < ViewLines AND CharsShown + LEN(text) <= ViewChars THEN
    ConvertedView.AddLines text
    LinesShown = LinesShown + 1
    CharsShown = CharsShown + LEN(text)
  ELSE
    ViewFull = 1
  END IF
END SUB

' Before the first line of a conversion: nothing written or shown yet.
SUB StartOutput
  LinesWritten = 0: LinesShown = 0: CharsShown = 0: ViewFull = 0
END SUB

' Closes the converted view with the number of lines it does not show.
SUB ViewShowsMore
  IF BatchMode = 0 AND LinesWritten > LinesShown THEN
    ConvertedView.AddLines FMT$("... %d more lines in %s", LinesWritten - LinesShown, OutputName)
  END IF
END SUB

' The table cells and written values of a conversion with t occasions and
' the codes of this one: the three count tables as ConvertData creates them,
' and the entries of the data lines and of the parameter index matrices, all
' once per group and age class.
FUNCTION ConversionSize(t AS DOUBLE) AS DOUBLE
  DIM s AS DOUBLE, r AS DOUBLE, passes AS DOUBLE, tables AS DOUBLE, entries AS DOUBLE
  s = StratumCount
  r = RecoveryStratumCount
  passes = AgeCount
  IF GroupCount > 1 THEN passes = passes * GroupCount
  tables = (t + 1) * (s + 1) + ((t + 1) * (t + 1) + (t + 2) * (t + 2)) * (s * CellStride + 1)
  ' Rows of t - i + 1 entries for i = 1 to t hold t (t + 1) / 2 of them,
  ' rows of t - i entries t (t - 1) / 2.
  entries = (s * r + s + 1 + r + (s + 1) * r) * t * (t + 1) / 2
  entries = entries + (s * s + (s + 1) * s + s) * t * (t - 1) / 2
  ConversionSize = passes * (tables + entries)
END FUNCTION

' Refuses a conversion whose tables and output would exceed SizeBound, with
' the largest number of occasions these codes allow; gives 1 when refused.
' Nothing has been created or written yet.
FUNCTION SizeRefused(InputName AS STRING) AS LONG
  DIM low AS DOUBLE, high AS DOUBLE, middle AS DOUBLE, Problem AS STRING
  SizeRefused = 0
  IF ConversionSize(OccasionCount) <= SizeBound THEN EXIT FUNCTION
  low = 0
  high = INT(OccasionCount)
  WHILE high - low > 1
    middle = INT((low + high) / 2)
    IF ConversionSize(middle) <= SizeBound THEN low = middle ELSE high = middle
  WEND
  Problem = FMT$("the history has %s occasions; with these codes at most %d fit in the bound of %d table cells and written values", STR$(OccasionCount), low, SizeBound)
  RefuseLine InputName, 1, Problem
  SizeRefused = 1
END FUNCTION

' The releases of one age class, from the live recaptures: every capture of
' a record is counted in RecaptureTable, at release occasion 0 when it is the
' record's first, so the releases at occasion i in stratum s are the sum of
' the recaptures at i into s, over every earlier occasion and every stratum
' before. The sum is the same in any order while every count added was a
' whole number of at most four digits; ConvertData counts the releases
' directly from the first count that is not (see ReleasesCounted).
SUB CountReleasesFromRecaptures
  DIM g AS DOUBLE, i AS DOUBLE, s AS DOUBLE, last AS DOUBLE, before AS DOUBLE, total AS DOUBLE
  IF Chunked THEN CountChunks
  FOR g = 0 TO IIF(GroupCount > 1, GroupCount - 1, 0)
    FOR i = 1 TO OccasionCount
      FOR s = 1 TO StratumCount
        total = 0
        FOR last = 0 TO i - 1
          FOR before = 0 TO StratumCount - 1
            total = total + RecaptureTable(g * RecaptureClass + last * RecaptureRow + i * RecaptureCells + before * CellStride + s)
          NEXT
        NEXT
        ReleaseTable(g, 0, i, s) = total
      NEXT
    NEXT
  NEXT
  ReleasesCounted = 1
END SUB

' The recaptures of the records counted by their chunks go into
' RecaptureTable, and the chunk sums are cleared; from then on every record
' is counted occasion by occasion (Chunked is 0). Every sum is a whole
' number (see ReleasesCounted), so the order of the additions does not
' change the cells.
SUB CountChunks
  DIM k AS DOUBLE, e AS DOUBLE, i AS DOUBLE, p AS DOUBLE, row AS DOUBLE, n AS DOUBLE
  DIM code AS DOUBLE, scale AS DOUBLE
  Chunked = 0
  ' Occasions 1 to 6, from release occasion 0 on.
  FOR k = 0 TO PairBase * PairBase * PairBase - 1
    n = FirstChunks(k)
    IF n THEN
      row = 0
      scale = PairBase * PairBase * PairBase / DigitBase
      FOR i = 1 TO 6
        p = INT(k / scale) MOD DigitBase
        IF p THEN
          RecaptureTable(row + i * RecaptureCells + p) = RecaptureTable(row + i * RecaptureCells + p) + n
          row = i * RecaptureRow + (p - 1) * CellStride
        END IF
        scale = scale / DigitBase
      NEXT
      FirstChunks(k) = 0
    END IF
  NEXT
  ' Occasions 7 to 10, from the last capture before them on.
  FOR k = 0 TO (6 * StratumCount + 1) * PairBase * PairBase - 1
    n = SecondChunks(k)
    IF n THEN
      e = INT(k / (PairBase * PairBase))
      code = k - e * PairBase * PairBase
      row = 0
      IF e THEN
        i = INT((e - 1) / StratumCount) + 1
        p = e - (i - 1) * StratumCount
        row = i * RecaptureRow + (p - 1) * CellStride
      END IF
      scale = PairBase * PairBase / DigitBase
      FOR i = 7 TO 10
        p = INT(code / scale) MOD DigitBase
        IF p THEN
          RecaptureTable(row + i * RecaptureCells + p) = RecaptureTable(row + i * RecaptureCells + p) + n
          row = i * RecaptureRow + (p - 1) * CellStride
        END IF
        scale = scale / DigitBase
      NEXT
      SecondChunks(k) = 0
    END IF
  NEXT
END SUB

' ---------------------------------------------------------------------------
' Reads the chosen input file, counts releases, live recaptures and dead
' recoveries, and writes the BRAMLING input file.
SUB ConvertData
  DIM LiveCodes AS STRING, RecoveryCodes AS STRING, GroupCodes AS STRING, AgeCodes AS STRING
  DIM InputName AS STRING, LDLD AS DOUBLE, Seber AS DOUBLE
  DIM CurrentRecord AS STRING, History AS STRING, Problem AS STRING
  DIM BadCodes AS DOUBLE, i AS DOUBLE, j AS DOUBLE, k AS DOUBLE, n AS DOUBLE, p AS DOUBLE
  DIM g AS DOUBLE, a AS DOUBLE, s AS DOUBLE, s2 AS DOUBLE, r AS DOUBLE, m AS DOUBLE
  DIM FieldCount AS DOUBLE, First AS DOUBLE, Last AS DOUBLE
  DIM RecoveryTime AS DOUBLE, RecoveryStratum AS DOUBLE, Individuals AS DOUBLE
  DIM StartTime AS DOUBLE, ModelSize AS DOUBLE, NextEvents AS DOUBLE, TimeTop AS DOUBLE
  DIM OddLength AS DOUBLE, LastAge AS DOUBLE, LastCell AS DOUBLE
  DIM d AS STRING, Tag AS STRING, NameTag AS STRING, Text AS STRING
  DIM Survival AS STRING, Young AS STRING, Entry AS STRING, Released AS DOUBLE, Cell AS DOUBLE
  DIM AgeAt() AS DOUBLE, NulByte AS STRING, LiveLookup AS STRING, Special AS DOUBLE
  DIM NoCaptures AS STRING, Block AS STRING, NulInFile AS DOUBLE, Row AS DOUBLE, GroupRow AS DOUBLE
  DIM HistoryBase AS DOUBLE, FieldLimit AS DOUBLE

  IF OpenDialog.FileName = "*.*" THEN
    ShowMessage "You need to open an input file first!"
    BatchFailed = 1
    EXIT SUB
  END IF
  ' What a refused conversion puts back.
  SavedProgress = ProgressGauge.Progress
  SavedLabel = ConvertedLabel.Caption
  StatusLine.SimpleText = " "
  LenientCount = 0: LenientLines = "": LenientLine = 0: WarningText = ""
  IF BatchMode = 0 THEN OutputName = "tarnwick.out"
  ConvertedLabel.Caption = "Output file:" + OutputName

  ' The settings are taken once: the form stays usable while the records are
  ' read, and edits made meanwhile must not change this conversion.
  LiveCodes = RecapCodesEdit.Text
  RecoveryCodes = RecovCodesEdit.Text
  GroupCodes = GroupCodesEdit.Text
  AgeCodes = AgeCodesEdit.Text
  LDLD = LDLDButton.Checked <> 0
  Seber = SeberButton.Checked <> 0
  InputName = OpenDialog.FileName

  AgeCount = LEN(AgeCodes)
  IF AgeCount = 0 THEN AgeCount = 1
  StratumCount = LEN(LiveCodes)
  RecoveryStratumCount = LEN(RecoveryCodes)
  IF StratumCount = 0 THEN
    Text = "Error: Recap Strata Codes is empty; enter the live strata codes, such as ABC"
    Refuse Text, Text
    EXIT SUB
  END IF
  BadCodes = 0
  FOR i = 1 TO RecoveryStratumCount
    IF MID$(RecoveryCodes, i, 1) <> STR$(i) THEN BadCodes = 1
  NEXT
  IF BadCodes THEN
    ' The user corrects the field and converts again.
    Text = FMT$("Error: Recovery strata codes must be integers from 1 to %d", RecoveryStratumCount)
    Refuse Text, Text
    EXIT SUB
  END IF
  GroupCount = LEN(GroupCodes)

  ' Every (live stratum, recovery stratum) pair has a cell of its own, also
  ' when there are more recovery strata than live ones.
  CellStride = StratumCount
  IF RecoveryStratumCount > CellStride THEN CellStride = RecoveryStratumCount

  ' The sample model's parameters must fit the table of initial values.
  ModelSize = StratumCount * AgeCount + StratumCount * StratumCount + RecoveryStratumCount
  IF RecoveryStratumCount > 1 THEN ModelSize = ModelSize + StratumCount * RecoveryStratumCount
  IF ModelSize > 121 THEN
    Text = FMT$("The sample model would need %d parameters; it can have at most 121. Use fewer codes.", ModelSize)
    Refuse Text, Text
    EXIT SUB
  END IF

  IF InputFile.Open(InputName, 0) = 0 THEN
    Text = "error opening input file:" + InputName + ": " + OpenFailure(InputName, 0)
    Refuse Text, Text
    EXIT SUB
  END IF
  InputOpen = 1
  Converting = 1
  RecordCount = InputFile.LineCount
  IF RecordCount = 0 THEN
    Refuse InputName + ": no records", InputName + " holds no records (a record is a line ended by a line feed). Nothing was written."
    EXIT SUB
  END IF
  ' A byte 0 is never part of a text file. The file is looked through for
  ' one in large blocks first; only when it holds one is every record
  ' looked at, to name the first line that does.
  NulByte = CHR$(0)
  NulInFile = 0
  DO
    Block = InputFile.ReadString(65536)
    IF INSTR(Block, NulByte) THEN NulInFile = 1: EXIT DO
  LOOP UNTIL InputFile.EOF
  Block = ""
  InputFile.Position = 0
  CurrentRecord = InputFile.ReadLine
  OccasionCount = LEN(PIECE$(CurrentRecord, " ", 1))
  IF LDLD THEN OccasionCount = OccasionCount / 2
  ' The first record gives every record its number of occasions.
  IF OccasionCount = 0 THEN
    IF RTRIM$(CurrentRecord) = "" THEN
      RefuseLine InputName, 1, "the first record is blank; it gives the number of capture occasions"
    ELSE
      RefuseLine InputName, 1, "the first record has no capture history in column 1; it gives the number of capture occasions"
    END IF
    EXIT SUB
  END IF
  IF SizeRefused(InputName) THEN EXIT SUB

  ' AgeAt(x): the age class x occasions on from the youngest class, staying
  ' in the oldest class once it is reached.
  REDIM AgeAt(OccasionCount + AgeCount) AS DOUBLE
  FOR i = 0 TO OccasionCount + AgeCount
    AgeAt(i) = i
    IF i > AgeCount - 1 THEN AgeAt(i) = AgeCount - 1
  NEXT
  REDIM InitialValues(121) AS DOUBLE
  REDIM HistoryBytes(OccasionCount) AS BYTE
  REDIM StratumOfByte(255) AS DOUBLE
  ' Chunks need one age class, one group, at most ten occasions and few
  ' strata (the first chunk has (S + 1) ^ 6 codes).
  Chunked = 0
  IF OccasionCount <= 10 AND AgeCount = 1 AND GroupCount <= 1 AND StratumCount <= 5 THEN Chunked = 1
  DigitBase = StratumCount + 1
  PairBase = DigitBase * DigitBase
  IF Chunked THEN
    REDIM HistoryWords(5) AS WORD
    REDIM PairCode(65535) AS DOUBLE
    REDIM FirstChunks(PairBase * PairBase * PairBase - 1) AS DOUBLE
    REDIM SecondChunks((6 * StratumCount + 1) * PairBase * PairBase - 1) AS DOUBLE
    REDIM ExitOfFirst(PairBase * PairBase * PairBase - 1) AS DOUBLE
  END IF
  ' The count tables come last: every array created after them would move
  ' the whole array store, tables included, to a larger place.
  ' They are no larger than the indices below reach: group 0 when there are
  ' fewer than two groups, the cells of live strata 1 to S.
  REDIM ReleaseTable(IIF(GroupCount > 1, GroupCount - 1, 0), AgeCount - 1, OccasionCount, StratumCount) AS DOUBLE
  RecaptureCells = StratumCount * CellStride + 1
  RecaptureRow = (OccasionCount + 1) * RecaptureCells
  RecaptureClass = (OccasionCount + 1) * RecaptureRow
  REDIM RecaptureTable(IIF(GroupCount > 1, GroupCount, 1) * AgeCount * RecaptureClass - 1) AS DOUBLE
  REDIM RecoveryTable(IIF(GroupCount > 1, GroupCount - 1, 0), AgeCount - 1, OccasionCount + 1, OccasionCount + 1, StratumCount * CellStride) AS DOUBLE
  TimeTop = OccasionCount + 1

  ' A history character's stratum is its position in LiveLookup, 0 when it
  ' is no live code. A "0" among the live codes means "not captured", so it
  ' is blotted out with a byte 0, which no record holds. The occasion loops
  ' read the history as bytes (see below) and look them up in StratumOfByte;
  ' the byte 0 stands for the occasions past the history's end.
  LiveLookup = SUBST$(LiveCodes, "0", NulByte)
  FOR i = 1 TO 255
    StratumOfByte(i) = INSTR(LiveLookup, CHR$(i))
  NEXT
  NoCaptures = STRING$(OccasionCount, 0)
  IF Chunked THEN
    ' A word holds the bytes of two occasions, the earlier one first; its
    ' code has the earlier occasion's stratum as the high digit.
    FOR i = 0 TO 255
      IF StratumOfByte(i) THEN
        FOR j = 0 TO 255
          PairCode(i + 256 * j) = StratumOfByte(i) * DigitBase + StratumOfByte(j)
          PairCode(j + 256 * i) = StratumOfByte(j) * DigitBase + StratumOfByte(i)
        NEXT
      END IF
    NEXT
    ' The last capture of a first chunk: 0 for none, else (i - 1) * S + p
    ' for stratum p at occasion i, found from the code without its last
    ' digit (whose occasions are one later).
    FOR i = 1 TO PairBase * PairBase * PairBase - 1
      p = i MOD DigitBase
      IF p THEN
        ExitOfFirst(i) = (5 * StratumCount + p) * PairBase * PairBase
      ELSE
        j = ExitOfFirst(INT(i / DigitBase))
        IF j THEN ExitOfFirst(i) = j - StratumCount * PairBase * PairBase
      END IF
    NEXT
    ' The stream holds ten bytes for each of the 64 records between two
    ' times the window is served; only the first T are written for each
    ' record, so occasions past T read as byte 0.
    HistoryStream.Size = 640
  END IF
  ' Records of the LDLD format, and age and group fields, need the checks
  ' of the general path; an LLLL record without them does too when it has
  ' recovery fields.
  Special = LDLD OR AgeCount > 1 OR GroupCount > 1
  ' Records with more fields than FieldLimit take the general path: all of
  ' them when Special (a record has at least 0 fields).
  FieldLimit = 4
  IF Special THEN FieldLimit = -1
  ' With more than one age class a release's class is not that of the
  ' recapture, so the releases are always counted directly.
  ReleasesCounted = 0
  IF AgeCount > 1 THEN ReleasesCounted = 1
  StartTime = TIMER
  PRINT "nage="; AgeCount; " ngrps="; GroupCount
  NextEvents = 1
  OddLength = 0: a = 0: g = 0: LastAge = 0: LastCell = 0: GroupRow = 0
  RecoveryTime = 0: RecoveryStratum = 0

  FOR k = 1 TO RecordCount
    IF NulInFile THEN
      IF INSTR(CurrentRecord, NulByte) THEN
        RefuseLine InputName, k, "the line holds a byte 0; this is not a text file of capture histories"
        EXIT SUB
      END IF
    END IF
    ' Runs of blanks count as one blank; a leading blank leaves no fields.
    ' The first piece (the history) and the last (the count) are the same
    ' whether the runs are collapsed or not, and a record has no more
    ' fields than it has pieces: the runs are collapsed only for a record
    ' with more pieces than a plain one may have fields, and for one whose
    ' count or history needs a closer look (below).
    FieldCount = COUNTOF(CurrentRecord, " ") + 1
    IF FieldCount > FieldLimit THEN
      WHILE INSTR(CurrentRecord, "  ") > 0
        CurrentRecord = SUBST$(CurrentRecord, "  ", " ")
      WEND
      FieldCount = COUNTOF(CurrentRecord, " ") + 1
    END IF
    ' The capture history is the first field; occasions past its end count
    ' as not captured. When it is empty (a leading blank) the record has no
    ' fields.
    History = PIECE$(CurrentRecord, " ", 1)

    ' The gauge moves and the window is served every few records.
    IF k >= NextEvents THEN
      ProgressGauge.Progress = k * 100 / RecordCount
      ServingEvents = 1
      PROCESSEVENTS
      ServingEvents = 0
      NextEvents = k + 64
      HistoryStream.Position = 0
      HistoryBase = k
    END IF

    ' The count is the last field; after a trailing blank the last piece
    ' is empty, and no field. (FieldCount is read from here on only.)
    ' A count of up to four characters from "." on (so that it starts with
    ' no sign nor any byte before one) is safe to read at once: VAL fails on
    ' no such text, and no exponent can reach the range's limits. A count
    ' up to 9999 whose whole part STR$ gives back as the text itself is
    ' plain digits (it has no sign), so it is that whole number and needs
    ' no more. A record with an empty history or an empty last piece, and
    ' a count that is not such a number, are looked at further below; for
    ' them the count is read again.
    d = PIECE$(CurrentRecord, " ", FieldCount)
    IF d >= "." AND LEN(d) < 5 THEN Individuals = VAL(d) ELSE Individuals = 10000
    IF Individuals > 9999 OR STR$(INT(Individuals)) <> d OR History = "" THEN
      WHILE INSTR(CurrentRecord, "  ") > 0
        CurrentRecord = SUBST$(CurrentRecord, "  ", " ")
      WEND
      FieldCount = COUNTOF(CurrentRecord, " ") + 1
      IF d = "" OR History = "" THEN
        IF History = "" THEN FieldCount = 0: d = PIECE$(CurrentRecord, " ", 0)
        IF d = "" THEN
          IF FieldCount > 1 THEN FieldCount = FieldCount - 1: d = PIECE$(CurrentRecord, " ", FieldCount)
        END IF
        IF d >= "." AND LEN(d) < 5 THEN Individuals = VAL(d) ELSE Individuals = 10000
      END IF
      ' FieldNumber reads what is not a whole number up to 9999; from such
      ' a count on the releases are counted directly.
      IF Individuals > 9999 OR STR$(INT(Individuals)) <> d THEN
        Individuals = FieldNumber(d)
        IF FieldState THEN
          Problem = FieldProblem("count", d, k)
          IF Problem <> "" THEN RefuseLine InputName, k, Problem: EXIT SUB
        END IF
        IF ReleasesCounted = 0 THEN
          IF Individuals < -9999 OR Individuals > 9999 OR Individuals <> INT(Individuals) THEN CountReleasesFromRecaptures
        END IF
      END IF
    END IF

    ' Recovery fields, LDLD histories, age and group codes: an LLLL record
    ' of one age class and at most one group, with no more than four
    ' fields, has none of them, and nothing of it can be out of range.
    IF FieldCount > FieldLimit THEN
      ' The recovery fields; both are 0 again after each record (see below).
      IF LDLD = 0 AND FieldCount > 4 THEN
        d = PIECE$(CurrentRecord, " ", FieldCount - 2)
        IF d >= "0" AND d < ":" AND LEN(d) < 5 THEN RecoveryTime = VAL(d) ELSE RecoveryTime = -1
        IF RecoveryTime < 0 OR STR$(RecoveryTime) <> d THEN
          RecoveryTime = FieldNumber(d)
          IF FieldState THEN
            Problem = FieldProblem("recovery time", d, k)
            IF Problem <> "" THEN RefuseLine InputName, k, Problem: EXIT SUB
          END IF
        END IF
        d = PIECE$(CurrentRecord, " ", FieldCount - 1)
        IF d >= "0" AND d < ":" AND LEN(d) < 5 THEN RecoveryStratum = VAL(d) ELSE RecoveryStratum = -1
        IF RecoveryStratum < 0 OR STR$(RecoveryStratum) <> d THEN
          RecoveryStratum = FieldNumber(d)
          IF FieldState THEN
            Problem = FieldProblem("recovery stratum", d, k)
            IF Problem <> "" THEN RefuseLine InputName, k, Problem: EXIT SUB
          END IF
        END IF
      END IF

      ' An LDLD history gives its live codes to the loops below and its last
      ' dead code to the recovery.
      IF LDLD THEN
        OddLength = LEN(History) MOD 2
        Text = ""
        FOR i = 1 TO OccasionCount
          Text = Text + History[2 * i - 1]
          d = History[2 * i]
          IF d <> "0" AND d <> "" THEN
            RecoveryTime = i
            RecoveryStratum = FieldNumber(d)
            IF FieldState THEN
              Problem = FieldProblem("dead code", d, k)
              IF Problem <> "" THEN RefuseLine InputName, k, Problem: EXIT SUB
            END IF
          END IF
        NEXT
        History = Text
      END IF
      IF AgeCount > 1 OR GroupCount > 1 THEN
        IF AgeCount > 1 THEN a = INSTR(AgeCodes, PIECE$(CurrentRecord, " ", 2)) - 1
        IF GroupCount > 1 THEN
          IF AgeCount > 1 THEN g = INSTR(GroupCodes, PIECE$(CurrentRecord, " ", 3)) - 1 ELSE g = INSTR(GroupCodes, PIECE$(CurrentRecord, " ", 2)) - 1
          GroupRow = g * RecaptureClass
        END IF
      END IF

      ' A record that would count outside the tables stops the conversion
      ' before anything is written.
      IF OddLength OR a < 0 OR g < 0 OR RecoveryTime < 0 OR RecoveryTime > TimeTop OR RecoveryStratum < 0 OR RecoveryStratum > CellStride THEN
        IF RecoveryStratum < 0 OR RecoveryStratum > CellStride THEN Problem = FMT$("the recovery stratum %s is outside 0 to %d", STR$(RecoveryStratum), CellStride)
        IF RecoveryTime < 0 OR RecoveryTime > TimeTop THEN Problem = FMT$("the recovery time %s is outside 0 to %d", STR$(RecoveryTime), TimeTop)
        IF g < 0 THEN
          IF AgeCount > 1 THEN Text = PIECE$(CurrentRecord, " ", 3) ELSE Text = PIECE$(CurrentRecord, " ", 2)
          Problem = FMT$("the group code ""%s"" is not one of ""%s""", Text, GroupCodes)
        END IF
        IF a < 0 THEN Problem = FMT$("the age code ""%s"" is not one of ""%s""", PIECE$(CurrentRecord, " ", 2), AgeCodes)
        IF OddLength THEN Problem = FMT$("the history ""%s"" has an odd length", PIECE$(CurrentRecord, " ", 1))
        RefuseLine InputName, k, Problem
        EXIT SUB
      END IF
    END IF

    ' The history's bytes, one per occasion and 0 past its end, go through
    ' a memory stream into HistoryBytes: the loops then work on numbers
    ' instead of cutting a text for every occasion.
    IF Chunked AND RecoveryTime = 0 AND RecoveryStratum = 0 THEN
      ' The record's recaptures are counted by the codes of its two chunks.
      ' Its ten bytes follow those of the record before; the stream starts
      ' from 0 again whenever the window is served (see HistoryBase).
      HistoryStream.WriteString History + NoCaptures, OccasionCount
      HistoryStream.Position = (k - HistoryBase) * 10
      HistoryStream.ReadArray HistoryWords(1), 5
      p = (PairCode(HistoryWords(1)) * PairBase + PairCode(HistoryWords(2))) * PairBase + PairCode(HistoryWords(3))
      FirstChunks(p) = FirstChunks(p) + Individuals
      p = ExitOfFirst(p) + PairCode(HistoryWords(4)) * PairBase + PairCode(HistoryWords(5))
      SecondChunks(p) = SecondChunks(p) + Individuals
    ELSE
      HistoryStream.Position = 0
      HistoryStream.WriteString History + NoCaptures, OccasionCount
      HistoryStream.Position = 0
      HistoryStream.ReadArray HistoryBytes(1), OccasionCount
      IF Chunked THEN HistoryStream.Position = (k - HistoryBase) * 10 + 10

      ' Each capture is a release, and the live recapture of the capture
      ' before it; the last one may be followed by a dead recovery. Before the
      ' first capture, Last is 0 and the recapture lands in release occasion
      ' 0, which is never written out.
      ' With one age class Row is where the recaptures of the last capture
      ' are counted: the group's part of the table (from GroupRow on),
      ' release occasion Last and the cells of its stratum (LastCell); Last
      ' and LastCell are worked out from it when a recovery needs them.
      Row = GroupRow
      IF ReleasesCounted = 0 THEN
        ' One age class, every capture in class 0, and the releases follow
        ' from the recaptures once all records are read.
        FOR i = 1 TO OccasionCount
          p = StratumOfByte(HistoryBytes(i))
          IF p THEN
            RecaptureTable(Row + i * RecaptureCells + p) = RecaptureTable(Row + i * RecaptureCells + p) + Individuals
            Row = GroupRow + i * RecaptureRow + (p - 1) * CellStride
          END IF
        NEXT
      ELSEIF AgeCount = 1 THEN
        ' The same, with the releases counted directly since a count asked
        ' for it.
        FOR i = 1 TO OccasionCount
          p = StratumOfByte(HistoryBytes(i))
          IF p THEN
            ReleaseTable(g, 0, i, p) = ReleaseTable(g, 0, i, p) + Individuals
            RecaptureTable(Row + i * RecaptureCells + p) = RecaptureTable(Row + i * RecaptureCells + p) + Individuals
            Row = GroupRow + i * RecaptureRow + (p - 1) * CellStride
          END IF
        NEXT
      ELSE
        ' The age class advances with every occasion from the first capture
        ' on and stays in the oldest class. LastCell may still hold the
        ' previous record's cell: the recapture of release occasion 0 lands
        ' in a cell of the table all the same.
        Last = 0: First = 0: LastAge = 0
        FOR i = 1 TO OccasionCount
          p = StratumOfByte(HistoryBytes(i))
          IF p THEN
            IF First = 0 THEN First = i
            m = AgeAt(a + i - First)
            ReleaseTable(g, m, i, p) = ReleaseTable(g, m, i, p) + Individuals
            Cell = (g * AgeCount + LastAge) * RecaptureClass + Last * RecaptureRow + i * RecaptureCells + LastCell + p
            RecaptureTable(Cell) = RecaptureTable(Cell) + Individuals
            Last = i: LastAge = m: LastCell = (p - 1) * CellStride
          END IF
        NEXT
      END IF
      IF RecoveryTime <> 0 OR RecoveryStratum <> 0 THEN
        IF AgeCount = 1 THEN
          Last = INT((Row - GroupRow) / RecaptureRow)
          LastCell = Row - GroupRow - Last * RecaptureRow
        END IF
        IF Last > 0 AND RecoveryTime > 0 THEN
          Cell = LastCell + RecoveryStratum
          RecoveryTable(g, LastAge, Last, RecoveryTime, Cell) = RecoveryTable(g, LastAge, Last, RecoveryTime, Cell) + Individuals
        END IF
        RecoveryTime = 0: RecoveryStratum = 0
      END IF
    END IF

    CurrentRecord = InputFile.ReadLine
  NEXT
  InputFile.Close
  InputOpen = 0
  IF ReleasesCounted = 0 THEN CountReleasesFromRecaptures
  ReadSummary = FMT$("%d lines read in %d seconds", RecordCount, TIMER - StartTime)
  ' Fields that are no numbers were read as far as VAL reads them (0 for
  ' a missing one); the user hears of them.
  IF LenientCount > 0 THEN
    WarningText = FMT$("warning: %s: fields that are not numbers were read as numbers on line", InputName)
    IF LenientCount > 1 THEN WarningText = WarningText + "s"
    WarningText = WarningText + " " + LenientLines
    IF LenientCount > 5 THEN WarningText = WarningText + FMT$(", ... (%d lines in all)", LenientCount)
    n = WriteHandle(2, "tarnwick: " + WarningText + CHR$(10), LEN(WarningText) + 11)
  END IF

  ' The output file.
  IF OutputFile.Open(OutputName, 65535) = 0 THEN
    Text = "error opening output file " + OutputName + ": " + OpenFailure(OutputName, 1)
    Refuse Text, Text
    EXIT SUB
  END IF
  OutputOpen = 1
  ProgressGauge.Progress = 100
  Text = ReadSummary
  IF LenientCount > 0 THEN Text = Text + "; " + WarningText
  StatusLine.SimpleText = Text
  RecapCodesEdit.Text = "U" + RecapCodesEdit.Text
  LiveCodes = "U" + LiveCodes
  IF GroupCount = 0 THEN GroupCount = 1
  StartOutput
  WriteOut "proc title 'data=" + InputName + "';"
  IF Seber THEN
    Text = "proc model npar=%d addcell nyrs=%d nstrat=%d nrstrat=%d ngrps=%d rcvopt;"
  ELSE
    Text = "proc model npar=%d addcell nyrs=%d nstrat=%d nrstrat=%d ngrps=%d;"
  END IF
  WriteOut FMT$(Text, 121, OccasionCount, StratumCount, RecoveryStratumCount, AgeCount * GroupCount)

  ' Data: per group and age class the live recaptures of each release
  ' occasion, then the dead recoveries of those never seen alive again.
  FOR g = 0 TO GroupCount - 1
    FOR a = 0 TO AgeCount - 1
      Tag = ""
      IF GroupCount > 1 THEN Tag = MID$(GroupCodes, g + 1, 1)
      IF AgeCount > 1 THEN Tag = Tag + MID$(AgeCodes, a + 1, 1)
      FOR i = 1 TO OccasionCount - 1
        WriteOut FMT$("REM LIVE RECAPS YEAR (%d)", i) + Tag + ";"
        FOR s = 1 TO StratumCount
          Released = ReleaseTable(g, a, i, s)
          Text = "cohort=" + Fixed(Released) + "; "
          FOR j = i + 1 TO OccasionCount
            FOR s2 = 1 TO StratumCount
              Cell = RecaptureTable((g * AgeCount + a) * RecaptureClass + i * RecaptureRow + j * RecaptureCells + (s - 1) * CellStride + s2)
              Text = Text + FMT$("%f", Cell) + ":;"
              Released = Released - Cell
            NEXT
          NEXT
          ReleaseTable(g, a, i, s) = Released
          WriteOut Text
        NEXT
      NEXT
      FOR i = 1 TO OccasionCount
        WriteOut FMT$("REM DEAD RECOVERIES YEAR (%d)", i) + Tag + ";"
        FOR s = 1 TO StratumCount
          Text = "cohort=" + Fixed(ReleaseTable(g, a, i, s)) + ";"
          FOR j = i TO OccasionCount
            FOR r = 1 TO RecoveryStratumCount
              Text = Text + FMT$("%f", RecoveryTable(g, a, i, j, (s - 1) * CellStride + r)) + ":;"
            NEXT
          NEXT
          WriteOut Text
        NEXT
      NEXT
    NEXT
  NEXT

  WriteOut "PROC ESTIMATE NOVAR maxfn=32001 NSIG=6 NAME=MOD1;"
  WriteOut "PIM;"
  FOR g = 0 TO GroupCount - 1
    FOR a = 0 TO AgeCount - 1
      NameTag = ""
      IF GroupCount > 1 THEN NameTag = MID$(GroupCodes, g + 1, 1)
      IF AgeCount > 1 THEN NameTag = NameTag + MID$(AgeCodes, a + 1, 1)
      IF GroupCount > 1 OR AgeCount > 1 THEN NameTag = "(" + NameTag + ")"

      ' Survival of U and of each live stratum.
      FOR k = 0 TO StratumCount
        Survival = STR$(StratumCount + k)
        Young = STR$(k)
        IF k = 0 THEN Survival = "0": Young = "0"
        WriteOut "PHI-" + MID$(LiveCodes, k + 1, 1) + NameTag + ";"
        FOR i = 1 TO OccasionCount
          Entry = Survival
          IF AgeCount = 2 AND a = 0 THEN Entry = Young
          WriteOut IndexRow(Entry, Survival, OccasionCount - i + 1)
        NEXT
      NEXT
      FOR i = 1 TO 4
        InitialValues(i) = 0.7
      NEXT
      ParameterCount = StratumCount * AgeCount + 1

      ' Movements between all strata, U included.
      FOR k = 1 TO StratumCount + 1
        FOR m = 1 TO StratumCount + 1
          IF k <> m THEN
            WriteOut "MOV-" + MID$(LiveCodes, k, 1) + MID$(LiveCodes, m, 1) + NameTag + ";"
            n = ParameterCount
            IF k = 1 OR m = 1 THEN n = 0
            Entry = STR$(n)
            FOR i = 1 TO OccasionCount - 1
              WriteOut IndexRow(Entry, Entry, OccasionCount - i)
            NEXT
            InitialValues(n) = 0.3
            IF n = ParameterCount THEN ParameterCount = ParameterCount + 1
          END IF
        NEXT
      NEXT

      ' Detection in each live stratum.
      FOR k = 1 TO StratumCount
        WriteOut "P-" + MID$(LiveCodes, k + 1, 1) + NameTag + ";"
        n = ParameterCount + k - 1
        Entry = STR$(n)
        FOR i = 1 TO OccasionCount - 1
          WriteOut IndexRow(Entry, Entry, OccasionCount - i)
        NEXT
        InitialValues(n) = 0.9
      NEXT
      ParameterCount = ParameterCount + StratumCount

      ' Recovery rates.
      FOR r = 1 TO RecoveryStratumCount
        IF Seber THEN Text = "LAM-" ELSE Text = "F-"
        WriteOut Text + STR$(r) + NameTag + ";"
        n = ParameterCount + r - 1
        Entry = STR$(n)
        FOR i = 1 TO OccasionCount
          WriteOut IndexRow(Entry, Entry, OccasionCount - i + 1)
        NEXT
        InitialValues(n) = 0.25
      NEXT
      ParameterCount = ParameterCount + RecoveryStratumCount

      ' Recovery strata.
      FOR k = 1 TO StratumCount + 1
        FOR r = 1 TO RecoveryStratumCount
          WriteOut "TAU-" + MID$(LiveCodes, k, 1) + STR$(r) + NameTag + ";"
          IF RecoveryStratumCount = 1 THEN
            n = -1
          ELSEIF k = 1 THEN
            n = 0
          ELSE
            n = ParameterCount
          END IF
          Entry = STR$(n)
          FOR i = 1 TO OccasionCount
            WriteOut IndexRow(Entry, Entry, OccasionCount - i + 1)
          NEXT
          IF n = ParameterCount THEN
            InitialValues(ParameterCount) = 0.99
            ParameterCount = ParameterCount + 1
          END IF
        NEXT
      NEXT
    NEXT
  NEXT

  m = ParameterCount - 1
  WriteOut FMT$("DESIGN MATRIX IDENTITY ROWS=%d COLS=%d;", m, m)
  WriteOut "INITIAL;"
  Text = ""
  FOR i = 1 TO m
    Text = Text + " " + Fixed(InitialValues(i))
  NEXT
  WriteOut Text + ";"
  WriteOut "FIXED; -2; PROC STOP;"
  OutputFile.Close
  OutputOpen = 0
  ViewShowsMore
  Converting = 0

  IF BatchMode = 0 THEN n = SPAWN("notepad " + OutputName, 1)
  RunItem.Enabled = 1
  ConvertItem.Enabled = 0
END SUB

' The data file label names the chosen file; a path too long for the room
' beside the option boxes loses its front to "...".
SUB ShowDataFile(path AS STRING)
  DIM room AS DOUBLE, keep AS DOUBLE
  DataFileLabel.Caption = "Data file:" + path
  room = InputTypeBox.Left - DataFileLabel.Left - 10
  IF DataFileLabel.Width <= room THEN EXIT SUB
  keep = INT(LEN(path) * room / DataFileLabel.Width)
  DO
    DataFileLabel.Caption = "Data file:..." + RIGHT$(path, keep)
    IF DataFileLabel.Width <= room OR keep <= 1 THEN EXIT DO
    keep = keep - 1
  LOOP
END SUB

' Shows the first lines of the chosen data file (OpenDialog.FileName).
SUB PreviewDataFile
  DIM n AS LONG, k AS LONG
  ShowDataFile OpenDialog.FileName
  IF InputFile.Open(OpenDialog.FileName, 0) = 0 THEN
    MESSAGE "error opening input file:" + OpenDialog.FileName + ": " + OpenFailure(OpenDialog.FileName, 0)
    EXIT SUB
  END IF
  n = InputFile.LineCount
  FOR k = 1 TO 10
    IF k <= n THEN DataPreview.AddLines InputFile.ReadLine
  NEXT
  InputFile.Close
  ' A file that is already BRAMLING input goes straight to the converted
  ' view.
  IF LEFT$(DataPreview.Line(0), 4) = "proc" THEN
    ' The views are read-only for the user, not for the program.
    DataPreview.ReadOnly = 0: ConvertedView.ReadOnly = 0
    DataPreview.SelectAll
    DataPreview.CutToClipboard
    ConvertedView.Clear
    ConvertedView.PasteFromClipboard
    DataPreview.ReadOnly = 1: ConvertedView.ReadOnly = 1
  END IF
END SUB

' ---------------------------------------------------------------------------
' The seven menu commands.
SUB MenuCommand(Sender AS MenuItem)
  DIM Caption AS STRING, Text AS STRING, Quote AS STRING, InputName AS STRING, ListingName AS STRING
  DIM Shell AS STRING, CommandLine AS STRING, Program AS STRING, Status AS LONG

  ' The "&" marks the letter that chooses the entry from the keyboard.
  Caption = SUBST$(Sender.Caption, "&", "")
  ' A conversion that still reads its records is below this handler, in the
  ' window events it lets run. One that is flagged but not there has been
  ' stopped by an error of its own: the window is given back.
  IF Converting AND ServingEvents = 0 THEN
    IF OutputOpen THEN
      ' It stopped while writing: what it wrote is not the whole file.
      OutputOpen = 0
      OutputFile.Close
      Text = "The last conversion stopped with an error while writing " + OutputName + " (the terminal shows the error); the file is incomplete. Convert again."
    ELSE
      Text = "The last conversion stopped with an error (the terminal shows it); nothing was written."
    END IF
    Refuse Text, Text
  END IF
  ' Opening another file or running BRAMLING would pull the ground from
  ' under a conversion that is still reading: refused until it ends.
  IF Converting THEN
    IF Caption = "Open" OR LEFT$(Caption, 3) = "Run" OR LEFT$(Caption, 7) = "Convert" THEN
      MESSAGE "A conversion is running. Please wait until it has finished."
      EXIT SUB
    END IF
  END IF

  IF Caption = "About" THEN
    MessageText = "TARNWICK Sep 28 14:50 2004" + LineBreak
    MessageText = MessageText + "Written by the Tarnwick developers" + LineBreak
    MessageText = MessageText + "The Tarnwick project" + LineBreak
    MessageText = MessageText + LineBreak
    MessageText = MessageText + "https://tarnwick.invalid/"
    MESSAGE MessageText
  END IF

  IF Caption = "Overview" THEN
    MessageText = "TARNWICK is a program to convert capture-history-recovery data" + LineBreak
    MessageText = MessageText + "to a form acceptable by program BRAMLING.  This program also" + LineBreak
    MessageText = MessageText + "generates input statements to produce estimates under a" + LineBreak
    MessageText = MessageText + "sample model." + LineBreak
    MessageText = MessageText + LineBreak
    MessageText = MessageText + "After converting the data, you can run BRAMLING for the" + LineBreak
    MessageText = MessageText + "sample model, then edit the output file (TARNWICK.OUT) to" + LineBreak
    MessageText = MessageText + "change the model structure, then run BRAMLING again." + LineBreak
    MESSAGE MessageText
  END IF

  IF Caption = "Input" THEN
    MessageText = "Input data consists of records where each record contains" + LineBreak
    MessageText = MessageText + "1) capture-history status codes (0=not captured, A=captured in A,..." + LineBreak
    MessageText = MessageText + "2) age-code (eg., y=young, a=adult)," + LineBreak
    MessageText = MessageText + "3) group-code (eg., m=male, f=female)," + LineBreak
    MessageText = MessageText + "4) time of recovery (if recovered)," + LineBreak
    MessageText = MessageText + "5) strata of recovery (if recovered)," + LineBreak
    MessageText = MessageText + "6) number of individuals who exhibited that history." + LineBreak
    MessageText = MessageText + "       (age and group codes are optional)" + LineBreak
    MESSAGE MessageText
  END IF

  IF Caption = "Open" THEN
    IF OpenDialog.Execute = 0 THEN EXIT SUB
    PreviewDataFile
  END IF

  IF LEFT$(Caption, 3) = "Run" THEN
    Quote = CHR$(34)
    InputName = "tarnwick.out"
    ListingName = "bramling.out"
    Shell = "command"
    IF INSTR(ENVIRON$("OS"), "NT") > 0 THEN Shell = "cmd"
    CommandLine = Shell + " /c echo i=" + Quote + InputName + Quote + " l=" + Quote + ListingName + Quote
    CommandLine = CommandLine + " | " + Quote + ProgramDir + "\bramling" + Quote
    PRINT CommandLine
    ' What fails is said in the window too, in the status line and a box;
    ' the interpreter itself would only tell the terminal.
    Program = ProgramDir + "/bramling"
    IF FILEEXISTS(Program) = 0 THEN
      RunFailed "BRAMLING was not run: program not found at " + Program, CommandLine
      EXIT SUB
    END IF
    IF FILEEXISTS(InputName) = 0 THEN
      RunFailed "BRAMLING was not run: there is no " + InputName + " in " + CURDIR$ + " yet. Convert a data file first", CommandLine
      EXIT SUB
    END IF
    RUNWAIT CommandLine
    Status = RUNSTATUS
    IF Status = -1 THEN
      RunFailed "BRAMLING could not be started: the command interpreter did not run", CommandLine
      EXIT SUB
    END IF
    IF Status <> 0 THEN
      Text = FMT$("%s ended with exit status %d", Program, Status)
      IF Status = 126 THEN Text = Text + " (it could not be executed)"
      IF Status = 127 THEN Text = Text + " (it could not be started)"
      IF Status > 128 THEN Text = Text + FMT$(" (stopped by signal %d)", Status - 128)
      RunFailed Text + "; the terminal shows its messages", CommandLine
      EXIT SUB
    END IF
    IF FILEEXISTS(ListingName) = 0 THEN
      RunFailed "BRAMLING ran but wrote no listing " + ListingName + " in " + CURDIR$ + "; the terminal shows its messages", CommandLine
      EXIT SUB
    END IF
    StatusLine.SimpleText = "BRAMLING finished; its listing is " + ListingName
    RUNWAIT "notepad " + ListingName
  END IF

  IF LEFT$(Caption, 7) = "Convert" THEN ConvertData

  IF Caption = "Quit" THEN END
END SUB

' ---------------------------------------------------------------------------
' Shows the number of codes of the edit that changed in its row's label.
SUB CodeFieldChanged(Sender AS Edit)
  DIM Row AS DOUBLE
  Row = Sender.Top
  IF Row = RecapCodesLabel.Top THEN RecapCodesLabel.Caption = FMT$("Recap Strata Codes(%d):", LEN(Sender.Text))
  IF Row = RecovCodesLabel.Top THEN RecovCodesLabel.Caption = FMT$("Recov Strata Codes(%d):", LEN(Sender.Text))
  IF Row = GroupCodesLabel.Top THEN GroupCodesLabel.Caption = FMT$("Group Codes(%d):", LEN(Sender.Text))
  IF Row = AgeCodesLabel.Top THEN AgeCodesLabel.Caption = FMT$("Age Codes(%d):", LEN(Sender.Text))
END SUB

' ---------------------------------------------------------------------------
' Batch mode: the command line.
SUB Usage
  PRINT "Usage: tarnwick                  the window program"
  PRINT "       tarnwick --convert FILE [options]"
  PRINT "                                 convert FILE without a window"
  PRINT ""
  PRINT "Converts a file of capture histories with dead recoveries into an input"
  PRINT "file for BRAMLING, with the data and a sample multistate model."
  PRINT ""
  PRINT "Options of --convert (the settings of the window's fields and buttons):"
  PRINT "  --live CODES        live strata codes, one character each (default ABC)"
  PRINT "  --recovery CODES    recovery strata codes: 1, 12, 123, ... (default 12)"
  PRINT "  --groups CODES      group codes, such as mf (default: none)"
  PRINT "  --ages CODES        age codes from young to old, such as ya (default: none)"
  PRINT "  --format llll|ldld  llll: history, age, group, recovery time and stratum,"
  PRINT "                      count; ldld: a live and a dead code per occasion,"
  PRINT "                      age, group, count (default llll)"
  PRINT "  --param brownie|seber"
  PRINT "                      recovery parameters: Brownie f or Seber lambda"
  PRINT "                      (default brownie)"
  PRINT "  --output PATH       the file to write (default tarnwick.out)"
  PRINT "  --strict            refuse a file with a count, recovery time, recovery"
  PRINT "                      stratum or dead code that is not a number (without"
  PRINT "                      it such a field is read as far as it is a number,"
  PRINT "                      with a warning)"
  PRINT "  --help              this text"
  PRINT "  --version           the version of tarnwick"
  PRINT ""
  PRINT "The counts and the status line go to standard output, errors to standard"
  PRINT "error; the exit status is 0 when the file was written and 1 otherwise."
END SUB

SUB ReadCommandLine
  DIM i AS LONG, Option AS STRING, Value AS STRING
  OptLive = "ABC": OptRecovery = "12": OptGroups = "": OptAges = ""
  OptOutput = "tarnwick.out": OptInput = ""
  OptLDLD = 0: OptSeber = 0
  IF ARGCOUNT = 0 THEN EXIT SUB
  ' A file given alone, as a file manager does, opens the window on it.
  IF ARGCOUNT = 1 AND LEFT$(ARG$(1), 1) <> "-" THEN
    IF ENVIRON$("DISPLAY") <> "" OR ENVIRON$("WAYLAND_DISPLAY") <> "" OR ENVIRON$("QT_QPA_PLATFORM") <> "" THEN
      OptOpen = ARG$(1)
      EXIT SUB
    END IF
  END IF
  BatchMode = 1
  i = 1
  WHILE i <= ARGCOUNT
    Option = ARG$(i)
    IF Option = "--help" OR Option = "-h" THEN
      Usage
      END
    END IF
    IF Option = "--version" THEN
      PRINT "tarnwick 1.0.0"
      END
    END IF
    IF LEFT$(Option, 1) <> "-" THEN Fatal "a file is given with --convert FILE, as in: tarnwick --convert " + Option + " (see tarnwick --help)"
    SELECT CASE Option
    CASE "--convert", "--live", "--recovery", "--groups", "--ages", "--output", "--format", "--param"
    CASE "--strict"
    CASE ELSE
      Fatal "unknown option " + Option + " (see tarnwick --help)"
    END SELECT
    IF Option = "--strict" THEN
      OptStrict = 1
      i = i - 1
    ELSEIF i = ARGCOUNT THEN
      Fatal "option " + Option + " needs a value (see tarnwick --help)"
    ELSE
      Value = ARG$(i + 1)
    END IF
    SELECT CASE Option
    CASE "--convert": OptInput = Value
    CASE "--live": OptLive = Value
    CASE "--recovery": OptRecovery = Value
    CASE "--groups": OptGroups = Value
    CASE "--ages": OptAges = Value
    CASE "--output": OptOutput = Value
    CASE "--format"
      SELECT CASE LCASE$(Value)
      CASE "llll": OptLDLD = 0
      CASE "ldld": OptLDLD = 1
      CASE ELSE: Fatal "--format takes llll or ldld, not " + Value
      END SELECT
    CASE "--param"
      SELECT CASE LCASE$(Value)
      CASE "brownie": OptSeber = 0
      CASE "seber": OptSeber = 1
      CASE ELSE: Fatal "--param takes brownie or seber, not " + Value
      END SELECT
    END SELECT
    i = i + 2
  WEND
  IF OptInput = "" THEN Fatal "no input file: use --convert FILE (see tarnwick --help)"
  ' Batch runs build the form without a display and never show it.
  SETENV "QT_QPA_PLATFORM=offscreen"
END SUB

' ---------------------------------------------------------------------------
' Start-up.
ReadCommandLine
' The window needs a display; without one, say how to convert without it.
IF BatchMode = 0 AND ENVIRON$("DISPLAY") = "" AND ENVIRON$("WAYLAND_DISPLAY") = "" AND ENVIRON$("QT_QPA_PLATFORM") = "" THEN
  MessageText = "tarnwick: there is no display to show the window on (DISPLAY is not set)." + CHR$(10)
  MessageText = MessageText + "To convert without a window: tarnwick --convert FILE [options]; see tarnwick --help." + CHR$(10)
  StartupStatus = WriteHandle(2, MessageText, LEN(MessageText))
  ExitProcess 2
END IF

' Files, the open dialog, the form and its controls. They are declared once
' the command line has been read: a batch run builds them without a display.
DIM InputFile AS File, OutputFile AS File
DIM HistoryStream AS MemoryStream
DIM OpenDialog AS OpenDialog
DIM MainForm AS Form
DIM MainMenu AS MainMenu
DIM FileMenu AS MenuItem, OpenItem AS MenuItem, ConvertItem AS MenuItem
DIM RunItem AS MenuItem, QuitItem AS MenuItem
DIM HelpMenu AS MenuItem, OverviewItem AS MenuItem, InputItem AS MenuItem, AboutItem AS MenuItem
DIM RecapCodesLabel AS Label, RecovCodesLabel AS Label, GroupCodesLabel AS Label
DIM AgeCodesLabel AS Label, DataFileLabel AS Label
DIM RecapCodesEdit AS Edit, RecovCodesEdit AS Edit, GroupCodesEdit AS Edit, AgeCodesEdit AS Edit
DIM InputTypeBox AS GroupBox, LLLLButton AS RadioButton, LDLDButton AS RadioButton
DIM ParamOptionBox AS GroupBox, BrownieButton AS RadioButton, SeberButton AS RadioButton
DIM DataPreview AS RichEdit, ConvertedLabel AS Label, ProgressGauge AS Gauge
DIM ConvertedView AS RichEdit, StatusLine AS StatusBar

RowUnit = 15
OpenDialog.FileName = "*.*"

MainForm.Caption = "TARNWICK"
MainForm.Height = 600
MainForm.Width = 800
MainMenu.AttachTo MainForm
' The "&" in a caption marks the letter that chooses it with Alt (in the bar)
' or alone (in an open menu); MenuCommand reads the captions without it.
FileMenu.Caption = "&File"
OpenItem.Caption = "&Open": OpenItem.ShortCut = "Ctrl+O": OpenItem.OnClick = MenuCommand: FileMenu.AddItems OpenItem
ConvertItem.Caption = "&Convert to bramling input": ConvertItem.OnClick = MenuCommand: FileMenu.AddItems ConvertItem
RunItem.Caption = "&Run bramling": RunItem.Enabled = 1: RunItem.OnClick = MenuCommand: FileMenu.AddItems RunItem
QuitItem.Caption = "&Quit": QuitItem.ShortCut = "Ctrl+Q": QuitItem.OnClick = MenuCommand: FileMenu.AddItems QuitItem
MainMenu.AddItems FileMenu
HelpMenu.Caption = "&Help"
OverviewItem.Caption = "&Overview": OverviewItem.OnClick = MenuCommand: HelpMenu.AddItems OverviewItem
InputItem.Caption = "&Input": InputItem.OnClick = MenuCommand: HelpMenu.AddItems InputItem
AboutItem.Caption = "&About": AboutItem.OnClick = MenuCommand: HelpMenu.AddItems AboutItem
MainMenu.AddItems HelpMenu

RecapCodesLabel.Parent = MainForm: RecapCodesLabel.Top = RowUnit * 1: RecapCodesLabel.Left = 10
RecapCodesLabel.Caption = "Recap Strata Codes(3):"
RecovCodesLabel.Parent = MainForm: RecovCodesLabel.Top = RowUnit * 3: RecovCodesLabel.Left = 10
RecovCodesLabel.Caption = "Recov Strata Codes(2):"
GroupCodesLabel.Parent = MainForm: GroupCodesLabel.Top = RowUnit * 5: GroupCodesLabel.Left = 10
GroupCodesLabel.Caption = "Group Codes(0):"
AgeCodesLabel.Parent = MainForm: AgeCodesLabel.Top = RowUnit * 7: AgeCodesLabel.Left = 10
AgeCodesLabel.Caption = "Age Codes(0):"
DataFileLabel.Parent = MainForm: DataFileLabel.Top = RowUnit * 9: DataFileLabel.Left = 10
DataFileLabel.Caption = "Data file:"

RecapCodesEdit.Parent = MainForm
RecapCodesEdit.Top = RecapCodesLabel.Top
RecapCodesEdit.Left = RecapCodesLabel.Left + RecapCodesLabel.Width + 10
RecapCodesEdit.Text = "ABC"
RecapCodesEdit.OnChange = CodeFieldChanged
RecovCodesEdit.Parent = MainForm
RecovCodesEdit.Top = RecovCodesLabel.Top
RecovCodesEdit.Left = RecapCodesEdit.Left
RecovCodesEdit.Text = "12"
RecovCodesEdit.OnChange = CodeFieldChanged
GroupCodesEdit.Parent = MainForm
GroupCodesEdit.Top = GroupCodesLabel.Top
GroupCodesEdit.Left = RecapCodesEdit.Left
GroupCodesEdit.Text = ""
GroupCodesEdit.OnChange = CodeFieldChanged
AgeCodesEdit.Parent = MainForm
AgeCodesEdit.Top = AgeCodesLabel.Top
AgeCodesEdit.Left = RecapCodesEdit.Left
AgeCodesEdit.Text = ""
AgeCodesEdit.OnChange = CodeFieldChanged

InputTypeBox.Parent = MainForm
InputTypeBox.Top = 5: InputTypeBox.Left = 400: InputTypeBox.Width = 250
InputTypeBox.Height = RowUnit * 5
InputTypeBox.Caption = "Input type"
LLLLButton.Parent = InputTypeBox
LLLLButton.Checked = 1
LLLLButton.Top = InputTypeBox.Top + RowUnit * 1.3
LLLLButton.Left = 15
LLLLButton.Width = InputTypeBox.Width - 20
LLLLButton.Caption = "LLLL age grp rcvtm rs nobs"
LDLDButton.Parent = InputTypeBox
LDLDButton.Top = LLLLButton.Top + LLLLButton.Height + 5
LDLDButton.Left = LLLLButton.Left
LDLDButton.Width = LLLLButton.Width
LDLDButton.Caption = "LDLDLD age grp nobs"

ParamOptionBox.Parent = MainForm
ParamOptionBox.Top = InputTypeBox.Top + InputTypeBox.Height + 2
ParamOptionBox.Left = InputTypeBox.Left
ParamOptionBox.Width = 250
ParamOptionBox.Height = InputTypeBox.Height
ParamOptionBox.Caption = "Parameterization option"
BrownieButton.Parent = ParamOptionBox
BrownieButton.Checked = 1
BrownieButton.Top = LLLLButton.Top
BrownieButton.Left = LLLLButton.Left
BrownieButton.Width = LLLLButton.Width
BrownieButton.Caption = "Brownie(f)"
SeberButton.Parent = ParamOptionBox
SeberButton.Top = LDLDButton.Top
SeberButton.Left = LDLDButton.Left
SeberButton.Width = LLLLButton.Width
SeberButton.Caption = "Seber(lambda)"

DataPreview.Parent = MainForm
DataPreview.Top = DataFileLabel.Top + DataFileLabel.Height + 5
DataPreview.Width = MainForm.ClientWidth - 50
DataPreview.Left = DataFileLabel.Left
ConvertedLabel.Parent = MainForm
ConvertedLabel.Top = DataPreview.Top + DataPreview.Height + 5
ConvertedLabel.Left = 10
ConvertedLabel.Caption = "Converted data file:"
ConvertedLabel.Width = (MainForm.ClientWidth - 80) / 2
ProgressGauge.Parent = MainForm
ProgressGauge.Top = DataPreview.Top + DataPreview.Height + 5
ProgressGauge.Left = ConvertedLabel.Left + ConvertedLabel.Width + 20
ProgressGauge.Width = (MainForm.ClientWidth - 20) / 2 - 20
ProgressGauge.Height = RowUnit
ConvertedView.Parent = MainForm
ConvertedView.Top = ConvertedLabel.Top + ConvertedLabel.Height + 5
ConvertedView.Width = MainForm.ClientWidth - 50
ConvertedView.Left = DataFileLabel.Left
ConvertedView.Height = 200
' The two views only show text: the user cannot type into them, Tab moves
' on, and scroll bars appear when the text does not fit.
DataPreview.ReadOnly = 1: DataPreview.WantTabs = 0: DataPreview.ScrollBars = 3
ConvertedView.ReadOnly = 1: ConvertedView.WantTabs = 0: ConvertedView.ScrollBars = 3
StatusLine.Parent = MainForm
StatusLine.SimplePanel = 1
StatusLine.SimpleText = " "

LineBreak = CHR$(13)
ProgramDir = "."
IF LASTPOS(ARG$(0), "/") > 0 OR LASTPOS(ARG$(0), "\") > 0 THEN
  IF LASTPOS(ARG$(0), "/") > LASTPOS(ARG$(0), "\") THEN
    ProgramDir = LEFT$(ARG$(0), LASTPOS(ARG$(0), "/") - 1)
  ELSE
    ProgramDir = LEFT$(ARG$(0), LASTPOS(ARG$(0), "\") - 1)
  END IF
END IF

IF BatchMode THEN
  ' The same conversion as the Convert command, with the settings of the
  ' command line in the fields and buttons.
  RecapCodesEdit.Text = OptLive
  RecovCodesEdit.Text = OptRecovery
  GroupCodesEdit.Text = OptGroups
  AgeCodesEdit.Text = OptAges
  IF OptLDLD THEN LDLDButton.Checked = 1 ELSE LLLLButton.Checked = 1
  IF OptSeber THEN SeberButton.Checked = 1 ELSE BrownieButton.Checked = 1
  OpenDialog.FileName = OptInput
  OutputName = OptOutput
  ConvertData
  IF BatchFailed THEN ExitProcess 1
  PRINT ReadSummary
  END
END IF

IF OptOpen <> "" THEN
  OpenDialog.FileName = OptOpen
  PreviewDataFile
END IF
MainForm.ShowModal
