/* The login dialog of the platform connection, the question asked when a
 * model is disconnected while the platform works for it, the notices of
 * the file dialogs and the small icons of the result windows' bottom line.
 * Items are written field by field: a placeholder, the rectangle, the type
 * (1 help, 4 button, 8 static text, 16 edit text; 128 added when disabled)
 * and the text. The login dialog's item 7 is the password's real text: it
 * lies beyond the dialog's right edge, so that it is never seen. */
resource 'DLOG' (1003, "Login") {
    word 90, word 90, word 240, word 430, word 1,
    byte 1, byte 0, byte 0, byte 0, long 0, word 1003,
    pstring "Login", align 2
};

resource 'DITL' (1003, "Login") {
    word 7,
    /* 1 */ long 0, word 112, word 250, word 132, word 320, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 112, word 160, word 132, word 230, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 20, word 16, word 38, word 176, byte 136, pstring "", align 2,
    /* 4 */ long 0, word 20, word 184, word 36, word 320, byte 16, pstring "", align 2,
    /* 5 */ long 0, word 60, word 16, word 78, word 176, byte 136, pstring "Password :", align 2,
    /* 6 */ long 0, word 60, word 184, word 76, word 320, byte 16, pstring "", align 2,
    /* 7 */ long 0, word 60, word 1184, word 76, word 1320, byte 16, pstring "", align 2,
    /* 8 */ long 0, word 0, word 0, word 0, word 0, byte 1, byte 4, word 2, word 1003
};

/* The login dialog has no balloons. */
resource 'hdlg' (1003, "Login") {
    word 2, word 0, long 0, word 0, word 0
};

resource 'DLOG' (1006, "Carry Out") {
    word 100, word 100, word 210, word 460, word 1,
    byte 1, byte 0, byte 0, byte 0, long 0, word 1006,
    pstring "Carry Out", align 2
};

resource 'DITL' (1006, "Carry Out") {
    word 2,
    /* 1 */ long 0, word 76, word 270, word 96, word 344, byte 4, pstring "Carry out", align 2,
    /* 2 */ long 0, word 76, word 180, word 96, word 254, byte 4, pstring "Stop", align 2,
    /* 3 */ long 0, word 14, word 20, word 66, word 344, byte 136, pstring "", align 2
};

/* Notices of the file dialogs: item 17 when no formalism was chosen for a
 * new model. */
resource 'STR#' (27) {
    /*  1 */ "",
    /*  2 */ "",
    /*  3 */ "",
    /*  4 */ "",
    /*  5 */ "",
    /*  6 */ "",
    /*  7 */ "",
    /*  8 */ "",
    /*  9 */ "",
    /* 10 */ "",
    /* 11 */ "",
    /* 12 */ "",
    /* 13 */ "",
    /* 14 */ "",
    /* 15 */ "",
    /* 16 */ "",
    /* 17 */ "No formalism was chosen: no new model was made."
};

/* The result windows' bottom line: previous, next, down and up, each with
 * a hollow form when there is nowhere to go. The arrows lie within the
 * top eleven rows, all that the line shows of them. */
resource 'SICN' (128, "Next", purgeable) {
    bits "................",
    bits ".......##.......",
    bits ".......###......",
    bits ".......####.....",
    bits ".......#####....",
    bits ".......######...",
    bits ".......#####....",
    bits ".......####.....",
    bits ".......###......",
    bits ".......##.......",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};

resource 'SICN' (129, "No Next", purgeable) {
    bits "................",
    bits ".......##.......",
    bits ".......#.#......",
    bits ".......#..#.....",
    bits ".......#...#....",
    bits ".......#....#...",
    bits ".......#...#....",
    bits ".......#..#.....",
    bits ".......#.#......",
    bits ".......##.......",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};

resource 'SICN' (130, "Previous", purgeable) {
    bits "................",
    bits ".......##.......",
    bits "......###.......",
    bits ".....####.......",
    bits "....#####.......",
    bits "...######.......",
    bits "....#####.......",
    bits ".....####.......",
    bits "......###.......",
    bits ".......##.......",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};

resource 'SICN' (131, "No Previous", purgeable) {
    bits "................",
    bits ".......##.......",
    bits "......#.#.......",
    bits ".....#..#.......",
    bits "....#...#.......",
    bits "...#....#.......",
    bits "....#...#.......",
    bits ".....#..#.......",
    bits "......#.#.......",
    bits ".......##.......",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};

resource 'SICN' (136, "Up", purgeable) {
    bits "................",
    bits "................",
    bits "................",
    bits "......#.........",
    bits ".....###........",
    bits "....#####.......",
    bits "...#######......",
    bits "..#########.....",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};

resource 'SICN' (137, "No Up", purgeable) {
    bits "................",
    bits "................",
    bits "................",
    bits "......#.........",
    bits ".....#.#........",
    bits "....#...#.......",
    bits "...#.....#......",
    bits "..#########.....",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};

resource 'SICN' (138, "Down", purgeable) {
    bits "................",
    bits "................",
    bits "................",
    bits "..#########.....",
    bits "...#######......",
    bits "....#####.......",
    bits ".....###........",
    bits "......#.........",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};

resource 'SICN' (139, "No Down", purgeable) {
    bits "................",
    bits "................",
    bits "................",
    bits "..#########.....",
    bits "...#.....#......",
    bits "....#...#.......",
    bits ".....#.#........",
    bits "......#.........",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................",
    bits "................"
};
