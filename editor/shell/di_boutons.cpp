/* Push buttons of the editor's windows, the default ring, rectangles that
 * act as buttons, and the small drawing helpers the widgets share. */
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"

#include "editor/model/console.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Fonts.h>
#include <mac/OSUtils.h>

#include <cstring>

namespace {

// Buttons are told apart by their control reference: DiButtonClick returns the one belonging to
// the button that was tracked, and DiButtonClickSimul searches the window's control list for it.
// The other helpers draw or measure in the current port, and those that change its colour, pen or
// font settings put them back. Points and rectangles are in local coordinates.
constexpr RGBColor kNoir = {0, 0, 0};
constexpr RGBColor kGris = {0x8000, 0x8000, 0x8000};
constexpr RGBColor kBlanc = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr UInt32 kTicksFlash = 8;
constexpr UInt32 kTicksEclair = 3;

ControlHandle premierControle(WindowPtr window)
{
    return reinterpret_cast<WindowPeek>(window)->controlList;
}

} // namespace

ControlHandle DiButtonNew(WindowPtr window, const Rect *frame, ConstStr255Param title, Boolean)
{
    if (!window || !frame || !title) {
        TxPutErrorMessage("Di ButtonNew:Auto NewControl = NULL");
        return nullptr;
    }
    // The reference starts at 0, which DiButtonClick also returns for a miss, so a caller that
    // wants to recognise the button must give it another value.
    ControlHandle c = NewControl(window, frame, title, true, 0, 0, 1, pushButProc, 0);
    if (!c)
        TxPutErrorMessage("Di ButtonNew:Auto NewControl = NULL");
    return c;
}

SRefCon DiButtonClick(WindowPtr window, Point where, UInt32, EventModifiers)
{
    if (!window) {
        TxPutErrorMessage("Di ButtonClick:pWindow==NULL");
        return 0;
    }
    ControlHandle c = nullptr;
    const SInt16 partie = FindControl(where, window, &c);
    if (!c || (partie != inButton && partie != inCheckBox))
        return 0;
    // TrackControl returns 0 when the mouse is released outside the button, which cancels the
    // click.
    if (TrackControl(c, where, nullptr) != partie)
        return 0;
    return GetControlReference(c);
}

void DiButtonClickSimul(WindowPtr window, SRefCon reference)
{
    ControlHandle c = window ? premierControle(window) : nullptr;
    while (c && GetControlReference(c) != reference)
        c = (*c)->nextControl;
    if (!c) {
        TxPutErrorMessage("Di ButtonClickSimul:hControl==NULL");
        return;
    }
    // Shows the button pressed for 8 ticks, about 0.13 second. The action itself is left to the
    // caller.
    HiliteControl(c, inButton);
    UInt32 fin;
    Delay(kTicksFlash, &fin);
    HiliteControl(c, 0);
}

void DiButtonDrawBorder(ControlHandle control, Boolean active, Boolean enabled)
{
    if (!control) {
        TxPutErrorMessage("Di ButtonDrawBorder:hControl==NULL");
        return;
    }
    PenState stylo;
    GetPenState(&stylo);
    RGBColor avant;
    GetForeColor(&avant);
    Rect r = (*control)->contrlRect;
    // The 3-pixel pen draws inside a rectangle 4 pixels larger on each side, leaving a 1-pixel gap
    // around the button.
    InsetRect(&r, -4, -4);
    PenNormal();
    PenSize(3, 3);
    // White paints the ring out when the window is inactive.
    RGBForeColor(active ? (enabled ? &kNoir : &kGris) : &kBlanc);
    FrameRoundRect(&r, 16, 16);
    RGBForeColor(&avant);
    SetPenState(&stylo);
}

Boolean DiTRClick(const Rect *rect)
{
    if (!rect)
        return false;
    Point p{0, 0};
    while (StillDown())
        GetMouse(&p);
    // Read once more after the release, so the final position decides.
    GetMouse(&p);
    if (!PtInRect(p, rect))
        return false;
    UInt32 fin;
    EraseRect(rect);
    Delay(kTicksEclair, &fin);
    EraseRect(rect);
    return true;
}

void DiDrawText(SInt16 h, SInt16 v, const char *text)
{
    if (!text)
        return;
    MoveTo(h, v);
    const std::size_t n = std::strlen(text);
    // Longer text is cut to its first 255 bytes.
    DrawText(text, 0, static_cast<SInt16>(n > 255 ? 255 : n));
}

void DiDrawSeparator(SInt16 style, SInt16 hStart, SInt16 vStart, SInt16 hEnd, SInt16 vEnd)
{
    RGBColor avant;
    GetForeColor(&avant);
    // A Point holds v before h, hence the swapped order.
    lg_darudivo_line_gui_color(Point{vStart, hStart}, Point{vEnd, hEnd}, style != 0);
    RGBForeColor(&avant);
}

void DiActivate(WindowPtr, Boolean)
{
    /* Nothing below the Appearance Manager: the window's controls follow
     * their window's activation themselves. */
}

SInt16 DiGetLeading(SInt16 font, SInt16 size)
{
    GrafPtr port;
    GetPort(&port);
    // GetFontInfo measures the port's current font, so font and size are changed for the call and
    // then restored. An ascent of 9, descent of 2 and leading of 1 give 12.
    const SInt16 police = port->txFont;
    const SInt16 taille = port->txSize;
    TextFont(font);
    TextSize(size);
    FontInfo info;
    GetFontInfo(&info);
    TextFont(police);
    TextSize(taille);
    return static_cast<SInt16>(info.ascent + info.descent + info.leading);
}

SInt16 DiGetFontID(ConstStr255Param name)
{
    if (!name)
        return 1;
    SInt16 numero = 0;
    GetFNum(name, &numero);
    if (numero != 0)
        return numero;
    // GetFNum gives 0 both for an unknown name and for the system font. Comparing with the name of
    // font 0 separates them: a match returns 0, anything else returns 1, the application font.
    Str255 systeme;
    GetFontName(0, systeme);
    return systeme[0] == name[0] && std::memcmp(systeme + 1, name + 1, name[0]) == 0 ? 0 : 1;
}
