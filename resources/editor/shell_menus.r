/* The editor's own menus. \x14 is the Apple character, \xC9 the ellipsis.
 * Items 5 and 6 of File share the key S: the first of the pair takes it,
 * and Save with shift saves as. Command-P prints, as users expect of it:
 * Page Setup has no key of its own here, since the Menu Manager gives a
 * shared key to the first item that has it; Print with shift sets the
 * page up, and once the Appearance keys are set at start-up Page Setup
 * shows its key, with shift. */
resource 'MENU' (1001) {
    1001, 0, allEnabled, "\x14",
    {
        "About Lorvo\xC9", noIcon, noKey, noMark, plain;
        "-",               noIcon, noKey, noMark, plain
    }
};

resource 'MENU' (1002) {
    1002, 0, allEnabled, "File",
    {
        "New\xC9",               noIcon, "N",   noMark, plain;
        "Open\xC9",              noIcon, "O",   noMark, plain;
        "-",                     noIcon, noKey, noMark, plain;
        "Close",                 noIcon, "W",   noMark, plain;
        "Save",                  noIcon, "S",   noMark, plain;
        "Save As\xC9",           noIcon, "S",   noMark, plain;
        "-",                     noIcon, noKey, noMark, plain;
        "Redraw",                noIcon, "R",   noMark, plain;
        "New Window Copy Of ",   noIcon, noKey, noMark, plain;
        "Hide Toolbox",          noIcon, noKey, noMark, plain;
        "-",                     noIcon, noKey, noMark, plain;
        "Page Setup\xC9",        noIcon, noKey, noMark, plain;
        "Print\xC9",             noIcon, "P",   noMark, plain;
        "-",                     noIcon, noKey, noMark, plain;
        "Quit",                  noIcon, "Q",   noMark, plain
    }
};

resource 'MENU' (1003) {
    1003, 0, allEnabled, "Edit",
    {
        "Undo",              noIcon, "Z",   noMark, plain;
        "-",                 noIcon, noKey, noMark, plain;
        "Cut",               noIcon, "X",   noMark, plain;
        "Copy",              noIcon, "C",   noMark, plain;
        "Paste",             noIcon, "V",   noMark, plain;
        "Clear",             noIcon, noKey, noMark, plain;
        "Duplicate",         noIcon, "D",   noMark, plain;
        "Select All",        noIcon, "A",   noMark, plain;
        "-",                 noIcon, noKey, noMark, plain;
        "Scale\xC9",         noIcon, noKey, noMark, plain;
        "Magnetism",         noIcon, noKey, noMark, plain;
        "-",                 noIcon, noKey, noMark, plain;
        "Attributes\xC9",    noIcon, "I",   noMark, plain;
        "Change size\xC9",   noIcon, noKey, noMark, plain;
        "Balance",           noIcon, "E",   noMark, plain;
        "Align",             noIcon, "K",   noMark, plain;
        "Dispatch",          noIcon, noKey, noMark, plain;
        "-",                 noIcon, noKey, noMark, plain;
        "Cut the Alignment", noIcon, noKey, noMark, plain
    }
};

/* Items from 5 on are the sheet's named views, added at run time. */
resource 'MENU' (1006) {
    1006, 0, allEnabled, "View",
    {
        "Create a View\xC9", noIcon, noKey,   noMark, plain;
        "Show a view",       noIcon, submenu, 203,    plain;
        "Hide a view",       noIcon, submenu, 204,    plain;
        "-",                 noIcon, noKey,   noMark, plain
    }
};

resource 'MENU' (1008) {
    1008, 0, allEnabled, "Debug",
    {
        "Graph Description",               noIcon, noKey, noMark, plain;
        "Esthetic Description",            noIcon, noKey, noMark, plain;
        "Hierarchical Description",        noIcon, noKey, noMark, plain;
        "-",                               noIcon, noKey, noMark, plain;
        "Send VEKO commands",              noIcon, noKey, noMark, plain;
        "Receive VEKO commands",           noIcon, noKey, noMark, plain;
        "-",                               noIcon, noKey, noMark, plain;
        "Trace of VEKO Inputs",            noIcon, noKey, noMark, plain;
        "Trace of VEKO Outputs",           noIcon, noKey, noMark, plain;
        "Debug formalism",                 noIcon, noKey, noMark, plain;
        "-",                               noIcon, noKey, noMark, plain;
        "Selection Trace",                 noIcon, noKey, noMark, plain;
        "Windows Trace",                   noIcon, noKey, noMark, plain;
        "OffScreenAvailable",              noIcon, noKey, noMark, plain;
        "Appearance",                      noIcon, noKey, noMark, plain;
        "-",                               noIcon, noKey, noMark, plain;
        "Wait 10 seconds before quitting", noIcon, noKey, noMark, plain
    }
};
