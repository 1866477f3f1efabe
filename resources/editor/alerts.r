/* The shell's alert for messages: the text in ^0, an OK button and the
 * caution icon. The item list is written field by field: a placeholder,
 * the item's rectangle, its type (4 button, 8 static text, 32 icon; 128
 * added when disabled) and its text or resource ID. */
resource 'ALRT' (1024) {
    word 80, word 63, word 244, word 448, word 1024, word 0x5555, word 0x300A
};

resource 'DITL' (1024) {
    word 2,
    /* 1 */ long 0, word 130, word 20, word 150, word 80, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 110, word 152, word 374, byte 136, pstring "^0", align 2,
    /* 3 */ long 0, word 10, word 32, word 42, word 64, byte 160, byte 2, word 2
};
