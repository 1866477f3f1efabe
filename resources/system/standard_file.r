/* The Standard File package: the Open and Save dialogs, their small
 * dialogs (replace, new folder, error), the preview variants, the New
 * Directory button, the list icons and the error texts; and the File
 * Manager's dialogs of a failed mount and of the choice of an application.
 *
 * DITL item types: 0 user, 1 help, 4 button, 5 check box, 7 resource
 * control, 8 static text, 16 edit text, 64 picture; +128 disabled. */

/* ---- Open, classic (SFGetFile) --------------------------------------------- */

resource 'DLOG' (-4000, "File Selection") {
    word 72, word 66, word 282, word 449, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -4000,
    pstring "File Selection", align 2
};

resource 'DITL' (-4000, "File Selection") {
    word 9,
    /* 1 */ long 0, word 150, word 282, word 168, word 362, byte 4, pstring "Open", align 2,
    /* 2 */ long 0, word 1152, word 59, word 1232, word 77, byte 4, pstring "", align 2,
    /* 3 */ long 0, word 175, word 282, word 193, word 362, byte 4, pstring "Cancel", align 2,
    /* 4 */ long 0, word 51, word 258, word 71, word 373, byte 0, byte 0, align 2,
    /* 5 */ long 0, word 80, word 282, word 98, word 362, byte 4, pstring "Eject", align 2,
    /* 6 */ long 0, word 105, word 282, word 123, word 362, byte 4, pstring "Drive", align 2,
    /* 7 */ long 0, word 50, word 10, word 196, word 249, byte 0, byte 0, align 2,
    /* 8 */ long 0, word 50, word 248, word 196, word 265, byte 0, byte 0, align 2,
    /* 9 */ long 0, word 136, word 278, word 137, word 366, byte 128, byte 0, align 2,
    /* 10 */ long 0, word 1044, word 20, word 1145, word 116, byte 136, pstring "", align 2
};

/* ---- Save, classic (SFPutFile) --------------------------------------------- */

resource 'DLOG' (-3999, "File Save") {
    word 74, word 94, word 271, word 399, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -3999,
    pstring "File Save", align 2
};

resource 'DITL' (-3999, "File Save") {
    word 7,
    /* 1 */ long 0, word 143, word 219, word 161, word 289, byte 4, pstring "Save", align 2,
    /* 2 */ long 0, word 169, word 219, word 187, word 289, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 147, word 15, word 163, word 198, byte 8, pstring "Save as:", align 2,
    /* 4 */ long 0, word 40, word 199, word 60, word 303, byte 0, byte 0, align 2,
    /* 5 */ long 0, word 67, word 219, word 85, word 289, byte 4, pstring "Eject", align 2,
    /* 6 */ long 0, word 93, word 219, word 111, word 289, byte 4, pstring "Drive", align 2,
    /* 7 */ long 0, word 168, word 18, word 184, word 195, byte 16, pstring "", align 2,
    /* 8 */ long 0, word 40, word 15, word 138, word 198, byte 128, byte 0, align 2
};

/* ---- Open (StandardGetFile, CustomGetFile) ---------------------------------- */

resource 'DLOG' (-6042, "File Selection") {
    word 0, word 0, word 166, word 344, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -6042,
    pstring "File Selection", align 2
};

resource 'DITL' (-6042, "File Selection") {
    word 8,
    /* 1 */ long 0, word 135, word 252, word 155, word 332, byte 4, pstring "Open", align 2,
    /* 2 */ long 0, word 104, word 252, word 124, word 332, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 0, word 0, word 0, word 0, byte 1, byte 4, word 2, word -6042,
    /* 4 */ long 0, word 8, word 235, word 24, word 337, byte 0, byte 0, align 2,
    /* 5 */ long 0, word 32, word 252, word 52, word 332, byte 4, pstring "Eject", align 2,
    /* 6 */ long 0, word 60, word 252, word 80, word 332, byte 4, pstring "Desktop", align 2,
    /* 7 */ long 0, word 29, word 12, word 159, word 230, byte 0, byte 0, align 2,
    /* 8 */ long 0, word 6, word 12, word 25, word 230, byte 0, byte 0, align 2,
    /* 9 */ long 0, word 91, word 251, word 92, word 333, byte 192, byte 2, word 11
};

/* ---- Save (StandardPutFile, CustomPutFile) ---------------------------------- */

resource 'DLOG' (-6043, "File Save") {
    word 0, word 0, word 188, word 344, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -6043,
    pstring "File Save", align 2
};

