/* The international resources of the System file, with the U.S. values:
 * the script configuration, the Roman script's bundle, number and date
 * formats, sorting and case tables, the tokenizer's tables and the U.S.
 * keyboard layout. All fields are big-endian. */

/* The script system's configuration. */
resource 'itlc' (0) {
    word 0,        /* system script: Roman */
    word 0,        /* reserved */
    byte 0,        /* font force off */
    byte 0,        /* international force off */
    byte 0,        /* old keyboard */
    byte 0,        /* flags */
    word 0,        /* offset of the script icon */
    byte 0,        /* side of the script icon */
    byte 0,        /* reserved */
    word 0,        /* region code: U.S. */
    word 0,        /* system flags: text runs left to right */
    fill 32        /* reserved */
};

/* The Roman script's bundle: which resources serve it, and its fonts. The
 * name is what the script variable of the script's name copies. */
resource 'itlb' (0, "Roman") {
    word 0,        /* 'itl0' ID */
    word 0,        /* 'itl1' ID */
    word 0,        /* 'itl2' ID */
    word 0,        /* flags */
    word 0,        /* 'itl4' ID */
    word 0,        /* encoding */
    word 0,        /* language: English */
    byte 0,        /* number representation */
    byte 0,        /* date representation */
    word 0,        /* 'KCHR' ID */
    word 0,        /* keyboard icon ID */
    long 0,        /* local data size */
    word 4, word 9,   /* monospaced font and size: Monaco 9 */
    word 20, word 12, /* preferred font and size: Times 12 */
    word 3, word 9,   /* small font and size: Geneva 9 */
    word 0, word 12,  /* system font and size: Chicago 12 */
    word 3, word 12,  /* application font and size: Geneva 12 */
    word 3, word 9,   /* help font and size: Geneva 9 */
    byte 0x7F,     /* valid styles: all */
    byte 0         /* alias style */
};

/* Number, currency and time formats. */
resource 'itl0' (0) {
    byte '.',      /* decimal point */
    byte ',',      /* thousands separator */
    byte ';',      /* list separator */
    text 3 "$",    /* currency symbol */
    byte 0xF0,     /* currency format: symbol leads, leading and trailing zeros, minus sign */
    byte 0,        /* date order: month, day, year */
    byte 0,        /* short date format: no century, no leading zeros */
    byte '/',      /* date separator */
    byte 255,      /* time cycle: 12 hours */
    byte 0x60,     /* time format: minutes and seconds with a leading zero, the hour without */
    text 4 " AM",  /* morning suffix */
    text 4 " PM",  /* evening suffix */
    byte ':',      /* time separator */
    fill 8,        /* 24-hour suffixes: none */
    byte 0,        /* metric: no */
    word 0x0001    /* version */
};

/* Long date formats: "Tuesday, May 14, 2024", abbreviated "Tue, May 14, 2024". */
resource 'itl1' (0) {
    pstring 16 "Sunday",
    pstring 16 "Monday",
    pstring 16 "Tuesday",
    pstring 16 "Wednesday",
    pstring 16 "Thursday",
    pstring 16 "Friday",
    pstring 16 "Saturday",
    pstring 16 "January",
    pstring 16 "February",
    pstring 16 "March",
    pstring 16 "April",
    pstring 16 "May",
    pstring 16 "June",
    pstring 16 "July",
    pstring 16 "August",
    pstring 16 "September",
    pstring 16 "October",
    pstring 16 "November",
    pstring 16 "December",
    byte 0,        /* suppressed element: none */
    byte 255,      /* long date order: weekday, month, day, year */
    byte 0,        /* day without a leading zero */
    byte 3,        /* abbreviation length */
    text 4 "",     /* before the weekday */
    text 4 ", ",   /* after the weekday */
    text 4 " ",    /* after the month */
    text 4 ", ",   /* after the day */
    text 4 "",     /* after the year */
    word 0x0001,   /* version */
    word 0x4E75    /* local routine: a bare return */
};

