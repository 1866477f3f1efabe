/* Dialogs and alerts of the system itself: the newline dialog of Unix
 * volumes, the notification alert, the alert that asks for a volume's
 * medium back, and the colour picker. Item lists as in the other dialog
 * files: a placeholder, the rectangle (top, left, bottom, right), the type
 * (4 button, 6 radio button, 8 static text, 16 editable text, 0 user
 * item; 128 added when disabled) and the text. An 'ALRT' is its
 * rectangle, its item list's ID and its stages word (four fields of four
 * bits, the first stage lowest: 4 shows the box, 8 makes item 2 the
 * default, the low two bits are the number of sounds). */

resource 'DLOG' (-16092, "Newline: Open/Close Popup") {
    word 80, word 100, word 210, word 420, word 5,
    byte 1, byte 0, byte 0, byte 0, long 0, word -16092,
    pstring "Newline: Open/Close Popup", align 2
};

resource 'DITL' (-16092, "Newline: Open/Close Popup") {
    word 4,
    /* 1 */ long 0, word 96, word 230, word 116, word 300, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 44, word 110, word 62, word 300, byte 6, pstring "UNIX style (LF)", align 2,
    /* 3 */ long 0, word 66, word 110, word 84, word 300, byte 6, pstring "Macintosh style (CR)", align 2,
    /* 4 */ long 0, word 12, word 14, word 30, word 306, byte 136, pstring "File: ^0", align 2,
    /* 5 */ long 0, word 44, word 14, word 62, word 104, byte 136, pstring "Line breaks:", align 2
};

resource 'ALRT' (-4001, "Notification") {
    word 60, word 80, word 160, word 440, word -4001, word 0x5555
};

resource 'DITL' (-4001, "Notification") {
    word 1,
    /* 1 */ long 0, word 70, word 280, word 90, word 350, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 70, word 62, word 350, byte 136, pstring "^0", align 2
};

resource 'ALRT' (-16089, "Volume back") {
    word 60, word 80, word 170, word 440, word -16089, word 0x5555
};

resource 'DITL' (-16089, "Volume back") {
    word 2,
    /* 1 */ long 0, word 80, word 280, word 100, word 350, byte 4, pstring "Retry", align 2,
    /* 2 */ long 0, word 80, word 190, word 100, word 260, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 10, word 70, word 70, word 350, byte 136,
            pstring "Please put back the medium of the volume \"^0\".", align 2
};

resource 'DLOG' (-16090, "Color Picker") {
    word 80, word 100, word 250, word 420, word 5,
    byte 0, byte 0, byte 0, byte 0, long 0, word -16090,
    pstring "Color Picker", align 2
};

resource 'DITL' (-16090, "Color Picker") {
    word 9,
    /* 1 */ long 0, word 136, word 236, word 156, word 306, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 136, word 150, word 156, word 220, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 10, word 14, word 28, word 306, byte 136, pstring "^0", align 2,
    /* 4 */ long 0, word 40, word 14, word 56, word 70, byte 136, pstring "Red:", align 2,
    /* 5 */ long 0, word 40, word 76, word 56, word 146, byte 16, pstring "", align 2,
    /* 6 */ long 0, word 68, word 14, word 84, word 70, byte 136, pstring "Green:", align 2,
    /* 7 */ long 0, word 68, word 76, word 84, word 146, byte 16, pstring "", align 2,
    /* 8 */ long 0, word 96, word 14, word 112, word 70, byte 136, pstring "Blue:", align 2,
    /* 9 */ long 0, word 96, word 76, word 112, word 146, byte 16, pstring "", align 2,
    /* 10 */ long 0, word 40, word 186, word 112, word 306, byte 128, byte 0, align 2
};

/* The scrolling list of a pop-up menu too long to show: placed over the
 * menu and made as wide as it, the button kept in the middle and the
 * list's user item (disabled: clicks in it belong to the list) widened to
 * the new width. */
resource 'DLOG' (-16500, "Choose From List") {
    word 60, word 60, word 300, word 260, word 5,
    byte 0, byte 0, byte 0, byte 0, long 0, word -16500,
    pstring "Choose From List", align 2
};

resource 'DITL' (-16500, "Choose From List") {
    word 1,
    /* 1 */ long 0, word 208, word 70, word 228, word 130, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 8, word 8, word 198, word 192, byte 128, byte 0, align 2
};

/* The icons of StopAlert, NoteAlert and CautionAlert, drawn at the top
 * left of the alert: a stop sign, a speech bubble and a warning triangle. */
resource 'ICON' (0, "Stop") {
    bits "................................",
    bits "...........##########...........",
    bits "..........############..........",
    bits ".........###........###.........",
    bits "........###..........###........",
    bits ".......###............###.......",
    bits "......###..............###......",
    bits ".....###................###.....",
    bits "....###..................###....",
    bits "...###....................###...",
    bits "..###......................###..",
    bits ".###........................###.",
    bits ".##..........................##.",
    bits ".##..........................##.",
    bits ".##....##################....##.",
    bits ".##....##################....##.",
    bits ".##....##################....##.",
    bits ".##....##################....##.",
    bits ".##..........................##.",
    bits ".##..........................##.",
    bits ".###........................###.",
    bits "..###......................###..",
    bits "...###....................###...",
    bits "....###..................###....",
    bits ".....###................###.....",
    bits "......###..............###......",
    bits ".......###............###.......",
    bits "........###..........###........",
    bits ".........###........###.........",
    bits "..........############..........",
    bits "...........##########...........",
    bits "................................"
};

resource 'ICON' (1, "Note") {
    bits "................................",
    bits "................................",
    bits "..........############..........",
    bits "........###..........###........",
    bits "......##................##......",
    bits ".....##..................##.....",
    bits "....##....................##....",
    bits "...##..........##..........##...",
    bits "..##...........##...........##..",
    bits "..#..........................#..",
    bits ".##..........................##.",
    bits ".##...........###............##.",
    bits ".##............##............##.",
    bits ".##............##............##.",
    bits ".##............##............##.",
    bits ".##............##............##.",
    bits "..#............##............#..",
    bits "..##...........##...........##..",
    bits "...##..........##..........##...",
    bits "....##........####........##....",
    bits ".....##..................##.....",
    bits "......##................##......",
    bits "........###..........###........",
    bits ".........#############..........",
    bits "........##......................",
    bits "........##......................",
    bits ".......##.......................",
    bits ".......##.......................",
    bits "......##........................",
    bits "......##........................",
    bits ".....##.........................",
    bits "................................"
};

resource 'ICON' (2, "Caution") {
    bits "................................",
    bits "................................",
    bits "................................",
    bits "...............##...............",
    bits "...............##...............",
    bits "..............####..............",
    bits "..............####..............",
    bits ".............##..##.............",
    bits ".............##..##.............",
    bits "............##....##............",
    bits "...........###....###...........",
    bits "...........##......##...........",
    bits "..........###......###..........",
    bits "..........##...##...##..........",
    bits ".........###...##...###.........",
    bits ".........##....##....##.........",
    bits "........##.....##.....##........",
    bits "........##.....##.....##........",
    bits ".......##......##......##.......",
    bits ".......##......##......##.......",
    bits "......##.......##.......##......",
    bits "......##.......##.......##......",
    bits ".....##..................##.....",
    bits "....###..................###....",
    bits "....##.........##.........##....",
    bits "...###.........##.........###...",
    bits "...##......................##...",
    bits "..###......................###..",
    bits "..############################..",
    bits ".##############################.",
    bits "................................",
    bits "................................"
};
