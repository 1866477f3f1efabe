/* The Print Manager's resources: the default print record (US Letter,
 * portrait, 72 dpi, one copy at 100 %, all pages), and the job title that
 * validation replaces by the front window's title. All fields big-endian,
 * in the print record's order. */
resource 'PREC' (0) {
    word 3,                          /* iPrVersion */
    word 0, word 72, word 72,        /* prInfo: iDev, iVRes, iHRes */
    word 0, word 0, word 728, word 552, /* prInfo.rPage */
    word -31, word -30, word 761, word 582, /* rPaper */
    word 0x0347,                     /* prStl.wDev: portrait */
    word 1320, word 1020,            /* prStl.iPageV, iPageH */
    byte 0, byte 2,                  /* prStl.bPort, feed: paper cassette */
    word 0, word 72, word 72,        /* prInfoPT */
    word 0, word 0, word 728, word 552,
    word 1,                          /* prXInfo.iRowBytes: copies */
    word 0,                          /* iBandV */
    word 100,                        /* iBandH: scale */
    word 0, word 0,                  /* iDevBytes, iBands */
    byte 0, byte 0, byte 0, byte 0, byte 0, /* bPatScale .. scan */
    byte 0,                          /* bXInfoX: US Letter */
    word 1, word 9999,               /* prJob.iFstPage, iLstPage */
    word 1,                          /* iCopies */
    byte 0, byte 0,                  /* bJDocLoop, fFromUsr */
    long 0, long 0,                  /* pIdleProc, pFileName */
    word 0, byte 0, byte 0,          /* iFileVol, bFileVers, bJobX */
    word 0, word 0,                  /* jobFlags, setupFlags */
    long 0,                          /* printExtension */
    word 0,                          /* pageSizeIndex */
    word 0, word 0,                  /* stlWDev, stlSetupFlags */
    fill 24                          /* unused */
};

resource 'STR ' (-8189) {
    "Untitled"
};

/* The print dialogs' texts. */
resource 'STR#' (-8163, "Print dialogs") {
    "Save Disk File As:",
    "PostScript",
    "Save",
    "Print",
    "(No printers found.)",
    "The value for 'Reduce or Enlarge' is out-of-range.  It will be replaced with the closest allowed value.",
    "No printer selected.",
    "Please select a printer from the Print dialog."
};

/* The print driver's version, shown in its dialogs. */
resource 'STR ' (-8157) {
    "1.3"
};

/* The page set-up dialog's orientation icons and the page of its preview. */
resource 'ICON' (-8180, "Portrait") {
    bits "................................",
    bits "................................",
    bits "................................",
    bits "......####################......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..##############..#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..##############..#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..##############..#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..##############..#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......#..##############..#......",
    bits "......#..................#......",
    bits "......#..................#......",
    bits "......####################......",
    bits "................................",
    bits "................................",
    bits "................................"
};

resource 'ICON' (-8179, "Landscape") {
    bits "................................",
    bits "................................",
    bits "................................",
    bits "................................",
    bits "................................",
    bits "................................",
    bits "...##########################...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#..####################..#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#..####################..#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#..####################..#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...#........................#...",
    bits "...##########################...",
    bits "................................",
    bits "................................",
    bits "................................",
    bits "................................",
    bits "................................",
    bits "................................"
};

resource 'ICON' (-8178, "Preview page") {
    bits "....##################..........",
    bits "....#.................#.........",
    bits "....#.................##........",
    bits "....#.................#.#.......",
    bits "....#.................#..#......",
    bits "....#.................######....",
    bits "....#......................#....",
    bits "....#......................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##................#....",
    bits "....#....##########........#....",
    bits "....#....##########........#....",
    bits "....#......................#....",
    bits "....#......................#....",
    bits "....#......................#....",
    bits "....#......................#....",
    bits "....#......................#....",
    bits "....#......................#....",
    bits "....########################...."
};

/* The system page sizes: per entry width, height and the top, left,
 * bottom and right margins (Fixed inches), the base paper's code, and the
 * name, padded to an even size. */
resource 'pgsz' (-8192, "Page sizes") {
    word 5,
    long 0x000B0000, long 0x00110000, long 0x00004000, long 0x00003852, long 0x00004000, long 0x00003852,
    word 8, pstring "Tabloid", align 2,
    long 0x000BB0CC, long 0x00108A3D, long 0x000047AE, long 0x00004000, long 0x000047AE, long 0x00004000,
    word 9, pstring "A3 Tabloid", align 2,
    long 0x00088000, long 0x000B0000, long 0x00006E14, long 0x0002547B, long 0x00017852, long 0x0002547B,
    word 1, pstring "Envelope - Center Fed", align 2,
    long 0x00088000, long 0x000B0000, long 0x00006E14, long 0x00004000, long 0x00017852, long 0x000468F6,
    word 1, pstring "Envelope - Edge Fed", align 2,
    long 0x00072A3D, long 0x000A1E35, long 0x0000353F, long 0x00004CCD, long 0x00002666, long 0x00006A3D,
    word 4, pstring "LaserWriter II B5", align 2
};
