/* The system fonts: the font families ('FOND'). Their characters are drawn
 * by X server fonts, so no bitmap font is carried: each family's one
 * association entry names the font ID (family * 128 + 12) that the X font
 * back end marks with an 'xfnt' in the font cache.
 *
 * A 'FOND' here: the 52-byte family header (flags, family ID, first and last
 * character, ascent, descent, leading, widMax, the offsets of the width,
 * kerning and style tables, nine property words, two international words,
 * the version), the association table (entries minus 1, then size, style,
 * font ID), and the style table (family class, encoding offset, reserved,
 * 48 style indexes, no strings). The family class is what printing maps to
 * its own fonts: 2 serif (Times), 3 sans serif (Helvetica), 4 fixed width
 * (Courier). */
resource 'STR ' (0, "Fonts") {
    "Lorvo system fonts"
};

/* Drawn with X's Helvetica bold. */
resource 'FOND' (0, "Chicago", purgeable) {
    word 0x0000, word 0, word 0, word 255,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 12,
    word 3, long 0, long 0, fill 48, word 0
};

/* Drawn with X's Times. */
resource 'FOND' (2, "New York", purgeable) {
    word 0x0000, word 2, word 0, word 255,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 268,
    word 2, long 0, long 0, fill 48, word 0
};

/* Drawn with X's Helvetica. */
resource 'FOND' (3, "Geneva", purgeable) {
    word 0x0000, word 3, word 0, word 255,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 396,
    word 3, long 0, long 0, fill 48, word 0
};

/* Drawn with X's Courier. */
resource 'FOND' (4, "Monaco", purgeable) {
    word 0x0000, word 4, word 0, word 255,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 524,
    word 4, long 0, long 0, fill 48, word 0
};

/* Drawn with X's Times. */
resource 'FOND' (20, "Times", purgeable) {
    word 0x0000, word 20, word 0, word 255,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 2572,
    word 2, long 0, long 0, fill 48, word 0
};

/* Drawn with X's Helvetica. */
resource 'FOND' (21, "Helvetica", purgeable) {
    word 0x0000, word 21, word 0, word 255,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 2700,
    word 3, long 0, long 0, fill 48, word 0
};

/* Drawn with X's Courier. */
resource 'FOND' (22, "Courier", purgeable) {
    word 0x0000, word 22, word 0, word 255,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 2828,
    word 4, long 0, long 0, fill 48, word 0
};
