/* The editor's messages. \xD2 \xD3 are the curly double quotes, \xD4 \xD5
 * the curly single quotes, \xCA the non-breaking space, \xC9 the ellipsis,
 * \r a line break. */
/* The words of menus, buttons, labels and the deletion's warnings. */
resource 'STR#' (2) {
    /*  1 */ "Hide Toolbox",
    /*  2 */ "Show Toolbox",
    /*  3 */ "New Window Copy Of %s",
    /*  4 */ "Value for attribute \xD2%s\xD3:",
    /*  5 */ "Attribute:",
    /*  6 */ "Note for object \xD2%s\xD3:",
    /*  7 */ "Scale %d%%\xC9",
    /*  8 */ "Cut",
    /*  9 */ "Cut to TEXT",
    /* 10 */ "Copy",
    /* 11 */ "Copy to TEXT",
    /* 12 */ "Paste",
    /* 13 */ "Paste from TEXT",
    /* 14 */ "Cancel",
    /* 15 */ "OK",
    /* 16 */ "Click to see the note",
    /* 17 */ "",
    /* 18 */ "One attribute cannot be deleted.",
    /* 19 */ "One object cannot be deleted.",
    /* 20 */ "Place the cursor on the first object, then push the mouse button and move the cursor to the second object (without releasing the button) until the second object has been selected.\rRelease the mouse button.",
    /* 21 */ "Change size\xC9",
    /* 22 */ "Default",
    /* 23 */ "",
    /* 24 */ "Connect current Model",
    /* 25 */ "Resume current Model",
    /* 26 */ "To draw an edge"
};

resource 'STR#' (3) {
    /*  1 */ "untitled",
    /*  2 */ "root",
    /*  3 */ "Before Leaving/Closing, Save File %s\xCA?",
    /*  4 */ "",
    /*  5 */ "Carry out of the process ",
    /*  6 */ "",
    /*  7 */ "Could not find the formalism file \xD2%s\xD3 in System Preferences folder.",
    /*  8 */ "The file \xD2%s\xD3 in System Preferences folder is not a formalism\xD5s file.",
    /*  9 */ "The original file \xD2%s\xD3 could not be found.",
    /* 10 */ "Lorvo %u.%u.%u cannot open the \xD2%s\xD3 formalism.\rTo do that, you need Lorvo %u.%u.%u or higher.",
    /* 11 */ "__Open File \xD4%s\xD5 last modification was %s %s.",
    /* 12 */ "Sorry, Lorvo cannot paste \xD4%s\xD5 objects in a/an \xD4%s\xD5 model."
};

