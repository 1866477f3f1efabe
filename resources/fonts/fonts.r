/* The system fonts. Families the X server draws need no bitmap here; the
 * file is a valid, empty font file until bitmap fonts are added. */
resource 'STR ' (0, "Fonts") {
    "Lorvo system fonts"
};
