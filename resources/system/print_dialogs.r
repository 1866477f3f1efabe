/* The print dialogs: the job dialog, page set-up, the printer list, the
 * custom page size dialog and the notice of a bitmap font; their pop-up
 * controls and menus, and the alerts of the custom page size dialog. The
 * item lists are written field by field: a placeholder, the item's
 * rectangle, its type (4 button, 5 check box, 6 radio button, 7 control,
 * 8 static text, 16 editable text, 32 icon, 0 user item; 128 added when
 * disabled) and its text or resource ID. */

resource 'DLOG' (-8191, "Print") {
    word 0, word 0, word 218, word 414, word 1,
    byte 0, byte 0, byte 0, byte 0, long 0, word -8191,
    pstring "", align 2
};

resource 'DITL' (-8191, "Print") {
    word 22,
    /* 1 */ long 0, word 12, word 330, word 32, word 400, byte 4, pstring "Print", align 2,
    /* 2 */ long 0, word 42, word 330, word 62, word 400, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 12, word 14, word 28, word 74, byte 136, pstring "Printer:", align 2,
    /* 4 */ long 0, word 12, word 270, word 28, word 322, byte 128, byte 0, align 2,
    /* 5 */ long 0, word 74, word 14, word 90, word 74, byte 136, pstring "Pages:", align 2,
    /* 6 */ long 0, word 74, word 80, word 90, word 130, byte 6, pstring "All", align 2,
    /* 7 */ long 0, word 74, word 136, word 90, word 196, byte 6, pstring "From:", align 2,
    /* 8 */ long 0, word 74, word 200, word 90, word 236, byte 16, pstring "", align 2,
    /* 9 */ long 0, word 74, word 244, word 90, word 270, byte 136, pstring "To:", align 2,
    /* 10 */ long 0, word 74, word 274, word 90, word 310, byte 16, pstring "", align 2,
    /* 11 */ long 0, word 46, word 14, word 62, word 74, byte 136, pstring "Copies:", align 2,
    /* 12 */ long 0, word 46, word 80, word 62, word 116, byte 16, pstring "1", align 2,
    /* 13 */ long 0, word 12, word 80, word 28, word 264, byte 128, byte 0, align 2,
    /* 14 */ long 0, word 102, word 14, word 118, word 114, byte 136, pstring "Paper Source:", align 2,
    /* 15 */ long 0, word 102, word 120, word 118, word 240, byte 6, pstring "Paper Cassette", align 2,
    /* 16 */ long 0, word 102, word 246, word 118, word 346, byte 6, pstring "Manual Feed", align 2,
    /* 17 */ long 0, word 130, word 120, word 146, word 250, byte 6, pstring "Color/Grayscale", align 2,
    /* 18 */ long 0, word 130, word 256, word 146, word 376, byte 6, pstring "Black & White", align 2,
    /* 19 */ long 0, word 130, word 14, word 146, word 74, byte 136, pstring "Print:", align 2,
    /* 20 */ long 0, word 158, word 14, word 174, word 104, byte 136, pstring "Destination:", align 2,
    /* 21 */ long 0, word 158, word 120, word 174, word 200, byte 6, pstring "Printer", align 2,
    /* 22 */ long 0, word 158, word 206, word 174, word 346, byte 6, pstring "PostScript\xA8 File", align 2,
    /* 23 */ long 0, word 186, word 120, word 206, word 250, byte 4, pstring "Choose Printer\xC9", align 2
};

resource 'DLOG' (-8192, "Page Setup") {
    word 0, word 0, word 210, word 414, word 1,
    byte 0, byte 0, byte 0, byte 0, long 0, word -8192,
    pstring "", align 2
};