/* Sorting, case and word-break tables. Every byte has a class; each
 * class has a type and one signed delta per conversion (upper case, lower
 * case, upper case without marks, without marks). Classes: 0 symbols,
 * 1 unused, 2 digits, 3 ASCII lower-case letters, 4 punctuation and control
 * characters, 5 blanks (space, tab, return, non-breaking space), 6 ASCII
 * capitals, 7-60 the other letters, one class per set of deltas. */
resource 'itl2' (0, purgeable) {
    fill 12,       /* no hooks */
    word 0x0040,   /* offset of the type table */
    word 0x007E,   /* offset of the class table */
    word 0x017E,   /* offset of the upper-case deltas */
    word 0x01BC,   /* offset of the lower-case deltas */
    word 0x01FA,   /* offset of the upper-case-without-marks deltas */
    word 0x0276,   /* offset of the word-selection break table */
    word 0x0380,   /* offset of the word-wrap break table */
    word 0x0238,   /* offset of the without-marks deltas */
    fill 26,       /* reserved */
    word 266,      /* length of the word-selection break table */
    word 266,      /* length of the word-wrap break table */
    fill 6,        /* reserved */
    /* type of each class: 0x20 symbol, 0x10 digit, 0x30 blank, 0x01 ASCII
     * letter, 0x07 other letter, 0x80 more for a capital, 0 the rest */
    hex "20 00 10 01 00 30 81 87 87 87 87 87 07 87 07 07", /* classes 0-15 */
    hex "07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07", /* classes 16-31 */
    hex "07 07 07 07 87 87 07 07 07 07 87 87 87 87 07 07", /* classes 32-47 */
    hex "87 87 87 87 87 87 87 87 87 87 87 87 87",          /* classes 48-60 */
    align 2,
    /* class of each byte */
    hex "04 04 04 04 04 04 04 04 04 05 04 04 04 05 04 04", /* bytes 0x00-0x0F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0x10-0x1F */
    hex "05 04 04 04 00 04 04 04 04 04 04 00 04 04 04 04", /* bytes 0x20-0x2F */
    hex "02 02 02 02 02 02 02 02 02 02 04 04 00 00 00 04", /* bytes 0x30-0x3F */
    hex "04 06 06 06 06 06 06 06 06 06 06 06 06 06 06 06", /* bytes 0x40-0x4F */
    hex "06 06 06 06 06 06 06 06 06 06 06 04 04 04 00 04", /* bytes 0x50-0x5F */
    hex "00 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x60-0x6F */
    hex "03 03 03 03 03 03 03 03 03 03 03 04 00 04 00 04", /* bytes 0x70-0x7F */
    hex "07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16", /* bytes 0x80-0x8F */
    hex "17 18 19 16 1A 18 1B 1C 1D 1E 13 1F 20 1C 21 22", /* bytes 0x90-0x9F */
    hex "00 00 00 00 00 00 00 23 00 00 00 00 00 00 24 25", /* bytes 0xA0-0xAF */
    hex "00 00 00 00 00 23 00 00 00 00 00 26 27 00 28 29", /* bytes 0xB0-0xBF */
    hex "04 04 00 00 23 00 00 04 04 04 05 2A 2B 2C 2D 2E", /* bytes 0xC0-0xCF */
    hex "04 04 04 04 04 04 00 00 2F 30 00 00 04 04 23 23", /* bytes 0xD0-0xDF */
    hex "04 04 04 04 04 31 32 33 34 35 36 37 34 35 38 39", /* bytes 0xE0-0xEF */
    hex "00 3A 3B 3C 38 23 00 00 00 00 00 00 00 00 00 00", /* bytes 0xF0-0xFF */
    align 2,
    /* upper-case delta of each class */
    hex "00 00 00 E0 00 00 00 00 00 00 00 00 00 00 60 43", /* classes 0-15 */
    hex "5C F6 41 F5 F5 F5 5A 56 57 58 57 EE 57 59 56 32", /* classes 16-31 */
    hex "56 55 E7 00 00 00 00 00 F0 F0 00 00 00 00 FF 01", /* classes 32-47 */
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00",          /* classes 48-60 */
    align 2,
    /* lower-case delta of each class */
    hex "00 00 00 00 00 00 20 0A 0B 0B 0B 12 00 19 00 00", /* classes 0-15 */
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", /* classes 16-31 */
    hex "00 00 00 00 10 10 00 00 00 00 BD BF CE 01 00 00", /* classes 32-47 */
    hex "FF A4 AA A0 A9 A6 A8 A9 A9 AA A7 AA AB",          /* classes 48-60 */
    align 2,
    /* upper-case-without-marks delta of each class */
    hex "00 00 00 E0 00 00 00 C1 C0 C1 C2 CA CA CF BA B9", /* classes 0-15 */
    hex "B8 B7 B6 B5 B6 B7 B6 B5 B4 B7 B5 B8 B8 B7 B6 B4", /* classes 16-31 */
    hex "B9 B7 B6 00 00 A0 86 93 F0 90 76 75 82 00 FF 81", /* classes 32-47 */
    hex "80 5C 5F 5A 5D 5C 5F 5E 61 60 5E 63 62",          /* classes 48-60 */
    align 2,
    /* without-marks delta of each class */
    hex "00 00 00 00 00 00 00 C1 C0 C1 C2 CA CA CF DA D9", /* classes 0-15 */
    hex "D8 D7 D6 D5 D6 D7 D6 D5 D4 D7 D5 D8 D8 D7 D6 D4", /* classes 16-31 */
    hex "D9 D7 D6 00 00 A0 A6 B3 00 B0 76 75 82 00 00 A1", /* classes 32-47 */
    hex "80 5C 5F 5A 5D 5C 5F 5E 61 60 5E 63 62",          /* classes 48-60 */
    align 2,
    /* word-selection break table: class of each byte (3 letters and digits, 2
     * blanks, 4 the rest) */
    hex "04 04 04 04 04 04 04 04 04 02 04 04 04 02 04 04", /* bytes 0x00-0x0F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0x10-0x1F */
    hex "02 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0x20-0x2F */
    hex "03 03 03 03 03 03 03 03 03 03 04 04 04 04 04 04", /* bytes 0x30-0x3F */
    hex "04 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x40-0x4F */
    hex "03 03 03 03 03 03 03 03 03 03 03 04 04 04 04 04", /* bytes 0x50-0x5F */
    hex "04 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x60-0x6F */
    hex "03 03 03 03 03 03 03 03 03 03 03 04 04 04 04 04", /* bytes 0x70-0x7F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x80-0x8F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x90-0x9F */
    hex "04 04 04 04 04 04 04 03 04 04 04 04 04 04 03 03", /* bytes 0xA0-0xAF */
    hex "04 04 04 04 04 03 04 04 04 04 04 03 03 04 03 03", /* bytes 0xB0-0xBF */
    hex "04 04 04 04 03 04 04 04 04 04 02 03 03 03 03 03", /* bytes 0xC0-0xCF */
    hex "04 04 04 04 04 04 04 04 03 03 04 04 04 04 03 03", /* bytes 0xD0-0xDF */
    hex "04 04 04 04 04 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0xE0-0xEF */
    hex "04 03 03 03 03 03 04 04 04 04 04 04 04 04 04 04", /* bytes 0xF0-0xFF */
    word 4,        /* rules */
    word 66, word 99, word 2112, word 3168,   /* blank-blank and letter-letter, forward and backward */
    align 2,
    /* word-wrap break table: blanks 2, everything else 3 */
    hex "03 03 03 03 03 03 03 03 03 02 03 03 03 02 03 03", /* bytes 0x00-0x0F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x10-0x1F */
    hex "02 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x20-0x2F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x30-0x3F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x40-0x4F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x50-0x5F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x60-0x6F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x70-0x7F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x80-0x8F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0x90-0x9F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0xA0-0xAF */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0xB0-0xBF */
    hex "03 03 03 03 03 03 03 03 03 03 02 03 03 03 03 03", /* bytes 0xC0-0xCF */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0xD0-0xDF */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0xE0-0xEF */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* bytes 0xF0-0xFF */
    word 4,        /* rules */
    word 66, word 99, word 2112, word 3168   /* blank-blank and letter-letter, forward and backward */
};

