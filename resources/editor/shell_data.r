/* The shell's names and words, the preferences' template, the platform's
 * TCP ports and the hosts of the platform menu. */
resource 'STR#' (4) {
    /*  1 */ "Lorvo Prefs",
    /*  2 */ "historic",
    /*  3 */ "Select one File",
    /*  4 */ "Select one formalism",
    /*  5 */ "",
    /*  6 */ "",
    /*  7 */ "",
    /*  8 */ "-- answer end -------------------------------------------- (",
    /*  9 */ "Create ",
    /* 10 */ " between ",
    /* 11 */ " and ",
    /* 12 */ "",
    /* 13 */ "",
    /* 14 */ "",
    /* 15 */ "",
    /* 16 */ "",
    /* 17 */ "",
    /* 18 */ "",
    /* 19 */ "",
    /* 20 */ "",
    /* 21 */ "----- Answer to question:",
    /* 22 */ "",
    /* 23 */ "Result",
    /* 24 */ "",
    /* 25 */ "Selected program ",
    /* 26 */ "",
    /* 27 */ "The user has been identified by %s.",
    /* 28 */ "The communication is opened with the platform %d.%d.",
    /* 29 */ "%s User Name :"
};

resource 'STR#' (5) {
    /* 1 */ "",
    /* 2 */ "",
    /* 3 */ "selection",
    /* 4 */ "Too much opened windows !",
    /* 5 */ "unnamed"
};

/* PREF 128 of the preferences file: one C string of command lines. The
 * template is a label and the field's type. */
resource 'TMPL' (128, "PREF") {
    pstring "VEKO:", long 'CSTR'
};

/* A count, then the values, 16 bits each. */
resource 'NBR#' (131) {
    word 2, word 2002, word 7001
};

/* The platform servers: a count, then per server its menu text and its
 * IPv4 address, most significant byte first. */
resource 'TCP ' (0) {
    word 1,
    pstring "localhost", long 0x7F000001
};
