/* The File Systems and Copy Files desk accessories: their dialogs, alerts,
 * menus and messages. Item lists as in dialogs.r: a placeholder, the
 * rectangle (top, left, bottom, right), the type (4 button, 5 check box,
 * 6 radio button, 7 control, 8 static text, 16 editable text, 0 user
 * item; 128 added when disabled) and the text or the control's ID. */

/* ---- Messages shared by both accessories ----------------------------------- */

resource 'STR#' (-16288, "File system errors") {
    "Error: ",
    "Copy failed for: ",
    "Volume full.",
    "No such volume.",
    "IO Error.",
    "File not found.",
    "Write permission does not allow writing.",
    "An attempt has been made to copy a file onto itself.",
    "No such drive.",
    "Volume is unformatted/corrupted.",
    "Directory not found.",
    "The designated destination is locked. Please choose another destination.",
    "Please select an entry from the source list and then press 'Get Info\xC9'.",
    "Please select an entry from the source list and then press 'Add'."
};

resource 'ALRT' (-16086, "File system error") {
    word 80, word 110, word 220, word 490, word -16086, word 0x5555
};

resource 'DITL' (-16086, "File system error") {
    word 1,
    /* 1 */ long 0, word 108, word 298, word 128, word 366, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 70, word 100, word 366, byte 136,
            pstring "A file system error has occurred:\r\r^0", align 2
};

resource 'ALRT' (-16411, "File system message") {
    word 80, word 110, word 200, word 490, word -16411, word 0x5555
};

resource 'DITL' (-16411, "File system message") {
    word 1,
    /* 1 */ long 0, word 88, word 298, word 108, word 366, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 70, word 80, word 366, byte 136, pstring "^0 ^1 ^2 ^3", align 2
};

/* ---- File Systems ------------------------------------------------------------ */

resource 'DLOG' (-16095, "File Systems") {
    word 58, word 146, word 343, word 557, word 5,
    byte 0, byte 0, byte 1, byte 0, long 0, word -16095,
    pstring "File Systems", align 2
};

resource 'DITL' (-16095, "File Systems") {
    word 10,
    /* 1 */ long 0, word 254, word 278, word 274, word 337, byte 4, pstring "Add", align 2,
    /* 2 */ long 0, word 254, word 170, word 274, word 235, byte 4, pstring "Remove", align 2,
    /* 3 */ long 0, word 60, word 299, word 80, word 399, byte 4, pstring "Erase Volume", align 2,
    /* 4 */ long 0, word 110, word 299, word 130, word 399, byte 4, pstring "Options\xC9", align 2,
    /* 5 */ long 0, word 29, word 20, word 160, word 280, byte 0, byte 0, align 2,
    /* 6 */ long 0, word 170, word 115, word 210, word 400, byte 16, pstring "", align 2,
    /* 7 */ long 0, word 220, word 20, word 240, word 400, byte 136, pstring "", align 2,
    /* 8 */ long 0, word 10, word 20, word 26, word 280, byte 136, pstring "Hotlist Directories:", align 2,
    /* 9 */ long 0, word 171, word 20, word 187, word 110, byte 136, pstring "Unix Path:", align 2,
    /* 10 */ long 0, word 140, word 299, word 160, word 399, byte 4, pstring "Floppy", align 2,
    /* 11 */ long 0, word 254, word 73, word 274, word 131, byte 4, pstring "Cancel", align 2
};

resource 'STR ' (-16095, "File System Type") {
    "File System Type: "
};

resource 'DLOG' (-16087, "Confirm Create") {
    word 90, word 120, word 250, word 500, word 5,
    byte 0, byte 0, byte 1, byte 0, long 0, word -16087,
    pstring "Confirm Create", align 2
};

resource 'DITL' (-16087, "Confirm Create") {
    word 4,
    /* 1 */ long 0, word 128, word 290, word 148, word 360, byte 4, pstring "Cancel", align 2,
    /* 2 */ long 0, word 128, word 200, word 148, word 270, byte 4, pstring "Create", align 2,
    /* 3 */ long 0, word 10, word 60, word 90, word 366, byte 136,
            pstring "\"^0\" does not exist! \r\rIf you wish to create it, select a file system type and click \"Create\".", align 2,
    /* 4 */ long 0, word 98, word 60, word 118, word 320, byte 0, byte 0, align 2,
    /* 5 */ long 0, word 10, word 14, word 42, word 46, byte 160, byte 2, word 2
};

resource 'MENU' (-16095) {
    -16095, 0, allEnabled, "File System Type",
    {
    }
};

