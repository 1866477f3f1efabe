/* The editor's version: the shipped release, its version text and the
 * build's name and date, which a saved model records. */
resource 'vers' (1) {
    2, 0x40, 128, 0, 0,
    "2.4",
    "2.4, Lorvo 11/25/2000"
};

resource 'STR#' (1) {
    "2.4"
};

resource 'WZKM' (0) {
    pstring "Lorvo 11/25/2000"
};
