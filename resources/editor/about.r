/* The About and start-up window: its picture and its lines, and the
 * picture of the change-size window. The pictures are version 1 pictures
 * written field by field: the size, the frame (top, left, bottom, right),
 * the version opcode 0x11 0x01, then one-byte opcodes and their operands,
 * and the end opcode 0xFF. */

/* The product's mark: two nodes joined by an arc in a frame, and the name.
 * 82 bytes. */
resource 'PICT' (321, purgeable) {
    word 82,
    word 10, word 10, word 190, word 190,
    byte 0x11, byte 0x01,
    byte 0x01, word 10, word 10, word 10, word 190, word 190,    /* clip to the frame */
    byte 0x07, word 2, word 2,                                /* pen 2 x 2 */
    byte 0x30, word 12, word 12, word 188, word 188,            /* frame */
    byte 0x31, word 40, word 30, word 70, word 70,              /* a node */
    byte 0x31, word 100, word 120, word 130, word 160,          /* another */
    byte 0x20, word 70, word 50, word 100, word 140,            /* the arc between them */
    byte 0x03, word 0,                                       /* system font */
    byte 0x0D, word 24,                                      /* size 24 */
    byte 0x28, word 170, word 60, byte 5, text "Lorvo",
    byte 0xFF
};

/* A shape with its width (below) and height (beside) arrows, drawn in the
 * 54 x 38 part of the change-size window. 105 bytes. */
resource 'PICT' (996, purgeable) {
    word 105,
    word 0, word 0, word 38, word 54,
    byte 0x11, byte 0x01,
    byte 0x01, word 10, word 0, word 0, word 38, word 54,
    byte 0x30, word 2, word 2, word 28, word 40,                /* the shape */
    byte 0x20, word 33, word 2, word 33, word 39,               /* width */
    byte 0x20, word 33, word 2, word 31, word 4,
    byte 0x20, word 33, word 2, word 35, word 4,
    byte 0x20, word 33, word 39, word 31, word 37,
    byte 0x20, word 33, word 39, word 35, word 37,
    byte 0x20, word 2, word 47, word 27, word 47,               /* height */
    byte 0x20, word 2, word 47, word 4, word 45,
    byte 0x20, word 2, word 47, word 4, word 49,
    byte 0xFF
};

/* The lines of the About window: the product and its version, the release
 * date, the credit, the laboratory, the contact. */
resource 'STR#' (6) {
    /* 1 */ "Lorvo 2.8 SB6DR2",
    /* 2 */ "november 25th,2000",
    /* 3 */ "The Lorvo team",
    /* 4 */ "Zentaro modelling platform",
    /* 5 */ "lorvo@zentaro.org"
};