resource 'DLOG' (-16083, "Override Lock") {
    word 90, word 120, word 240, word 500, word 5,
    byte 0, byte 0, byte 1, byte 0, long 0, word -16083,
    pstring "Override Lock", align 2
};

resource 'DITL' (-16083, "Override Lock") {
    word 4,
    /* 1 */ long 0, word 118, word 290, word 138, word 360, byte 4, pstring "Cancel", align 2,
    /* 2 */ long 0, word 118, word 200, word 138, word 270, byte 4, pstring "Mount", align 2,
    /* 3 */ long 0, word 118, word 110, word 138, word 180, byte 4, pstring "Eject", align 2,
    /* 4 */ long 0, word 10, word 14, word 42, word 46, byte 160, byte 2, word 2,
    /* 5 */ long 0, word 10, word 60, word 108, word 366, byte 136,
            pstring "The volume specified is already in use by another application. Sharing this volume may damage your data. \r\rMount anyway?", align 2
};

resource 'DLOG' (-16093, "Initializing Volume") {
    word 120, word 150, word 180, word 450, word 1,
    byte 0, byte 0, byte 0, byte 0, long 0, word -16093,
    pstring "Initializing Volume", align 2
};

resource 'DITL' (-16093, "Initializing Volume") {
    word 0,
    /* 1 */ long 0, word 20, word 20, word 40, word 280, byte 136, pstring "Initializing Volume \xD2^0\xD3...", align 2
};

resource 'DLOG' (-16094, "UNIX File Systems Options") {
    word 70, word 110, word 330, word 500, word 5,
    byte 0, byte 0, byte 1, byte 0, long 0, word -16094,
    pstring "UNIX File Systems Options", align 2
};

resource 'DITL' (-16094, "UNIX File Systems Options") {
    word 12,
    /* 1 */ long 0, word 228, word 300, word 248, word 370, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 228, word 210, word 248, word 280, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 62, word 40, word 80, word 250, byte 6, pstring "UNIX style (LF)", align 2,
    /* 4 */ long 0, word 82, word 40, word 100, word 250, byte 6, pstring "Macintosh style (CR)", align 2,
    /* 5 */ long 0, word 128, word 40, word 146, word 250, byte 6, pstring "All 'TEXT' files", align 2,
    /* 6 */ long 0, word 148, word 40, word 166, word 250, byte 6, pstring "UNIX 'TEXT' files", align 2,
    /* 7 */ long 0, word 168, word 40, word 186, word 250, byte 6, pstring "Specify per 'TEXT' file", align 2,
    /* 8 */ long 0, word 10, word 14, word 26, word 370, byte 136, pstring "Volume: ^0", align 2,
    /* 9 */ long 0, word 42, word 14, word 58, word 300, byte 136, pstring "Disk representation of line breaks:", align 2,
    /* 10 */ long 0, word 108, word 14, word 124, word 300, byte 136, pstring "Applies to:", align 2,
    /* 11 */ long 0, word 196, word 170, word 216, word 370, byte 7, byte 2, word -16094,
    /* 12 */ long 0, word 34, word 14, word 35, word 370, byte 128, byte 0, align 2,
    /* 13 */ long 0, word 198, word 14, word 214, word 166, byte 136, pstring "Default File Format:", align 2
};

resource 'CNTL' (-16094, "Default File Format") {
    word 196, word 170, word 216, word 370, word 0, byte 1, byte 0,
    word 0, word -16094, word 1009, long 0, pstring "", align 2
};

resource 'MENU' (-16094) {
    -16094, 0, allEnabled, "Default File Format",
    {
    }
};

resource 'STR#' (-16094, "Side-file formats") {
    "AppleDouble", "AD",
    "EtherShare (Helios)", "ETHERSHARE",
    "K-AShare (Xinet)", "K-ASHARE",
    "Partner (IPT)", "PARTNER"
};

resource 'ALRT' (-16091, "Volume refused") {
    word 80, word 110, word 190, word 470, word -16091, word 0x5555
};

resource 'DITL' (-16091, "Volume refused") {
    word 1,
    /* 1 */ long 0, word 78, word 278, word 98, word 346, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 70, word 70, word 346, byte 136, pstring "\"^0\" ^1 and cannot be ^2!", align 2
};

resource 'STR#' (-16091, "Volume refusals") {
    "is the System Volume",
    "contains files that are currently in use",
    "erased",
    "unmounted",
    "is locked"
};

resource 'ALRT' (-16088, "Not recognized") {
    word 80, word 110, word 180, word 470, word -16088, word 0x5555
};

resource 'DITL' (-16088, "Not recognized") {
    word 1,
    /* 1 */ long 0, word 68, word 278, word 88, word 346, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 70, word 60, word 346, byte 136, pstring "\"^0\" is not recognized as a ^1.", align 2
};