resource 'DITL' (-6043, "File Save") {
    word 11,
    /* 1 */ long 0, word 161, word 252, word 181, word 332, byte 4, pstring "Save", align 2,
    /* 2 */ long 0, word 130, word 252, word 150, word 332, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 0, word 0, word 0, word 0, byte 129, byte 4, word 2, word -6043,
    /* 4 */ long 0, word 8, word 235, word 24, word 337, byte 0, byte 0, align 2,
    /* 5 */ long 0, word 32, word 252, word 52, word 332, byte 4, pstring "Eject", align 2,
    /* 6 */ long 0, word 60, word 252, word 80, word 332, byte 4, pstring "Desktop", align 2,
    /* 7 */ long 0, word 29, word 12, word 127, word 230, byte 0, byte 0, align 2,
    /* 8 */ long 0, word 6, word 12, word 25, word 230, byte 0, byte 0, align 2,
    /* 9 */ long 0, word 119, word 250, word 120, word 334, byte 192, byte 2, word 11,
    /* 10 */ long 0, word 157, word 15, word 173, word 227, byte 16, pstring "", align 2,
    /* 11 */ long 0, word 136, word 15, word 152, word 227, byte 8, pstring "Save As:", align 2,
    /* 12 */ long 0, word 88, word 252, word 108, word 332, byte 128, byte 0, align 2
};

/* ---- The small dialogs of a Save dialog -------------------------------------- */

resource 'DLOG' (-3996, "Existing File") {
    word 0, word 0, word 150, word 208, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -3996,
    pstring "Existing File", align 2
};

resource 'DITL' (-3996, "Existing File") {
    word 2,
    /* 1 */ long 0, word 110, word 19, word 130, word 77, byte 4, pstring "Cancel", align 2,
    /* 2 */ long 0, word 110, word 127, word 130, word 185, byte 4, pstring "OK", align 2,
    /* 3 */ long 0, word 20, word 19, word 89, word 185, byte 8,
            pstring "Do you want to replace the file \"^0\" already present?", align 2
};

resource 'DLOG' (-3993, "New Directory") {
    word 0, word 0, word 90, word 204, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -3993,
    pstring "New Directory", align 2
};

resource 'DITL' (-3993, "New Directory") {
    word 3,
    /* 1 */ long 0, word 61, word 130, word 81, word 190, byte 4, pstring "Create", align 2,
    /* 2 */ long 0, word 61, word 10, word 81, word 70, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 33, word 12, word 49, word 189, byte 16, pstring "", align 2,
    /* 4 */ long 0, word 8, word 10, word 28, word 178, byte 8, pstring "Name of new directory:", align 2
};

resource 'DLOG' (-3995, "System Error") {
    word 0, word 0, word 150, word 208, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -3995,
    pstring "System Error", align 2
};

resource 'DITL' (-3995, "System Error") {
    word 1,
    /* 1 */ long 0, word 95, word 72, word 115, word 130, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 20, word 19, word 77, word 184, byte 8,
            pstring "A System Error has occurred. Please try again.", align 2
};

/* The New Directory button of the Save dialog. */
resource 'CNTL' (-6046, "New Dir") {
    word 0, word 0, word 20, word 80, word 0, byte 1, byte 0,
    word 1, word 0, word 0, long 0, pstring "New Dir", align 2
};

/* ---- Open with a preview ---------------------------------------------------- */

resource 'DLOG' (-3998, "File Selection") {
    word 72, word 66, word 300, word 576, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -3998,
    pstring "File Selection", align 2
};

resource 'DITL' (-3998, "File Selection") {
    word 14,
    /* 1 */ long 0, word 150, word 404, word 168, word 484, byte 4, pstring "Open", align 2,
    /* 2 */ long 0, word 1152, word 59, word 1232, word 77, byte 4, pstring "", align 2,
    /* 3 */ long 0, word 175, word 404, word 193, word 484, byte 4, pstring "Cancel", align 2,
    /* 4 */ long 0, word 51, word 380, word 71, word 495, byte 0, byte 0, align 2,
    /* 5 */ long 0, word 80, word 404, word 98, word 484, byte 4, pstring "Eject", align 2,
    /* 6 */ long 0, word 105, word 404, word 123, word 484, byte 4, pstring "Drive", align 2,
    /* 7 */ long 0, word 50, word 132, word 196, word 371, byte 0, byte 0, align 2,
    /* 8 */ long 0, word 50, word 370, word 196, word 387, byte 0, byte 0, align 2,
    /* 9 */ long 0, word 136, word 400, word 137, word 488, byte 128, byte 0, align 2,
    /* 10 */ long 0, word 1044, word 20, word 1145, word 116, byte 136, pstring "", align 2,
    /* 11 */ long 0, word 72, word 13, word 172, word 113, byte 0, byte 0, align 2,
    /* 12 */ long 0, word 52, word 30, word 68, word 103, byte 8, pstring "Thumbnail", align 2,
    /* 13 */ long 0, word 50, word 115, word 190, word 116, byte 128, byte 0, align 2,
    /* 14 */ long 0, word 176, word 23, word 196, word 103, byte 4, pstring "Create", align 2,
    /* 15 */ long 0, word 203, word 132, word 221, word 268, byte 5, pstring "Show Thumbnail", align 2
};

resource 'DLOG' (-6039, "File Selection") {
    word 0, word 0, word 190, word 489, word 4,
    byte 0, byte 0, byte 0, byte 0, long 0, word -6039,
    pstring "File Selection", align 2
};

