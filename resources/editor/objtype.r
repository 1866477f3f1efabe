/* The object-type information dialog: the type's name, the size and centre
 * of its nodes in a preview, and the name, default value, label position,
 * font and size of each of its attributes; its font and size pop-ups.
 *
 * DITL item types: 0 user, 1 help, 4 button, 8 static text, 16 edit text;
 * +128 disabled. */

resource 'DLOG' (1012, "Object Information") {
    word 46, word 6, word 256, word 418, word 5,
    byte 1, byte 0, byte 0, byte 0, long 0, word 1012,
    pstring "Object Information", align 2
};

resource 'DITL' (1012, "Object Information") {
    word 15,
    /* 1 */ long 0, word 175, word 336, word 193, word 392, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 175, word 272, word 193, word 328, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 8, word 328, word 25, word 380, byte 136, pstring "Type #", align 2,
    /* 4 */ long 0, word 8, word 384, word 26, word 409, byte 136, pstring "?", align 2,
    /* 5 */ long 0, word 8, word 8, word 28, word 28, byte 128, byte 0, align 2,
    /* 6 */ long 0, word 10, word 36, word 26, word 238, byte 16, pstring "nomType", align 2,
    /* 7 */ long 0, word 32, word 8, word 168, word 240, byte 0, byte 0, align 2,
    /* 8 */ long 0, word 32, word 248, word 48, word 402, byte 136, pstring "Attribut Name", align 2,
    /* 9 */ long 0, word 56, word 248, word 72, word 400, byte 16, pstring "nom", align 2,
    /* 10 */ long 0, word 80, word 248, word 96, word 402, byte 136, pstring "Default value", align 2,
    /* 11 */ long 0, word 104, word 248, word 120, word 400, byte 16, pstring "valeur", align 2,
    /* 12 */ long 0, word 176, word 41, word 192, word 152, byte 0, byte 0, align 2,
    /* 13 */ long 0, word 176, word 6, word 192, word 40, byte 136, pstring "Font:", align 2,
    /* 14 */ long 0, word 176, word 160, word 192, word 194, byte 136, pstring "Size:", align 2,
    /* 15 */ long 0, word 176, word 192, word 192, word 240, byte 0, byte 0, align 2,
    /* 16 */ long 0, word 0, word 0, word 0, word 0, byte 1, byte 4, word 1, word 1012, align 2
};

/* No balloons are written for the dialog's items. */
resource 'hdlg' (1012, "Object Information") {
    word 2, word 0, long 0, word 0, word 0
};

/* The font pop-up: its items, the names of the 'FONT' resources, are added
 * when the dialog first opens. */
resource 'MENU' (132) {
    132, 0, allEnabled, "",
    {
    }
};

resource 'MENU' (133, "FontSize") {
    133, 0, allEnabled, "FontSize",
    {
        "9",  noIcon, noKey, noMark, plain;
        "10", noIcon, noKey, noMark, plain;
        "12", noIcon, noKey, noMark, plain;
        "14", noIcon, noKey, noMark, plain;
        "18", noIcon, noKey, noMark, plain;
        "24", noIcon, noKey, noMark, plain
    }
};
