/* The X side of the named views' suite. */
#include "tests/shell/views_x_side.h"

#include "tests/ui/menus_x_side.h"

#include <Xm/Xm.h>

#include <string>

namespace lorvo_test {

// Goes from the menu-bar title's cascade button to its pane, then compares each child's label with
// the text and returns the first match. The widget travels as an integer to keep X types out of
// the header.
std::uintptr_t x_pane_item_showing(const char *title, const char *text)
{
    Widget cascade = reinterpret_cast<Widget>(x_bar_cascade(title));
    if (!cascade)
        return 0;
    Widget pane = nullptr;
    XtVaGetValues(cascade, XmNsubMenuId, &pane, nullptr);
    if (!pane)
        return 0;
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; ++i) {
        XmString label = nullptr;
        XtVaGetValues(children[i], XmNlabelString, &label, nullptr);
        // A child without a label, such as a separator, leaves the pointer null.
        if (!label)
            continue;
        char *c = static_cast<char *>(
            XmStringUnparse(label, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
        XmStringFree(label);
        // Compared before XtFree releases the converted text; a failed conversion counts as no
        // match.
        const bool same = c && std::string(c) == text;
        XtFree(c);
        if (same)
            return reinterpret_cast<std::uintptr_t>(children[i]);
    }
    return 0;
}

} // namespace lorvo_test
