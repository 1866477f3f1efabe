/* The named views: their two submenus of the View menu, filled at run time
 * with the names of the current sheet's named views, and the dialog that
 * asks the name of a new one. */
resource 'MENU' (203) {
    203, 0, allEnabled, "Views Show",
    {
    }
};

resource 'MENU' (204) {
    204, 0, allEnabled, "Views Hide",
    {
    }
};

resource 'DLOG' (1013, "View") {
    word 100, word 100, word 196, word 380, word 1,
    byte 1, byte 0, byte 0, byte 0, long 0, word 1013,
    pstring "Create a View", align 2
};

resource 'DITL' (1013, "View") {
    word 3,
    /* 1 */ long 0, word 60, word 190, word 80, word 260, byte 4, pstring "Create", align 2,
    /* 2 */ long 0, word 60, word 100, word 80, word 170, byte 4, pstring "Cancel", align 2,
    /* 3 */ long 0, word 20, word 20, word 38, word 60, byte 136, pstring "View", align 2,
    /* 4 */ long 0, word 20, word 70, word 36, word 260, byte 16, pstring "", align 2
};
