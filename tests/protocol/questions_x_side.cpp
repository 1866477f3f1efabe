/*
 * Reads the submenu attached to a Motif cascade button and returns its managed children as plain
 * integers, so that callers need no X types.
 */
#include "tests/protocol/questions_x_side.h"

#include <Xm/RowColumn.h>

namespace lorvo_test {

std::vector<std::uintptr_t> x_pane_items(std::uintptr_t cascade)
{
    std::vector<std::uintptr_t> items;
    Widget pane = nullptr;
    if (cascade)
        XtVaGetValues(reinterpret_cast<Widget>(cascade), XmNsubMenuId, &pane, nullptr);
    // A zero cascade, or one without a submenu, gives an empty list.
    if (!pane)
        return items;
    WidgetList children = nullptr;
    Cardinal n = 0;
    XtVaGetValues(pane, XmNchildren, &children, XmNnumChildren, &n, nullptr);
    for (Cardinal i = 0; i < n; ++i)
        if (XtIsManaged(children[i]))
            items.push_back(reinterpret_cast<std::uintptr_t>(children[i]));
    return items;
}

} // namespace lorvo_test
