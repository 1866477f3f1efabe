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