/* The tokenizer's tables. */
resource 'itl4' (0, purgeable) {
    word 0,        /* flags */
    long 'itl4',   /* resource type */
    word 0,        /* resource ID */
    word 1,        /* version */
    long 0,        /* reserved */
    long 0,        /* reserved */
    word 8,        /* number of tables */
    long 0x0044,   /* offset of the mapping table */
    long 0,        /* string copy routine: none */
    long 0,        /* extend fetch routine: none */
    long 0x0144,   /* offset of the untoken table */
    long 0x0272,   /* offset of the number parts table */
    long 0x031E,   /* offset of the white space list */
    long 0,        /* reserved */
    long 0,        /* reserved */
    word 256,      /* length of the mapping table */
    word 0,        /* reserved */
    word 0,        /* reserved */
    word 302,      /* length of the untoken table */
    word 172,      /* length of the number parts table */
    word 10,       /* length of the white space list */
    word 0,        /* reserved */
    word 0,        /* reserved */
    /* mapping table: token class of each byte (1 blank, 6 return, 4 letter,
     * 5 digit, punctuation by its token, 0 other) */
    hex "00 00 00 00 00 00 00 00 00 01 00 00 00 06 00 00", /* bytes 0x00-0x0F */
    hex "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", /* bytes 0x10-0x1F */
    hex "01 2B 33 45 46 36 39 34 10 11 1A 18 2D 19 2E 1D", /* bytes 0x20-0x2F */
    hex "05 05 05 05 05 05 05 05 05 05 44 35 1F 21 20 3C", /* bytes 0x30-0x3F */
    hex "3A 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0x40-0x4F */
    hex "04 04 04 04 04 04 04 04 04 04 04 12 1E 13 37 38", /* bytes 0x50-0x5F */
    hex "00 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0x60-0x6F */
    hex "04 04 04 04 04 04 04 04 04 04 04 14 3B 15 2C 00", /* bytes 0x70-0x7F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0x80-0x8F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0x90-0x9F */
    hex "00 00 00 00 00 00 00 04 00 00 00 00 00 28 04 04", /* bytes 0xA0-0xAF */
    hex "43 1C 23 25 00 41 00 3F 42 3D 40 04 04 00 04 04", /* bytes 0xB0-0xBF */
    hex "00 00 00 3E 04 00 00 00 00 4D 47 04 04 04 04 04", /* bytes 0xC0-0xCF */
    hex "00 00 2F 30 31 32 1B 00 04 04 48 49 4A 4B 04 04", /* bytes 0xD0-0xDF */
    hex "00 4E 00 00 4C 04 04 04 04 04 04 04 04 04 04 04", /* bytes 0xE0-0xEF */
    hex "00 04 04 04 04 04 00 00 00 00 00 00 00 00 00 00", /* bytes 0xF0-0xFF */
    /* untoken table: its length, the last token, then the offsets of the
     * tokens' texts (Pascal strings, from the table's start) */
    word 302,
    word 78,
    hex "00 A2 00 A4 00 A2 00 A2 00 A2 00 A2 00 A6 00 A2", /* tokens 0-7 */
    hex "00 A2 00 A2 00 A2 00 A2 00 A2 00 A2 00 A2 00 A2", /* tokens 8-15 */
    hex "00 A8 00 AA 00 AC 00 AE 00 B0 00 B2 00 A2 00 A2", /* tokens 16-23 */
    hex "00 B4 00 B6 00 B8 00 BA 00 BC 00 BE 00 C0 00 C2", /* tokens 24-31 */
    hex "00 C4 00 C6 00 C8 00 CC 00 CE 00 D2 00 D4 00 D8", /* tokens 32-39 */
    hex "00 DC 00 DE 00 E2 00 E6 00 E8 00 EA 00 EC 00 EE", /* tokens 40-47 */
    hex "00 F0 00 F2 00 F4 00 F6 00 F8 00 FA 00 FC 00 FE", /* tokens 48-55 */
    hex "01 00 01 02 01 04 01 06 01 08 01 0A 01 0C 01 0E", /* tokens 56-63 */
    hex "01 10 01 12 01 14 01 16 01 18 01 1A 01 1C 01 1E", /* tokens 64-71 */
    hex "01 20 01 22 01 24 01 26 01 28 01 2A 01 2C",       /* tokens 72-78 */
    /* the texts */
    hex "00 00 01 20 01 0D 01 28 01 29 01 5B 01 5D 01 7B", /* offsets 0xA2-0xB1 */
    hex "01 7D 01 2B 01 2D 01 2A 01 D6 01 B1 01 2F 01 5C", /* offsets 0xB2-0xC1 */
    hex "01 3C 01 3E 01 3D 02 3C 3D 00 01 B2 02 3E 3D 00", /* offsets 0xC2-0xD1 */
    hex "01 B3 02 3D 3D 00 02 3A 3D 00 01 AD 02 3C 3E 00", /* offsets 0xD2-0xE1 */
    hex "02 21 3D 00 01 21 01 7E 01 2C 01 2E 01 D2 01 D3", /* offsets 0xE2-0xF1 */
    hex "01 D4 01 D5 01 22 01 27 01 3B 01 25 01 5E 01 5F", /* offsets 0xF2-0x101 */
    hex "01 26 01 40 01 7C 01 3F 01 B9 01 C3 01 B7 01 BA", /* offsets 0x102-0x111 */
    hex "01 B5 01 B8 01 B0 01 3A 01 23 01 24 01 CA 01 DA", /* offsets 0x112-0x121 */
    hex "01 DB 01 DC 01 DD 01 E4 01 C9 01 E1",             /* offsets 0x122-0x12D */
    word 1,        /* number parts: version, nothing else */
    fill 170,
    /* white space list: two entries, a space and a tab */
    word 2,
    word 6,
    word 8,
    pstring " ",
    pstring "\t"
};

