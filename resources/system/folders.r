/* The special folders that FindFolder makes inside the System folder:
 * type, version, name. */
resource 'fld#' (0, "Folders") {
    'pref', 0, "Preferences";
    'font', 0, "Fonts";
    'temp', 0, "Temporary Items"
};
