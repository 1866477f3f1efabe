/* The About and Keyboard Preferences desk accessories: the about box with
 * its picture, the keyboard dialog, the dialog that waits for the keys of
 * a modifier, and the alert of a failed keyboard operation. The item lists
 * are written field by field: a placeholder, the item's rectangle, its
 * type (4 button, 8 static text, 64 picture, 0 user item; 128 added when
 * disabled) and its text or resource ID. */

resource 'DLOG' (-16191, "About Darudivo...") {
    word 30, word 30, word 287, word 359, word 2,
    byte 0, byte 0, byte 0, byte 0, long 0, word -16191,
    pstring "", align 2
};

resource 'DITL' (-16191, "About Darudivo...") {
    word 0,
    /* 1 */ long 0, word 0, word 0, word 257, word 329, byte 192, byte 2, word -16191
};

/* The emulation's name and what it is, on a blue band; the version text
 * comes from 'vers' 1. */
resource 'PICT' (-16191, "About") {
    word 258, word 0, word 0, word 257, word 329,
    hex "110101000A00000000010101490E0000001E3100000000010101490E00000199 3100000000005401490E0000001E0300150D002404012800380018054C6F7276 6F0E000000210300150D000E040128007000181441206772617068206D6F6465 6C20656469746F720300150D000C040028008C00181B4D6163696E746F736820 546F6F6C626F7820656D756C6174696F6E0300150D000C040028009E0018176F 76657220586C69622C20587420616E64204D6F7469660E000000CD3100B40018 00B601310E000000210300150D000A04022800EC001817507265737320616E79 206B657920746F20636C6F73652E300000000001010149FF"
};

resource 'DLOG' (-16032, "Keyboard Preferences") {
    word 40, word 40, word 272, word 500, word 5,
    byte 0, byte 0, byte 1, byte 0, long 0, word -16032,
    pstring "Keyboard Preferences", align 2
};

resource 'DITL' (-16032, "Keyboard Preferences") {
    word 18,
    /* 1 */ long 0, word 200, word 360, word 220, word 450, byte 4, pstring "Apply", align 2,
    /* 2 */ long 0, word 200, word 260, word 220, word 350, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 70, word 360, word 90, word 450, byte 4, pstring "Import\xC9", align 2,
    /* 4 */ long 0, word 100, word 360, word 120, word 450, byte 4, pstring "Export\xC9", align 2,
    /* 5 */ long 0, word 130, word 360, word 150, word 450, byte 4, pstring "Test\xC9", align 2,
    /* 6 */ long 0, word 70, word 30, word 90, word 120, byte 4, pstring "Shift\xC9", align 2,
    /* 7 */ long 0, word 100, word 30, word 120, word 120, byte 4, pstring "Command\xC9", align 2,
    /* 8 */ long 0, word 130, word 30, word 150, word 120, byte 4, pstring "Option\xC9", align 2,
    /* 9 */ long 0, word 160, word 30, word 180, word 120, byte 4, pstring "Control\xC9", align 2,
    /* 10 */ long 0, word 10, word 100, word 30, word 400, byte 136, pstring "", align 2,
    /* 11 */ long 0, word 72, word 130, word 88, word 300, byte 136, pstring "", align 2,
    /* 12 */ long 0, word 102, word 130, word 118, word 300, byte 136, pstring "", align 2,
    /* 13 */ long 0, word 132, word 130, word 148, word 300, byte 136, pstring "", align 2,
    /* 14 */ long 0, word 162, word 130, word 178, word 300, byte 136, pstring "", align 2,
    /* 15 */ long 0, word 10, word 10, word 26, word 90, byte 136, pstring "Keyboard:", align 2,
    /* 16 */ long 0, word 45, word 10, word 61, word 237, byte 136, pstring "Reassign keyboard modifiers\xC9", align 2,
    /* 17 */ long 0, word 35, word 0, word 36, word 463, byte 128, byte 0, align 2,
    /* 18 */ long 0, word 190, word 0, word 191, word 463, byte 128, byte 0, align 2,
    /* 19 */ long 0, word 200, word 29, word 220, word 179, byte 4, pstring "Factory Defaults", align 2
};

resource 'DLOG' (-16031, "Press Keys") {
    word 104, word 98, word 191, word 338, word 5,
    byte 0, byte 0, byte 1, byte 0, long 0, word -16031,
    pstring "Press Keys", align 2
};

resource 'DITL' (-16031, "Press Keys") {
    word 1,
    /* 1 */ long 0, word 56, word 150, word 76, word 230, byte 4, pstring "Cancel", align 2,
    /* 2 */ long 0, word 10, word 10, word 46, word 230, byte 136, pstring "Press key(s) to use as \xD2^0\xD3.", align 2
};

/* Alerts stay where their rectangle puts them: high on the screen, clear
 * of its left edge. */
resource 'ALRT' (-16029) {
    word 80, word 120, word 180, word 420, word -16029, word 0x7777
};

resource 'DITL' (-16029, "Operation failed") {
    word 1,
    /* 1 */ long 0, word 68, word 210, word 88, word 280, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 60, word 58, word 280, byte 136, pstring "Operation failed: err = ^0", align 2
};
