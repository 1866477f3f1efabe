/* The System file's version: 7.0, which the Toolbox calls ask for. */
resource 'vers' (1) {
    7, 0x00, final, 0, 0,
    "7.0",
    "7.0, Lorvo System"
};
