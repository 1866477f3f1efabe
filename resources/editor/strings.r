/* The editor's messages. \xD2 \xD3 are the curly double quotes, \xD4 \xD5
 * the curly single quotes, \xCA the non-breaking space, \r a line break. */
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
