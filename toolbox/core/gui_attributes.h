/* The attribute numbers of the X layer's set and get calls (gui_app_*,
 * gui_window_*, gui_menu_*, gui_control_*, gui_cursor_*, and the host
 * table's app_set/app_get and cursor_set that stand for them below that
 * layer). Plain numbers, no Mac or X type, so that every floor can name
 * them. */
#ifndef LORVO_CORE_GUI_ATTRIBUTES_H
#define LORVO_CORE_GUI_ATTRIBUTES_H

/* Every caller outside the GUI layer names the attribute it sets or reads;
 * the numbers are the layer's interface and never change. A number that no
 * name covers does nothing (set) and reads 0 (get). */

/* gui_app_set / gui_app_get. Where set and get share a number, the set
 * stores what the get reads unless said otherwise. */
enum : unsigned {
    kGaMenuBarShow = 0,       /* set: show the menu bar; get: 1 once the menu shell is realized */
    kGaMenuAppend = 1,        /* set: append a gui_menu as a pane of the target menu bar */
    kGaMenuBarClear = 2,      /* set: clear the target menu bar */
    kGaMenuBarSensitive = 3,  /* set: the menu bar sensitive (a > 0) or not */
    kGaScreenSize = 4,        /* get: {width, height} of the screen in pixels */
    kGaResolution = 5,        /* get: {horizontal, vertical} dots per inch */
    kGaInitialGeometry = 6,   /* get: the initial geometry {x, y, width, height} */
    kGaDepth = 7,             /* get: the depth of the application's visual */
    kGaCursor = 8,            /* the current gui_cursor */
    kGaModalWindow = 10,      /* the modal gui_window, or nil */
    kGaDeviceKind = 11,       /* get: 0 colour lookup table, 1 fixed colours, 2 direct colour */
    kGaColourDevice = 12,     /* get: 1 for a colour device */
    kGaSysFontName = 13,      /* get: the application font's family (a C string) */
    kGaSysFontSize = 14,      /* get: the application font's size */
    kGaTitle = 15,            /* set: the menu shell's title and icon name (a C string) */
    kGaIcon = 16,             /* set: the application icon (a) and mask (b), 128 bytes each */
    kGaPointer = 17,          /* set: warp the pointer to the point a in window b; get: its root position, the time at a */
    kGaPointerWindow = 18,    /* get: the widget record under the pointer; the gui_window at a */
    kGaFlashMenuBar = 19,     /* set: accepted and without visible effect */
    kGaPoll = 21,             /* get: quit and scrap polling */
    kGaMenuBarHeight = 22,    /* get: the height the Motif menu bar asks for */
    kGaFloatingBar = 23,      /* get: the origin of a floating bar */
    kGaVisualDepth = 24,      /* get: the depth of the application's visual */
    kGaBuiltinIcon = 25,      /* get: the 128-byte built-in icon of index a (0 to 4) */
    kGaRestacking = 26,       /* get: 1 when window restacking is allowed */
    kGaFocusWidget = 27,      /* get: the widget of the program that holds the focus */
    kGaKeyboardRegister = 28, /* the keyboard register (LED on set; modifiers and LEDs on get) */
    kGaMenuBarWindow = 29,    /* the menu-bar target word: 0 or -1 the application's bar, else a gui_window */
    kGaMenuFont = 30,         /* get: the menu font list */
    kGaMenuList = 31,         /* get: the gui_menu records of the target bar's panes, nil-terminated */
    kGaVisRgnList = 32,       /* get: 1 when the resource maintainVisRgn is true */
    kGaStacking = 33,         /* get: the gui_windows in stacking order, top first, nil-terminated */
    kGaPrimary = 34,          /* set: the PRIMARY text a of length b; get: the PRIMARY text, its length at a */
    kGaColourChooser = 35,    /* get: 0, no native colour chooser is offered */
    kGaColourChooserUp = 36,  /* get: 1 while a native colour chooser is up */
    kGaColourChosen = 37,     /* get: the colour a native chooser gave, or 0 */
    kGaSgiServer = 38,        /* get: 1 on a Silicon Graphics server */
};

/* gui_window_set / gui_window_get; points are two int16 at the address
 * given or returned. */
