/* The editor's version. */
resource 'vers' (1) {
    1, 0x00, development, 1, 0,
    "1.0d1",
    "1.0d1, Lorvo"
};