resource 'ALRT' (-16085, "Erase volume") {
    word 80, word 110, word 200, word 470, word -16085, word 0x5555
};

resource 'DITL' (-16085, "Erase volume") {
    word 2,
    /* 1 */ long 0, word 88, word 278, word 108, word 346, byte 4, pstring "Cancel", align 2,
    /* 2 */ long 0, word 88, word 190, word 108, word 258, byte 4, pstring "Erase", align 2,
    /* 3 */ long 0, word 10, word 70, word 80, word 346, byte 136,
            pstring "You are about to ERASE the volume \xD2^0\xD3.  This cannot be undone.  Are you sure you want to continue?", align 2
};

resource 'ALRT' (-16084, "Erase information") {
    word 80, word 110, word 180, word 470, word -16084, word 0x5555
};

resource 'DITL' (-16084, "Erase information") {
    word 2,
    /* 1 */ long 0, word 68, word 278, word 88, word 346, byte 4, pstring "Erase", align 2,
    /* 2 */ long 0, word 68, word 190, word 88, word 258, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 10, word 70, word 60, word 346, byte 136,
            pstring "This process will erase all information on this volume.", align 2
};

/* ---- Copy Files ------------------------------------------------------------ */

resource 'DLOG' (-16287, "Copy Files") {
    word 50, word 164, word 550, word 584, word 5,
    byte 0, byte 0, byte 1, byte 0, long 0, word -16287,
    pstring "Copy Files", align 2
};

resource 'DITL' (-16287, "Copy Files") {
    word 21,
    /* 1 */ long 0, word 470, word 262, word 490, word 320, byte 4, pstring "Copy All", align 2,
    /* 2 */ long 0, word 470, word 87, word 490, word 145, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 161, word 310, word 181, word 368, byte 4, pstring "Add", align 2,
    /* 4 */ long 0, word 246, word 310, word 266, word 368, byte 4, pstring "Remove", align 2,
    /* 5 */ long 0, word 189, word 0, word 190, word 420, byte 128, byte 0, align 2,
    /* 6 */ long 0, word 273, word 0, word 274, word 420, byte 128, byte 0, align 2,
    /* 7 */ long 0, word 14, word 15, word 30, word 280, byte 136, pstring "Select source files/directories to copy:", align 2,
    /* 8 */ long 0, word 41, word 17, word 57, word 247, byte 136, pstring "", align 2,
    /* 9 */ long 0, word 41, word 276, word 57, word 402, byte 136, pstring "", align 2,
    /* 10 */ long 0, word 69, word 17, word 181, word 270, byte 0, byte 0, align 2,
    /* 11 */ long 0, word 218, word 17, word 266, word 270, byte 0, byte 0, align 2,
    /* 12 */ long 0, word 284, word 17, word 300, word 270, byte 136, pstring "Select destination directory:", align 2,
    /* 13 */ long 0, word 308, word 17, word 324, word 247, byte 136, pstring "", align 2,
    /* 14 */ long 0, word 308, word 276, word 324, word 402, byte 136, pstring "", align 2,
    /* 15 */ long 0, word 339, word 19, word 451, word 270, byte 0, byte 0, align 2,
    /* 16 */ long 0, word 41, word 255, word 57, word 271, byte 128, byte 0, align 2,
    /* 17 */ long 0, word 308, word 255, word 324, word 271, byte 128, byte 0, align 2,
    /* 18 */ long 0, word 69, word 297, word 89, word 378, byte 4, pstring "Get Info\xC9", align 2,
    /* 19 */ long 0, word 197, word 17, word 213, word 270, byte 136, pstring "Currently selected files/directories:", align 2,
    /* 20 */ long 0, word 459, word 0, word 460, word 420, byte 128, byte 0, align 2,
    /* 21 */ long 0, word 12, word 326, word 32, word 356, byte 0, byte 0, align 2,
    /* 22 */ long 0, word 281, word 327, word 301, word 357, byte 0, byte 0, align 2
};

resource 'ALRT' (-16288, "Confirm Copy") {
    word 80, word 110, word 190, word 490, word -16288, word 0x5555
};

resource 'DITL' (-16288, "Confirm Copy") {
    word 2,
    /* 1 */ long 0, word 78, word 298, word 98, word 366, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 78, word 210, word 98, word 278, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 10, word 70, word 68, word 366, byte 136,
            pstring "Do you wish to copy the selected files into '^0'?", align 2
};

/* The question of an existing file, over the item list of the Save
 * dialog's own question. */
resource 'ALRT' (-3996, "Existing File") {
    word 100, word 150, word 250, word 358, word -3996, word 0x5555
};