resource 'DITL' (-6039, "File Selection") {
    word 14,
    /* 1 */ long 0, word 135, word 384, word 155, word 464, byte 4, pstring "Open", align 2,
    /* 2 */ long 0, word 104, word 384, word 124, word 464, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 0, word 132, word 0, word 132, byte 1, byte 4, word 2, word -6042,
    /* 4 */ long 0, word 8, word 367, word 24, word 469, byte 0, byte 0, align 2,
    /* 5 */ long 0, word 32, word 384, word 52, word 464, byte 4, pstring "Eject", align 2,
    /* 6 */ long 0, word 60, word 384, word 80, word 464, byte 4, pstring "Desktop", align 2,
    /* 7 */ long 0, word 29, word 144, word 159, word 362, byte 0, byte 0, align 2,
    /* 8 */ long 0, word 6, word 144, word 25, word 362, byte 0, byte 0, align 2,
    /* 9 */ long 0, word 91, word 383, word 92, word 465, byte 192, byte 2, word 11,
    /* 10 */ long 0, word 1043, word 122, word 1144, word 218, byte 136, pstring "", align 2,
    /* 11 */ long 0, word 52, word 24, word 152, word 124, byte 0, byte 0, align 2,
    /* 12 */ long 0, word 32, word 41, word 48, word 114, byte 8, pstring "Thumbnail", align 2,
    /* 13 */ long 0, word 30, word 126, word 170, word 127, byte 128, byte 0, align 2,
    /* 14 */ long 0, word 156, word 34, word 176, word 114, byte 4, pstring "Create", align 2,
    /* 15 */ long 0, word 165, word 143, word 183, word 279, byte 5, pstring "Show Thumbnail", align 2
};

/* ---- Help of the Open and Save dialogs: no balloons ---------------------------- */

resource 'hdlg' (-6042, "File Selection") {
    word 2, word 0, long 0, word 0, word 0
};

resource 'hdlg' (-6043, "File Save") {
    word 2, word 0, long 0, word 0, word 0
};

/* The divider line of the dialogs: a one-pixel grey rule. */
resource 'PICT' (11, "Divider") {
    word 22, word 0, word 0, word 1, word 82,
    hex "1101 0A 0000 0000 0001 0052 FF"
};

/* ---- Error texts ------------------------------------------------------------------ */

resource 'STR#' (-16411, "File errors") {
    "",
    "That name is already used by a directory.",
    "No media could be found at",
    "is a parent of",
    "and cannot be mounted.",
    "is already mounted as",
    "",
    "That name is already taken; please use another name.",
    "The supplied path must begin with '/' or '~'.",
    "The supplied path is longer than 1023 bytes.",
    "The supplied path must not contain ':'."
};

/* ---- List icons (16 x 16, one bit deep) ------------------------------------------ */

resource 'SICN' (-4000, "Document") {
    bits "..#########.....", bits "..#.......##....", bits "..#.......#.#...", bits "..#.......####..",
    bits "..#..........#..", bits "..#..........#..", bits "..#..........#..", bits "..#..........#..",
    bits "..#..........#..", bits "..#..........#..", bits "..#..........#..", bits "..#..........#..",
    bits "..#..........#..", bits "..#..........#..", bits "..############..", bits "................"
};

resource 'SICN' (-3999, "Folder") {
    bits "................", bits "................", bits "..####..........", bits ".#....#.........",
    bits "#......#######..", bits "#############.#.", bits "#.............#.", bits "#.............#.",
    bits "#.............#.", bits "#.............#.", bits "#.............#.", bits "#.............#.",
    bits "###############.", bits "................", bits "................", bits "................"
};

resource 'SICN' (-3996, "Application") {
    bits ".......#........", bits "......#.#.......", bits ".....#...#......", bits "....#.....#.....",
    bits "...#...#...#....", bits "..#...#.#...#...", bits ".#...#...#...#..", bits "#...#.....#...#.",
    bits ".#...#...#...#..", bits "..#...#.#...#...", bits "...#...#...#....", bits "....#.....#.....",
    bits ".....#...#......", bits "......#.#.......", bits ".......#........", bits "................"
};

resource 'SICN' (-3972, "Volume") {
    bits "................", bits "................", bits "................", bits "................",
    bits "................", bits "###############.", bits "#.............#.", bits "#.............#.",
    bits "#..........##.#.", bits "#.............#.", bits "###############.", bits "................",
    bits "................", bits "................", bits "................", bits "................"
};

resource 'SICN' (-3992, "Desktop") {
    bits "................", bits "################", bits "#..............#", bits "#.####.........#",
    bits "#.#..#.........#", bits "#.####.........#", bits "#..............#", bits "#.........####.#",
    bits "#.........#..#.#", bits "#.........####.#", bits "#..............#", bits "################",
    bits "......####......", bits "....########....", bits "................", bits "................"
};

resource 'SICN' (-3969, "Locked") {
    bits "................", bits "................", bits ".....####.......", bits "....#....#......",
    bits "....#....#......", bits "....#....#......", bits "...########.....", bits "...#......#.....",
    bits "...#..##..#.....", bits "...#..##..#.....", bits "...#......#.....", bits "...########.....",
    bits "................", bits "................", bits "................", bits "................"
};
