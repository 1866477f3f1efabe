/* Three small modal dialogs: the question before a document is closed,
 * the rounding of a bend point, the scale of a view. Items are written
 * field by field as in the alerts: a placeholder, the rectangle, the type
 * (4 button, 8 static text, 16 edit text; 128 added when disabled) and the
 * text. \xD5 is the curly apostrophe, \xC9 the ellipsis. */
resource 'DLOG' (1002, "Close") {
    word 100, word 100, word 224, word 490, word 1,
    byte 1, byte 0, byte 0, byte 0, long 0, word 1002,
    pstring "Close", align 2
};

resource 'DITL' (1002, "Close") {
    word 3,
    /* 1 */ long 0, word 90, word 300, word 110, word 370, byte 4, pstring "Save", align 2,
    /* 2 */ long 0, word 90, word 212, word 110, word 282, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 90, word 20, word 110, word 120, byte 4, pstring "Don\xD5t Save", align 2,
    /* 4 */ long 0, word 14, word 20, word 74, word 370, byte 136, pstring "", align 2
};

resource 'DLOG' (1021, "Round Corners") {
    word 100, word 100, word 214, word 380, word 1,
    byte 1, byte 0, byte 0, byte 0, long 0, word 1021,
    pstring "Round Corners\xC9", align 2
};

resource 'DITL' (1021, "Round Corners") {
    word 6,
    /* 1 */ long 0, word 80, word 190, word 100, word 260, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 80, word 100, word 100, word 170, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 12, word 20, word 30, word 260, byte 136, pstring "Round Corners\xC9", align 2,
    /* 4 */ long 0, word 42, word 20, word 60, word 80, byte 136, pstring "Radius:", align 2,
    /* 5 */ long 0, word 42, word 190, word 60, word 260, byte 136, pstring "(0 to 99)", align 2,
    /* 6 */ long 0, word 42, word 86, word 58, word 130, byte 16, pstring "", align 2,
    /* 7 */ long 0, word 42, word 136, word 60, word 186, byte 136, pstring "Points", align 2
};

resource 'DLOG' (259, "Scale") {
    word 100, word 100, word 204, word 330, word 1,
    byte 1, byte 0, byte 0, byte 0, long 0, word 259,
    pstring "Scale", align 2
};

resource 'DITL' (259, "Scale") {
    word 4,
    /* 1 */ long 0, word 70, word 140, word 90, word 210, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 70, word 50, word 90, word 120, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 22, word 20, word 40, word 70, byte 136, pstring "Scale", align 2,
    /* 4 */ long 0, word 22, word 80, word 38, word 140, byte 16, pstring "", align 2,
    /* 5 */ long 0, word 22, word 148, word 40, word 170, byte 136, pstring "%", align 2
};