enum : unsigned {
    kGwMapped = 0,          /* set: show (non-zero) or hide; get: the visibility state */
    kGwHighlight = 1,       /* set: the highlighted window or not */
    kGwPosition = 2,        /* the global position of the content */
    kGwSize = 3,            /* the content's width and height */
    kGwMinSize = 4,         /* the minimum size (windows with a grow box) */
    kGwMaxSize = 5,         /* the maximum size (windows with a grow box) */
    kGwDrawable = 6,        /* get: the X window QuickDraw draws into */
    kGwVisual = 7,          /* get: the visual/depth word of the application */
    kGwAux = 8,             /* the Mac window back-pointer */
    kGwTitle = 9,           /* the title: set a Mac string, get the shell's title */
    kGwKind = 10,           /* set: the window-kind flags */
    kGwRestack = 11,        /* set: go behind this gui_window, or to the top for nil */
    kGwForeground = 12,     /* get: the canvas's foreground as three floats */
    kGwBackground = 13,     /* set: the canvas's background pixel; get: it as three floats */
    kGwTopShadow = 14,      /* get: the canvas's top shadow colour as three floats */
    kGwBottomShadow = 15,   /* get: the canvas's bottom shadow colour as three floats */
    kGwWidget = 16,         /* get: the canvas widget */
    kGwMenuBarShown = 17,   /* set: the window's own menu bar shown or hidden */
    kGwHasMenuBar = 18,     /* get: 1 when the window has its own menu bar */
    kGwPositionHold = 19,   /* set: the position held (attribute 2 then only stores) or released */
    kGwFrameOffset = 20,    /* get: the vertical frame offset */
    kGwFloating = 21,       /* the floating class (value & 3) */
    kGwIcon = 22,           /* set: the desktop icon from bitmap data */
    kGwOffscreen = 23,      /* set: the off-screen target, or no longer */
    kGwIconify = 24,        /* set: iconify or de-iconify; get: 1 when iconified */
    kGwFullScreen = 25,     /* set: the full-screen flag */
    kGwContentOffsetH = 26, /* get: the horizontal offset of the content inside the frame */
    kGwContentOffsetV = 27, /* get: the vertical offset of the content inside the frame */
    kGwDragSupport = 28,    /* set: drop support on or off */
};

/* gui_menu_set / gui_menu_get. */
enum : unsigned {
    kGmPopUp = 0,      /* set: show the pane at the screen point (a, b) = (h, v) */
    kGmClear = 1,      /* set: remove every item */
    kGmAppend = 2,     /* set: append the GuiMenuItem at a */
    kGmItemHeight = 3, /* get: the height of an item of kind a (1: a pane's extra height) */
    kGmHilite = 4,     /* set: the title highlighted (a non-zero) or not */
    kGmTitle = 5,      /* the title, a Mac Roman C string */
    kGmEnabled = 6,    /* set: the title sensitive or not; get: non-zero while the pane is shown */
};

/* gui_control_set / gui_control_get. */
enum : unsigned {
    kGcManaged = 0,     /* the widget managed (shown) or not */
    kGcEnabled = 1,     /* the enabled byte */
    kGcValue = 2,       /* the control value in Mac units */
    kGcMacControl = 3,  /* the word kept for the Control Manager */
    kGcKind = 4,        /* get: the kind given at creation */
    kGcPosition = 5,    /* the Mac position (h, v) */
    kGcSize = 6,        /* the Mac size (width, height) */
    kGcTitle = 7,       /* the label */
    kGcPartHit = 9,     /* get: the part hit */
    kGcDefault = 10,    /* set: default-button emphasis of a push button */
    kGcMinimum = 11,    /* the scroll-bar minimum */
    kGcMaximum = 12,    /* the scroll-bar maximum */
};

/* gui_cursor_set / gui_cursor_get. */
enum : int {
    kGkHotSpot = 0, /* two int16 (x, y) */
    kGkImage = 1,   /* set: image and mask, 32 bytes each; get: the image */
    kGkKind = 3,    /* a standard kind: -1 invisible, 0 the menu cursor, 1 I-beam, 2 cross, 3 plus, 4 watch */
};

#endif
