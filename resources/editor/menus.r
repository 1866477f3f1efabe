/* The Text menu and the size and style menus it opens. The font menu (128,
 * no title) is built at run time from the fonts installed. Enabling and
 * check marks follow the active text field at run time. */
resource 'MENU' (129) {
    129, 0, allEnabled, "FontSize",
    {
        "7",  noIcon, noKey, noMark, plain;
        "9",  noIcon, noKey, noMark, plain;
        "10", noIcon, noKey, noMark, plain;
        "12", noIcon, noKey, noMark, plain;
        "14", noIcon, noKey, noMark, plain;
        "18", noIcon, noKey, noMark, plain;
        "24", noIcon, noKey, noMark, plain;
        "36", noIcon, noKey, noMark, plain
    }
};

resource 'MENU' (130) {
    130, 0, allEnabled, "FontStyle",
    {
        "Standard", noIcon, noKey, noMark, plain;
        "Bold",     noIcon, noKey, noMark, plain;
        "Italic",   noIcon, noKey, noMark, plain;
        "Exponent", noIcon, noKey, noMark, plain;
        "Indice",   noIcon, noKey, noMark, plain
    }
};

/* Each item opens a submenu: the mark column holds the submenu's ID. */
resource 'MENU' (1009) {
    1009, 0, allEnabled, "Text",
    {
        "Font",  noIcon, submenu, 128, plain;
        "Size",  noIcon, submenu, 129, plain;
        "Style", noIcon, submenu, 130, plain
    }
};
