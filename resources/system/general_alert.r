/* The general alert: its four parameters make the whole message, for the
 * notices of the print dialogs and the print driver, of the File Systems
 * accessory, and of whatever else has a message but no alert of its own). */

resource 'ALRT' (-16411) {
    word 0, word 0, word 118, word 340, word -16411, word 0x7777
};

resource 'DITL' (-16411, "Alert") {
    word 1,
    /* 1 */ long 0, word 86, word 250, word 106, word 320, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 60, word 78, word 330, byte 136, pstring "^0 ^1 ^2 ^3", align 2
};
