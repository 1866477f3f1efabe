/* The configuration store: categories of keys whose values come from the
 * command line, the environment, the file ".darudivo" in the home directory,
 * or their defaults, in that order of precedence. */
#ifndef LORVO_CORE_CONFIG_H
#define LORVO_CORE_CONFIG_H

#include <mac/MacTypes.h>

struct lg_base_value_entry {
    const char *name;   /* key name; nil ends the category */
    SInt32 number;      /* from 1 in table order; 0 on the end entry */
    UInt8 set;          /* 1 once a source gave a value */
    char *default_text; /* nil when none */
    char *current_text; /* nil when none; may be default_text itself */
    UInt8 default_owned; /* the default was copied by lg_base_set_default_value */
};

struct lg_base_value_category {
    const char *name; /* nil ends the table */
    lg_base_value_entry *entries;
    int number;       /* the number callers address it by */
};

/* Category numbers. */
enum : int {
    kLgCatPreferences = 0,
    kLgCatDisplay = 1,
    kLgCatMenucontrol = 2,
    kLgCatKeyboard = 3,
    kLgCatVolumes = 4,
    kLgCatApplications = 5,
    kLgCatPrinting = 7,
};

/* Key numbers, per category. */
enum : int { kLgPrefCategory = 1 };
enum : int {
    kLgDisplayDepth = 1,
    kLgDisplayGeometry,
    kLgDisplayBackingStore,
    kLgDisplayIconify,
    kLgDisplayForeground,
    kLgDisplayBackground,
    kLgDisplayWindowBackground,
    kLgDisplayMagnification,
    kLgDisplayServerFonts,
    kLgDisplayFocusActivateDelay,
    kLgDisplayFocusSelectionTimeout,
    kLgDisplayNoSharedMemory,
    kLgDisplayFocusLock,
    kLgDisplayListScrollbarAlwaysShown,
};
enum : int {
    kLgMenuPlacement = 1,
    kLgMenuGeometry,
    kLgMenuHelpJustification,
    kLgMenuHelpLabel,
    kLgMenuMenuFont,
    kLgMenuControlFont,
    kLgMenuActiveControlColor,
};
enum : int { kLgKeyboardName = 1 };
enum : int {
    kLgVolAutomountPrefix = 1,
    kLgVolRoot,
    kLgVolPath,
    kLgVolSystemFile,
    kLgVolOpen,
    kLgVolDefaultFs,
    kLgVolIgnoreLocks,
    kLgVolExpandPath,
    kLgVolFloppyPath,
    kLgVolAdStartDate,
    kLgVolSupportAppleSingle,
    kLgVolIrishareSupport,
    kLgVolPreferences,
};
enum : int { kLgApplSig = 1, kLgApplFile };
enum : int { kLgPrintPrint = 1, kLgPrintCommand };

extern lg_base_value_category lg_base_value_categories[];

void lg_base_init_values(int argc, char **argv, const char *application_name);
/* (category, key, &text, key, &text, ..., 0) */
void lg_base_get_values(int category, ...);
void lg_base_get_default_values(int category, ...);
/* (category, key, text, key, text, ..., 0) */
void lg_base_set_values(int category, ...);
void lg_base_set_default_value(int category, int key, const char *text);
int lg_base_save_values();
char *lg_base_rc_path();
/* Non-zero when the command-line argument is the option of a key: a dash
 * and the key's name in any case ("-depth", "-Open"), which takes the
 * argument after it as its value. */
int lg_base_is_key_option(const char *arg);
/* The paths the command line gives alone: documents to open at launch,
 * as the open key's are (the start-up adds them; the launch reads them). */
void lg_base_add_launch_document(const char *path);
void lg_base_clear_launch_documents();
SInt32 lg_base_launch_document_count();
/* The one of that index (0 the first), nil past the last. */
const char *lg_base_launch_document(SInt32 index);

#endif
