/* The platform's alert when its proxy does not answer, and the Platform
 * menu, whose first item opens the hosts' menu 202 built at run time from
 * 'TCP ' 0. */
resource 'ALRT' (1018) {
    word 80, word 63, word 200, word 448, word 1018, word 0x5555, word 0x300A
};

resource 'DITL' (1018) {
    word 1,
    /* 1 */ long 0, word 86, word 290, word 106, word 370, byte 4, pstring "OK", align 2,
    /* 2 */ long 0, word 10, word 70, word 76, word 374, byte 136,
        pstring "TCP server \xD4lorvo_proxy\xD5 is not on line, contact your system administrator.", align 2
};

resource 'MENU' (1131) {
    1131, 0, allEnabled, "Platform",
    {
        "Connection\xC9", noIcon, submenu, 202, plain;
        "-", noIcon, noKey, noMark, plain;
        "Detailed Results", noIcon, noKey, noMark, plain;
        "-", noIcon, noKey, noMark, plain;
        "Connect current Model", noIcon, noKey, noMark, plain;
        "Disconnect current Model", noIcon, noKey, noMark, plain
    }
};
