/* The partition the application asks for: 32-bit clean and aware of
 * high-level events, 8 MiB preferred, 4 MiB at the least. 'SIZE' 0 is the
 * one the launch reads first; -1 is the same, for the user's copy. */
resource 'SIZE' (-1) {
    is32BitCompatible + isHighLevelEventAware,
    0x00800000,    /* preferred size: 8 MiB */
    0x00400000     /* minimum size: 4 MiB */
};

resource 'SIZE' (0) {
    is32BitCompatible + isHighLevelEventAware,
    0x00800000,    /* preferred size: 8 MiB */
    0x00400000     /* minimum size: 4 MiB */
};