resource 'DITL' (-8192, "Page Setup") {
    word 22,
    /* 1 */ long 0, word 12, word 330, word 32, word 400, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 42, word 330, word 62, word 400, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 12, word 14, word 28, word 264, byte 136, pstring "PostScript\xA8 Printer Page Setup", align 2,
    /* 4 */ long 0, word 12, word 270, word 28, word 322, byte 128, byte 0, align 2,
    /* 5 */ long 0, word 46, word 14, word 62, word 70, byte 136, pstring "Paper:", align 2,
    /* 6 */ long 0, word 46, word 76, word 62, word 166, byte 6, pstring "US Letter", align 2,
    /* 7 */ long 0, word 46, word 170, word 62, word 260, byte 6, pstring "A4 Letter", align 2,
    /* 8 */ long 0, word 66, word 76, word 82, word 166, byte 6, pstring "US Legal", align 2,
    /* 9 */ long 0, word 66, word 170, word 82, word 260, byte 6, pstring "B5 Letter", align 2,
    /* 10 */ long 0, word 86, word 76, word 102, word 96, byte 6, pstring "", align 2,
    /* 11 */ long 0, word 120, word 14, word 136, word 100, byte 136, pstring "Orientation:", align 2,
    /* 12 */ long 0, word 116, word 106, word 148, word 138, byte 0, byte 0, align 2,
    /* 13 */ long 0, word 116, word 146, word 148, word 178, byte 0, byte 0, align 2,
    /* 14 */ long 0, word 160, word 14, word 176, word 100, byte 136, pstring "Reduce or", align 2,
    /* 15 */ long 0, word 176, word 14, word 192, word 100, byte 136, pstring "Enlarge:", align 2,
    /* 16 */ long 0, word 176, word 106, word 192, word 142, byte 16, pstring "100", align 2,
    /* 17 */ long 0, word 176, word 146, word 192, word 160, byte 136, pstring "%", align 2,
    /* 18 */ long 0, word 120, word 200, word 136, word 320, byte 136, pstring "Printer Effects:", align 2,
    /* 19 */ long 0, word 86, word 96, word 104, word 290, byte 7, byte 2, word -8192,
    /* 20 */ long 0, word 140, word 200, word 156, word 330, byte 5, pstring "Flip Horizontal", align 2,
    /* 21 */ long 0, word 160, word 200, word 176, word 330, byte 5, pstring "Flip Vertical", align 2,
    /* 22 */ long 0, word 180, word 200, word 196, word 330, byte 5, pstring "Invert Image", align 2,
    /* 23 */ long 0, word 72, word 330, word 172, word 400, byte 128, byte 0, align 2
};

resource 'DLOG' (-8193, "List Printers") {
    word 0, word 0, word 200, word 280, word 1,
    byte 0, byte 0, byte 0, byte 0, long 0, word -8193,
    pstring "List Printers", align 2
};

resource 'DITL' (-8193, "List Printers") {
    word 3,
    /* 1 */ long 0, word 170, word 200, word 190, word 260, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 170, word 120, word 190, word 180, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 32, word 14, word 160, word 266, byte 0, byte 0, align 2,
    /* 4 */ long 0, word 8, word 14, word 24, word 266, byte 136, pstring "Choose a printer:", align 2
};

resource 'DLOG' (-8194, "Custom Page Size") {
    word 0, word 0, word 258, word 340, word 1,
    byte 0, byte 0, byte 0, byte 0, long 0, word -8194,
    pstring "Custom Page Size", align 2
};

resource 'DITL' (-8194, "Custom Page Size") {
    word 24,
    /* 1 */ long 0, word 226, word 170, word 246, word 240, byte 4, pstring "Cancel", align 2,
    /* 2 */ long 0, word 226, word 256, word 246, word 326, byte 4, pstring "OK", align 2,
    /* 3 */ long 0, word 44, word 14, word 60, word 74, byte 136, pstring "Units:", align 2,
    /* 4 */ long 0, word 16, word 40, word 32, word 190, byte 136, pstring "Page Name:", align 2,
    /* 5 */ long 0, word 16, word 200, word 32, word 326, byte 16, pstring "", align 2,
    /* 6 */ long 0, word 76, word 14, word 92, word 104, byte 136, pstring "Height:", align 2,
    /* 7 */ long 0, word 100, word 14, word 116, word 104, byte 136, pstring "Width:", align 2,
    /* 8 */ long 0, word 42, word 80, word 60, word 230, byte 7, byte 2, word -8194,
    /* 9 */ long 0, word 140, word 14, word 156, word 104, byte 136, pstring "Top Margin:", align 2,
    /* 10 */ long 0, word 164, word 14, word 180, word 104, byte 136, pstring "Left Margin:", align 2,
    /* 11 */ long 0, word 140, word 170, word 156, word 270, byte 136, pstring "Bottom Margin:", align 2,
    /* 12 */ long 0, word 76, word 110, word 92, word 170, byte 16, pstring "", align 2,
    /* 13 */ long 0, word 164, word 170, word 180, word 270, byte 136, pstring "Right Margin:", align 2,
    /* 14 */ long 0, word 100, word 110, word 116, word 170, byte 16, pstring "", align 2,
    /* 15 */ long 0, word 140, word 110, word 156, word 160, byte 16, pstring "", align 2,
    /* 16 */ long 0, word 68, word 250, word 84, word 326, byte 136, pstring "Paper", align 2,
    /* 17 */ long 0, word 164, word 110, word 180, word 160, byte 16, pstring "", align 2,
    /* 18 */ long 0, word 140, word 276, word 156, word 326, byte 16, pstring "", align 2,
    /* 19 */ long 0, word 124, word 14, word 140, word 104, byte 136, pstring "Margins", align 2,
    /* 20 */ long 0, word 164, word 276, word 180, word 326, byte 16, pstring "", align 2,
    /* 21 */ long 0, word 64, word 14, word 65, word 326, byte 128, byte 0, align 2,
    /* 22 */ long 0, word 194, word 14, word 195, word 326, byte 128, byte 0, align 2,
    /* 23 */ long 0, word 196, word 40, word 214, word 326, byte 7, byte 2, word -8195,
    /* 24 */ long 0, word 196, word 14, word 212, word 36, byte 6, pstring "", align 2,
    /* 25 */ long 0, word 16, word 14, word 32, word 36, byte 6, pstring "", align 2
};

