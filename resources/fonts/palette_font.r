/* The editor's palette pictograms: font family 249, one bitmap size (12),
 * drawn by QuickDraw from its strike rather than by an X server font. The
 * characters are those the palette draws for its built-in tools: 53 the
 * text tool (a T), 58 the bend-point tool (two segments meeting at a
 * point), 65 the selector (an arrow); every other character shows the
 * missing-character box.
 *
 * The 'FOND': the family header, one association entry (size 12, plain,
 * font ID 249 * 128 + 12), the style table. The 'NFNT': the font record
 * (font type, first and last character, widest advance, kern, negated
 * descent, glyph rectangle width and height, the owTLoc word offset, ascent,
 * descent, leading, row words), the strike (12 rows of 48 pixels: the T, the
 * bend point, the arrow and the box side by side), the location table and
 * the offset-width table (offset in the high byte, advance in the low;
 * 0xFFFF for a character the font lacks). */
resource 'FOND' (249, "Lorvo Palette", purgeable) {
    word 0x0000, word 249, word 53, word 65,
    word 0, word 0, word 0, word 0,
    long 0, long 0, long 60,
    fill 18, fill 4, word 2,
    word 0, word 12, word 0, word 31884,
    word 0, long 0, long 0, fill 48, word 0
};

resource 'NFNT' (31884, "Lorvo Palette 12", purgeable) {
    word 0x9000, word 53, word 65, word 12, word 0, word 0, word 12, word 12, word 56,
    word 12, word 0, word 0, word 3,
    bits "##########.........##.......######..............",
    bits "#...#...#.#.......#.##......#....#..............",
    bits "....#......#.....#..###.....#....#..............",
    bits "....#.......#...#...####....#....#..............",
    bits "....#........###....#####...#....#..............",
    bits "....#.......#####...######..#....#..............",
    bits "....#.......#####...#######.#....#..............",
    bits "....#.......#####...####....#....#..............",
    bits "....#........###....##.##...#....#..............",
    bits "....#...............#..##...#....#..............",
    bits "...###..................##..######..............",
    bits "........................##......................",
    word 0, word 9, word 9, word 9, word 9, word 9, word 20, word 20, word 20, word 20, word 20, word 20, word 20, word 28, word 34,
    word 0x000A, word 0xFFFF, word 0xFFFF, word 0xFFFF, word 0xFFFF, word 0x000C, word 0xFFFF, word 0xFFFF, word 0xFFFF, word 0xFFFF, word 0xFFFF, word 0xFFFF, word 0x0009, word 0x0007, word 0xFFFF
};