/* The U.S. keyboard layout. Control picks table 4, else option table 3,
 * else shift table 1, else caps lock table 2, else table 0; command does
 * not change the table. No dead keys: option-e, -i, -n, -u and -` give the
 * accent alone. */
resource 'KCHR' (0, "U.S.") {
    word 2,        /* version */
    /* table of each modifier state (the modifiers' high byte) */
    hex "00 00 01 01 02 02 01 01 03 03 03 03 03 03 03 03", /* modifiers 0x00-0x0F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0x10-0x1F */
    hex "01 01 01 01 01 01 01 01 03 03 03 03 03 03 03 03", /* modifiers 0x20-0x2F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0x30-0x3F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* modifiers 0x40-0x4F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0x50-0x5F */
    hex "03 03 03 03 03 03 03 03 03 03 03 03 03 03 03 03", /* modifiers 0x60-0x6F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0x70-0x7F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0x80-0x8F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0x90-0x9F */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0xA0-0xAF */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0xB0-0xBF */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0xC0-0xCF */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0xD0-0xDF */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0xE0-0xEF */
    hex "04 04 04 04 04 04 04 04 04 04 04 04 04 04 04 04", /* modifiers 0xF0-0xFF */
    word 5,        /* tables */
    /* 0: plain */
    hex "61 73 64 66 68 67 7A 78 63 76 00 62 71 77 65 72", /* keys 0x00-0x0F: asdfhgzxcv bqwer */
    hex "79 74 31 32 33 34 36 35 3D 39 37 2D 38 30 5D 6F", /* keys 0x10-0x1F: yt123465=97-80]o */
    hex "75 5B 69 70 0D 6C 6A 27 6B 3B 5C 2C 2F 6E 6D 2E", /* keys 0x20-0x2F: u[ip lj'k;\,/nm. */
    hex "09 20 60 08 00 1B 00 00 00 00 00 00 00 00 00 00", /* keys 0x30-0x3F:   ` */
    hex "00 2E 00 2A 00 2B 00 1B 00 00 00 2F 03 00 2D 00", /* keys 0x40-0x4F:  . * +     /  - */
    hex "00 3D 30 31 32 33 34 35 36 37 00 38 39 00 00 00", /* keys 0x50-0x5F:  =01234567 89 */
    hex "10 10 10 10 10 10 00 10 00 00 00 00 00 10 00 10", /* keys 0x60-0x6F */
    hex "00 00 05 01 0B 7F 10 04 10 0C 10 1C 1D 1F 1E 00", /* keys 0x70-0x7F */
    /* 1: shifted */
    hex "41 53 44 46 48 47 5A 58 43 56 00 42 51 57 45 52", /* keys 0x00-0x0F: ASDFHGZXCV BQWER */
    hex "59 54 21 40 23 24 5E 25 2B 28 26 5F 2A 29 7D 4F", /* keys 0x10-0x1F: YT!@#$^%+(&_*)}O */
    hex "55 7B 49 50 0D 4C 4A 22 4B 3A 7C 3C 3F 4E 4D 3E", /* keys 0x20-0x2F: U{IP LJ"K:|<?NM> */
    hex "09 20 7E 08 00 1B 00 00 00 00 00 00 00 00 00 00", /* keys 0x30-0x3F:   ~ */
    hex "00 2E 00 2A 00 2B 00 1B 00 00 00 2F 03 00 2D 00", /* keys 0x40-0x4F:  . * +     /  - */
    hex "00 3D 30 31 32 33 34 35 36 37 00 38 39 00 00 00", /* keys 0x50-0x5F:  =01234567 89 */
    hex "10 10 10 10 10 10 00 10 00 00 00 00 00 10 00 10", /* keys 0x60-0x6F */
    hex "00 00 05 01 0B 7F 10 04 10 0C 10 1C 1D 1F 1E 00", /* keys 0x70-0x7F */
    /* 2: caps lock */
    hex "41 53 44 46 48 47 5A 58 43 56 00 42 51 57 45 52", /* keys 0x00-0x0F: ASDFHGZXCV BQWER */
    hex "59 54 31 32 33 34 36 35 3D 39 37 2D 38 30 5D 4F", /* keys 0x10-0x1F: YT123465=97-80]O */
    hex "55 5B 49 50 0D 4C 4A 27 4B 3B 5C 2C 2F 4E 4D 2E", /* keys 0x20-0x2F: U[IP LJ'K;\,/NM. */
    hex "09 20 60 08 00 1B 00 00 00 00 00 00 00 00 00 00", /* keys 0x30-0x3F:   ` */
    hex "00 2E 00 2A 00 2B 00 1B 00 00 00 2F 03 00 2D 00", /* keys 0x40-0x4F:  . * +     /  - */
    hex "00 3D 30 31 32 33 34 35 36 37 00 38 39 00 00 00", /* keys 0x50-0x5F:  =01234567 89 */
    hex "10 10 10 10 10 10 00 10 00 00 00 00 00 10 00 10", /* keys 0x60-0x6F */
    hex "00 00 05 01 0B 7F 10 04 10 0C 10 1C 1D 1F 1E 00", /* keys 0x70-0x7F */
    /* 3: option */
    hex "8C A7 B6 C4 FA A9 BD C5 8D C3 00 BA CF B7 00 A8", /* keys 0x00-0x0F: e dead */
    hex "B4 A0 C1 AA A3 A2 A4 B0 AD BB A6 D0 A5 BC D4 BF", /* keys 0x10-0x1F */
    hex "00 D2 00 B9 0D C2 C6 BE FB C9 C7 B2 D6 00 B5 B3", /* keys 0x20-0x2F: u, i, n dead */
    hex "09 CA 00 08 00 1B 00 00 00 00 00 00 00 00 00 00", /* keys 0x30-0x3F: ` dead */
    hex "00 2E 00 2A 00 2B 00 1B 00 00 00 2F 03 00 2D 00", /* keys 0x40-0x4F:  . * +     /  - */
    hex "00 3D 30 31 32 33 34 35 36 37 00 38 39 00 00 00", /* keys 0x50-0x5F:  =01234567 89 */
    hex "10 10 10 10 10 10 00 10 00 00 00 00 00 10 00 10", /* keys 0x60-0x6F */
    hex "00 00 05 01 0B 7F 10 04 10 0C 10 1C 1D 1F 1E 00", /* keys 0x70-0x7F */
    /* 4: control */
    hex "01 13 04 06 08 07 1A 18 03 16 00 02 11 17 05 12", /* keys 0x00-0x0F */
    hex "19 14 31 32 33 34 36 35 3D 39 37 2D 38 30 5D 0F", /* keys 0x10-0x1F:   123465=97-80] */
    hex "15 5B 09 10 0D 0C 0A 27 0B 3B 5C 2C 2F 0E 0D 2E", /* keys 0x20-0x2F:  [     ' ;\,/  . */
    hex "09 20 60 08 00 1B 00 00 00 00 00 00 00 00 00 00", /* keys 0x30-0x3F:   ` */
    hex "00 2E 00 2A 00 2B 00 1B 00 00 00 2F 03 00 2D 00", /* keys 0x40-0x4F:  . * +     /  - */
    hex "00 3D 30 31 32 33 34 35 36 37 00 38 39 00 00 00", /* keys 0x50-0x5F:  =01234567 89 */
    hex "10 10 10 10 10 10 00 10 00 00 00 00 00 10 00 10", /* keys 0x60-0x6F */
    hex "00 00 05 01 0B 7F 10 04 10 0C 10 1C 1D 1F 1E 00", /* keys 0x70-0x7F */
    word 5,        /* dead keys of the option table: table, key, completions, then the accent alone */
    /* option-e, acute: a e i o u and their capitals, space */
    hex "03 0E 00 0B", hex "61 87 41 E7 65 8E 45 83 69 92 49 EA 6F 97 4F EE 75 9C 55 F2 20 AB", hex "00 AB",
    /* option-`, grave */
    hex "03 32 00 0B", hex "61 88 41 CB 65 8F 45 E9 69 93 49 ED 6F 98 4F F1 75 9D 55 F4 20 60", hex "00 60",
    /* option-i, circumflex */
    hex "03 22 00 0B", hex "61 89 41 E5 65 90 45 E6 69 94 49 EB 6F 99 4F EF 75 9E 55 F3 20 F6", hex "00 F6",
    /* option-n, tilde: a n o and their capitals, space */
    hex "03 2D 00 07", hex "61 8B 41 CC 6E 96 4E 84 6F 9B 4F CD 20 F7", hex "00 F7",
    /* option-u, umlaut: a e i o u y and their capitals, space */
    hex "03 20 00 0D", hex "61 8A 41 80 65 91 45 E8 69 95 49 EC 6F 9A 4F 85 75 9F 55 86 79 D8 59 D9 20 AC", hex "00 AC"
};