resource 'DLOG' (-8189, "Font notice") {
    word 0, word 0, word 86, word 340, word 1,
    byte 0, byte 0, byte 0, byte 0, long 0, word -8189,
    pstring "", align 2
};

resource 'DITL' (-8189, "Font notice") {
    word 0,
    /* 1 */ long 0, word 10, word 60, word 74, word 330, byte 136, pstring "A screen (bitmap) version of the font \xD2^0\xD3 is being included with the print job, since no printer font is available.", align 2
};

resource 'CNTL' (-8192, "Page Sizes") {
    word 86, word 96, word 104, word 290, word 0, byte 1, byte 0,
    word 0, word -8192, word 1008, long 0, pstring "", align 2
};

resource 'CNTL' (-8194, "Units") {
    word 42, word 80, word 60, word 230, word 0, byte 1, byte 0,
    word 0, word -8194, word 1008, long 0, pstring "", align 2
};

resource 'CNTL' (-8195, "Sizes") {
    word 196, word 40, word 214, word 326, word 0, byte 1, byte 0,
    word 0, word -8195, word 1008, long 0, pstring "", align 2
};

/* The pop-up menus: the page sizes and the existing custom sizes are
 * filled when the dialogs open. */
resource 'MENU' (-8192) {
    -8192, 0, allEnabled, "Page Sizes", {}
};

resource 'MENU' (-8194) {
    -8194, 0, allEnabled, "Units", {
        "Points/Picas", noIcon, noKey, noMark, plain;
        "Inches", noIcon, noKey, noMark, plain;
        "Millimeters", noIcon, noKey, noMark, plain
    }
};

resource 'MENU' (-8195) {
    -8195, 0, allEnabled, "Sizes", {}
};

resource 'ALRT' (-8195) {
    word 0, word 0, word 118, word 340, word -8195, word 0x7777
};

resource 'DITL' (-8195, "Alert") {
    word 1,
    /* 1 */ long 0, word 86, word 250, word 106, word 320, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 60, word 78, word 330, byte 136, pstring "The '^0' field does not contain a valid value. Please supply another.", align 2
};

resource 'ALRT' (-8196) {
    word 0, word 0, word 118, word 340, word -8196, word 0x7777
};

resource 'DITL' (-8196, "Alert") {
    word 2,
    /* 1 */ long 0, word 86, word 160, word 106, word 230, byte 4, pstring "Cancel", align 2,
    /* 2 */ long 0, word 86, word 250, word 106, word 320, byte 4, pstring "Reassign", align 2,
    /* 3 */ long 0, word 10, word 60, word 78, word 330, byte 136, pstring "'^0' has already been defined as a custom page size. Do you wish to reassign its dimensions with these new values?", align 2
};

resource 'ALRT' (-8197) {
    word 0, word 0, word 118, word 340, word -8197, word 0x7777
};

resource 'DITL' (-8197, "Alert") {
    word 1,
    /* 1 */ long 0, word 86, word 250, word 106, word 320, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 60, word 78, word 330, byte 136, pstring "'^0' has already been defined by the system. Please assign a unique name.", align 2
};
