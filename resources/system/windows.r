/* The Window Manager's resources: the standard window colour table (content,
 * frame, text, highlight and title bar), and the title of the progress
 * window shown while the font list is built. */

resource 'wctb' (0, "Standard window colours") {
    long 0, word 0x0000, word 4,
    word 0, word 0xFFFF, word 0xFFFF, word 0xFFFF,
    word 1, word 0x0000, word 0x0000, word 0x0000,
    word 2, word 0x0000, word 0x0000, word 0x0000,
    word 3, word 0x0000, word 0x0000, word 0x0000,
    word 4, word 0xFFFF, word 0xFFFF, word 0xFFFF
};

resource 'STR ' (-4001) {
    "Building Font List: "
};
