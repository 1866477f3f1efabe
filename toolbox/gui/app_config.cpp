/* What the X application's start-up takes from the emulation's
 * configuration: the fallback resources and the focus lock. Apart from the
 * X code because the configuration's header speaks Mac types. */
#include "toolbox/core/config.h"
#include "toolbox/gui/xmac.h"

#include <string>
#include <vector>

namespace {

// A row has two sources: with category 0 or above the value is looked up under category and key at
// each call and the value member is ignored; with -1 the value member is used and key means
// nothing.
struct FallbackRow {
    const char *resource;
    int category; /* -1: the value is fixed */
    int key;
    const char *value;
};

// The names stand without their leading asterisk, which gui_app_config_fallbacks adds: the
// qaPartner row becomes "*qaPartner: False".
constexpr FallbackRow kFallbackRows[] = {
    {"geometry", kLgCatDisplay, kLgDisplayGeometry, nullptr},
    {"iconifyDocuments", kLgCatDisplay, kLgDisplayIconify, nullptr},
    {"backingStore", kLgCatDisplay, kLgDisplayBackingStore, nullptr},
    {"useDepth", kLgCatDisplay, kLgDisplayDepth, nullptr},
    {"selectionTimeout", kLgCatDisplay, kLgDisplayFocusSelectionTimeout, nullptr},
    {"activateDelay", kLgCatDisplay, kLgDisplayFocusActivateDelay, nullptr},
    {"menubarPlacement", kLgCatMenucontrol, kLgMenuPlacement, nullptr},
    {"helpButton*labelString", kLgCatMenucontrol, kLgMenuHelpLabel, nullptr},
    {"helpButtonAlignment", kLgCatMenucontrol, kLgMenuHelpJustification, nullptr},
    {"menuShell*geometry", kLgCatMenucontrol, kLgMenuGeometry, nullptr},
    {"fontList", kLgCatMenucontrol, kLgMenuMenuFont, nullptr},
    {"XmDrawingArea*XmToggleButton*fontList", kLgCatMenucontrol, kLgMenuControlFont, nullptr},
    {"XmDrawingArea*XmPushButton*fontList", kLgCatMenucontrol, kLgMenuControlFont, nullptr},
    {"qaPartner", -1, 0, "False"},
    {"useSchemes", -1, 0, "all"},
    {"dragInitiatorProtocolStyle", -1, 0, "XmDRAG_NONE"},
    {"menuBar.orientation", -1, 0, "XmHORIZONTAL"},
    {"colorChooser_popup*title", -1, 0, "Color Chooser"},
    {"XmDrawingArea*XmPushButton*shadowThickness", -1, 0, "3"},
    {"XmDrawingArea*XmPushButton*highlightThickness", -1, 0, "1"},
    {"XmDrawingArea*XmScrollBar*height", -1, 0, "15"},
    {"XmDrawingArea*XmScrollBar*width", -1, 0, "15"},
    {"XmDrawingArea*XmToggleButton*spacing", -1, 0, "4"},
    {"XmDrawingArea*XmToggleButton*highlightThickness", -1, 0, "0"},
    {"XmDrawingArea*XmToggleButton*marginHeight", -1, 0, "0"},
    {"XmDrawingArea*XmToggleButton*alignment", -1, 0, "ALIGNMENT_BEGINNING"},
    {"XmMenuShell*XmToggleButton*indicatorSize", -1, 0, "15"},
};

// These strings own the text that list points into; both live at file scope so that the array
// handed out outlasts the call.
std::vector<std::string> lines;
std::vector<const char *> list;

} // namespace

// Answers an array ended by a null pointer, the form Xt takes fallback resources in. The next call
// clears and refills both vectors, so an earlier result must not be used after it.
const char *const *gui_app_config_fallbacks()
{
    lines.clear();
    for (const FallbackRow &row : kFallbackRows) {
        const char *value = row.value;
        if (row.category >= 0) {
            // Starting from null makes a lookup that stores nothing count as a key without a
            // value.
            char *text = nullptr;
            lg_base_get_values(row.category, row.key, &text, 0);
            value = text;
        }
        /* A key without a value gives no line: the resource's own default
         * holds. */
        if (value)
            lines.push_back(std::string("*") + row.resource + ": " + value);
    }
    // The pointers are taken only once lines is complete: a push_back that reallocates can move
    // the strings, and a short string's characters live inside the moved object.
    list.clear();
    for (const std::string &line : lines)
        list.push_back(line.c_str());
    list.push_back(nullptr);
    return list.data();
}

bool gui_app_config_focus_lock()
{
    char *lock = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayFocusLock, &lock, 0);
    // Only the first letter counts: "True" and "t" lock the focus, while "1", "yes", an empty text
    // or no value do not.
    return lock && (lock[0] == 'T' || lock[0] == 't');
}
