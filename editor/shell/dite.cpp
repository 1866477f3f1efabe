/* The scrolling text field of the editor's windows: a TextEdit record over
 * a rectangle of a window, with a vertical and perhaps a horizontal scroll
 * bar, that answers keys with the widgets' codes. */
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"

#include "editor/model/console.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Scrap.h>
#include <mac/OSUtils.h>

namespace {

// DiTENew builds a field from a TextEdit record and up to two scroll bars, and vue and the two bar
// functions derive their rectangles from the frame and the insets. The scroll position is the
// distance from the destination rectangle to the view rectangle, and each bar's value mirrors it.
// Keys, clicks and edits change the text first and then call DiTEAdjustTEScrollBars, while bar
// clicks scroll the text by the change in value. Two globals are shared: the active field, which
// the Edit menu and the cursor task use, and the field being scrolled.
constexpr SInt16 kLargeurBarre = 19;
/* The destination reaches this far right of the view: lines break at CR
 * only, and the horizontal bar scrolls over this width. */
constexpr SInt16 kLargeurDestination = 1000;
constexpr SInt16 kPasVertical = 24;
constexpr SInt16 kPasHorizontal = 10;
/* Room kept beside the text and the scrap when text is cut or pasted. */
constexpr SInt32 kMargeMemoire = 1024;
constexpr OSType kTypeTexte = 0x54455854; /* 'TEXT' */
constexpr SInt16 kTeFOutlineHilite = 2;
constexpr RGBColor kGrisFonce = {0x4000, 0x4000, 0x4000};
constexpr RGBColor kGris = {0x8000, 0x8000, 0x8000};

enum : SInt16 {
    kCleHome = 1,
    kCleEnter = 3,
    kCleEnd = 4,
    kCleHelp = 5,
    kCleBackspace = 8,
    kCleTab = 9,
    kClePageUp = 11,
    kClePageDown = 12,
    kCleReturn = 13,
    kCleEscape = 27,
    kCleGauche = 28,
    kCleDroite = 29,
    kCleHaut = 30,
    kCleBas = 31,
    kCleDelete = 127,
};

enum : SInt16 { kEditCut = 3, kEditCopy = 4, kEditPaste = 5, kEditClear = 6, kEditSelectAll = 8 };

// Set and cleared by DiTEActivate and cleared by DiTEDispose; null when no field is active.
DiTE g_actif = nullptr;
/* The field whose bar is being tracked: the action procedure has only the
 * control. */
DiTE g_defile = nullptr;

// The text's rectangle in window coordinates. A frame from (0, 0) to bottom 100, right 200 with
// one bar gives top 2, left 3, bottom 98, right 178.
Rect vue(DiTE f)
{
    return Rect{static_cast<SInt16>(f->frame.top + f->insets.top), static_cast<SInt16>(f->frame.left + f->insets.left),
                static_cast<SInt16>(f->frame.bottom - f->insets.bottom),
                static_cast<SInt16>(f->frame.right - f->insets.right)};
}

// Reaches 1 pixel above the frame, onto the border line. In a 100 by 200 frame with two bars it
// runs from top -1 to bottom 82 and from left 181 to right 200.
Rect rectBarreV(DiTE f)
{
    return Rect{static_cast<SInt16>(f->frame.top - 1), static_cast<SInt16>(f->frame.right - kLargeurBarre),
                static_cast<SInt16>(f->frame.bottom - f->insets.bottom + 3), f->frame.right};
}

// In the same 100 by 200 frame this one has top 81 and right 182, so the two bars overlap by one
// pixel at the corner and share their outline.
Rect rectBarreH(DiTE f)
{
    return Rect{static_cast<SInt16>(f->frame.bottom - kLargeurBarre), static_cast<SInt16>(f->frame.left - 1),
                f->frame.bottom, static_cast<SInt16>(f->frame.right - f->insets.right + 4)};
}

// Must run before vue and the bar functions. The larger insets are the bar's 19 pixels plus the
// usual margin: 22 on the right, 21 at the bottom.
void fixerInsets(DiTE f)
{
    f->insets.top = 2;
    f->insets.left = 3;
    f->insets.right = f->nbScrollBars >= 1 ? 22 : 3;
    f->insets.bottom = f->nbScrollBars == 2 ? 21 : 2;
}

SInt16 borne(SInt32 v, SInt32 max)
{
    // The lower limit is applied last, so a negative maximum also gives 0.
    if (v > max)
        v = max;
    if (v < 0)
        v = 0;
    return static_cast<SInt16>(v);
}

/* A bar whose maximum changes between zero and more changes its hilite. */
void reglerBarre(ControlHandle barre, SInt32 maximum, SInt32 valeur, Boolean actif)
{
    // A field without this bar needs no test in the caller.
    if (!barre)
        return;
    if (maximum < 0)
        maximum = 0;
    // Control values are 16-bit, so a very tall text is held to 32767.
    if (maximum > 32767)
        maximum = 32767;
    const SInt16 avant = GetControlMaximum(barre);
    SetControlMaximum(barre, static_cast<SInt16>(maximum));
    // 255 draws the bar inactive. Going from 0 to 40 in an active field enables it, while 40 to 60
    // leaves it alone; a change of activation is handled in DiTEActivate.
    if ((avant == 0) != (maximum == 0))
        HiliteControl(barre, maximum > 0 && actif ? 0 : 255);
    // Set after the maximum, because the Control Manager holds a value within the current range.
    SetControlValue(barre, borne(valeur, maximum));
}

void defiler(DiTE f, SInt16 dh, SInt16 dv)
{
    // Positive distances move the text right and down.
    if (dh || dv)
        TEScroll(dh, dv, f->te);
}

void actionBarre(ControlHandle barre, SInt16 partie)
{
    DiTE f = g_defile;
    // TrackControl calls this repeatedly while the button is held, with part 0 whenever the mouse
    // has left the part first pressed.
    if (!f || partie == 0)
        return;
    const bool verticale = barre == f->vScroll;
    const Rect v = (*f->te)->viewRect;
    SInt16 pas = 0;
    switch (partie) {
    case inUpButton:
        pas = static_cast<SInt16>(-(verticale ? kPasVertical : kPasHorizontal));
        break;
    case inDownButton:
        pas = verticale ? kPasVertical : kPasHorizontal;
        break;
    case inPageUp:
        // A page is the full height or width of the view.
        pas = static_cast<SInt16>(-(verticale ? v.bottom - v.top : v.right - v.left));
        break;
    case inPageDown:
        pas = static_cast<SInt16>(verticale ? v.bottom - v.top : v.right - v.left);
        break;
    default:
        return;
    }
    const SInt16 avant = GetControlValue(barre);
    // The step is cut at the ends of the range. From value 10, an up arrow asks for -24 but
    // reaches 0, so the text moves down by 10 and not 24.
    const SInt16 apres = borne(static_cast<SInt32>(avant) + pas, GetControlMaximum(barre));
    if (apres == avant)
        return;
    SetControlValue(barre, apres);
    if (verticale)
        defiler(f, 0, static_cast<SInt16>(avant - apres));
    else
        defiler(f, static_cast<SInt16>(avant - apres), 0);
}

/* Room for one more character: the text after it stays below the cap. */
bool placePourUn(TEHandle te)
{
    // The character replaces the selection: 100 characters with 5 selected would become 96.
    const SInt32 apres = (*te)->teLength - ((*te)->selEnd - (*te)->selStart) + 1;
    return apres < kDiTECapacite;
}

void taper(DiTE f, SInt16 c)
{
    TEKey(static_cast<CharParameter>(c), f->te);
}

/* Insert-at-end fields take typed text at the end, in dark grey. */
void versLaFin(DiTE f)
{
    if (!f->insertAtEnd)
        return;
    TEHandle te = f->te;
    const SInt16 n = (*te)->teLength;
    // Any selection is dropped, so typing adds to the text and replaces nothing.
    if ((*te)->selEnd != n || (*te)->selStart != n)
        TESetSelect(n, n, te);
    TextStyle style{};
    style.tsColor = kGrisFonce;
    // With an empty selection the colour applies to the next characters inserted, not to existing
    // text.
    TESetStyle(doColor, &style, false, te);
}

} // namespace

/* ---- Creation ----------------------------------------------------------- */

void DiTEInitParam(DiTEParam *param)
{
    if (!param) {
        TxPutErrorMessage("Di TEInitParam:pDiTEParam==NULL");
        return;
    }
    param->multiStyled = 0;
    param->nbScrollBars = 0;
    // Reads the values fixed by DiInit, which must have run.
    param->font = DiGetSmallFontID();
    param->face = 0; /* plain */
    param->size = DiGetSmallFontSize();
}

DiTE DiTENew(WindowPtr window, const Rect *frame, const DiTEParam *param)
{
    if (!param) {
        TxPutErrorMessage("Di TENew:pDiTEParam==NULL");
        return nullptr;
    }
    if (!window || !frame) {
        TxPutErrorMessage("Di TENew:pWindow==NULL");
        return nullptr;
    }
    // The cleared record has null TextEdit and control handles, which lets DiTEDispose release a
    // field that is only partly built.
    DiTE f = reinterpret_cast<DiTE>(NewPtrClear(sizeof(DiTERec)));
    if (!f) {
        TxPutErrorMessage("Di TENew:MyCALLOC==NULL");
        return nullptr;
    }
    f->window = window;
    f->frame = *frame;
    // Held to 0, 1 or 2: 1 means a vertical bar, 2 adds the horizontal one.
    f->nbScrollBars = param->nbScrollBars < 0 ? 0 : (param->nbScrollBars > 2 ? 2 : param->nbScrollBars);
    f->modifiable = 1;
    f->multiStyled = param->multiStyled ? 1 : 0;
    fixerInsets(f);

    GrafPtr port;
    GetPort(&port);
    SetPort(window);
    // TextEdit takes font, face and size from the current port when the record is created, so
    // these calls must come first.
    TextFont(param->font);
    TextFace(param->face);
    TextSize(param->size);
    const Rect v = vue(f);
    Rect d = v;
    d.right = static_cast<SInt16>(d.right + kLargeurDestination);
    f->te = f->multiStyled ? TEStyleNew(&d, &v) : TENew(&d, &v);
    if (!f->te) {
        SetPort(port);
        // No control exists yet, so freeing the block is enough.
        DisposePtr(reinterpret_cast<Ptr>(f));
        return nullptr;
    }
    (*f->te)->crOnly = -1;
    // Where feature flags are missing, TEAutoView supplies automatic scrolling by itself, without
    // outline highlighting.
    if (SqEnvTEFeatureFlag()) {
        TEFeatureFlag(teFAutoScroll, teBitSet, f->te);
        TEFeatureFlag(kTeFOutlineHilite, teBitSet, f->te);
    } else {
        TEAutoView(true, f->te);
    }
    static const unsigned char kVide[] = {0};
    if (f->nbScrollBars >= 1) {
        const Rect r = rectBarreV(f);
        f->vScroll = NewControl(window, &r, kVide, true, 0, 0, 0, scrollBarProc, 0);
        if (!f->vScroll) {
            TxPutErrorMessage("Di TENew:GetNewControl:vScrollbar==NULL");
            // Releases the text record and any bar already made, and sets f to null. The port is
            // restored after that.
            DiTEDispose(&f);
            SetPort(port);
            return nullptr;
        }
    }
    if (f->nbScrollBars == 2) {
        const Rect r = rectBarreH(f);
        f->hScroll = NewControl(window, &r, kVide, true, 0, 0, 0, scrollBarProc, 0);
        if (!f->hScroll) {
            TxPutErrorMessage("Di TENew:GetNewControl:hScrollbar==NULL");
            DiTEDispose(&f);
            SetPort(port);
            return nullptr;
        }
    }
    DiTEAdjustTEScrollBars(f, false);
    SetPort(port);
    return f;
}

void DiTEDispose(DiTE *field)
{
    if (!field || !*field) {
        TxPutErrorMessage("Di TEDispose:pDiTE==NULL");
        return;
    }
    DiTE f = *field;
    // Both globals are cleared first so that neither the Edit menu nor the bar's action procedure
    // can reach the freed field.
    if (g_actif == f)
        g_actif = nullptr;
    if (g_defile == f)
        g_defile = nullptr;
    if (f->te)
        TEDispose(f->te);
    // Closing a window disposes of its controls too, so a field must be disposed of before its
    // window.
    if (f->vScroll)
        DisposeControl(f->vScroll);
    if (f->hScroll)
        DisposeControl(f->hScroll);
    DisposePtr(reinterpret_cast<Ptr>(f));
    *field = nullptr;
}

/* ---- Keys --------------------------------------------------------------- */

SInt16 DiCommonKeyDown(SInt16 character, EventModifiers modifiers)
{
    // Just the low byte is the character. kDiKeyHandled tells the calling widget that the key is
    // its own to treat.
    switch (character & 0xFF) {
    case kCleHelp:
        SysBeep(2);
        return kDiKeyHelp;
    case kCleTab:
        // Shift wins when both Shift and Option are down.
        if (modifiers & shiftKey)
            return kDiKeyShiftTab;
        if (modifiers & optionKey)
            return kDiKeyOptionTab;
        return kDiKeyTab;
    case kCleEnter:
        return (modifiers & controlKey) ? kDiKeyControlEnter : kDiKeyEnter;
    case kCleEscape:
        return kDiKeyEscape;
    default:
        return kDiKeyHandled;
    }
}

/* A one-line field has no use for Return: in a dialog the key is the
 * keyboard's way to the default button, the same as Enter. Elsewhere (a
 * label edited in place) the field keeps its beep. */
SInt16 DiTEDialogKeyDown(DiTE f, SInt16 character, EventModifiers modifiers)
{
    // Control still counts: Control-Return gives kDiKeyControlEnter. A null field falls through to
    // DiTEKeyDown, which reports it.
    if (f && f->oneLine && (character & 0xFF) == kCleReturn)
        return DiCommonKeyDown(kCleEnter, modifiers);
    return DiTEKeyDown(f, character, modifiers);
}

SInt16 DiTEKeyDown(DiTE f, SInt16 character, EventModifiers modifiers)
{
    if (!f || !f->te) {
        TxPutErrorMessage("Di TEKeyDown:pDiTE==NULL");
        return kDiKeyNoWidget;
    }
    const SInt16 code = DiCommonKeyDown(character, modifiers);
    if (code != kDiKeyHandled)
        return code;
    TEHandle te = f->te;
    const SInt16 c = static_cast<SInt16>(character & 0xFF);
    SInt16 resultat = kDiKeyHandled;
    switch (c) {
    case kCleHome:
        TESetSelect(0, 0, te);
        TESelView(te);
        break;
    case kCleEnd:
        TESetSelect((*te)->teLength, (*te)->teLength, te);
        TESelView(te);
        break;
    case kClePageUp:
    case kClePageDown:
        // Page keys are accepted but move nothing in a field.
        break;
    case kCleBackspace:
        if (f->modifiable)
            taper(f, c);
        else
            SysBeep(2);
        break;
    case kCleGauche:
    case kCleDroite:
    case kCleHaut:
    case kCleBas:
        // A read-only field ignores the arrows without a beep.
        if (f->modifiable)
            taper(f, c);
        break;
    case kCleDelete:
        if (!f->modifiable) {
            SysBeep(2);
            break;
        }
        /* A forward delete: an empty selection first takes the character
         * after the caret. */
        if ((*te)->selStart == (*te)->selEnd)
            taper(f, kCleDroite);
        taper(f, kCleBackspace);
        break;
    case kCleReturn:
        if (f->oneLine) {
            SysBeep(1);
            break;
        }
        // The key is also inserted as text below. The caller receives this code even if the
        // insertion is refused.
        resultat = kDiKeyReturn;
        [[fallthrough]];
    default:
        if (!f->modifiable) {
            SysBeep(2);
            break;
        }
        // Comes before the room test: in an insert-at-end field it empties the selection, and the
        // test counts from there.
        versLaFin(f);
        if (!placePourUn(te)) {
            SysBeep(2);
            break;
        }
        taper(f, c);
        break;
    }
    // A key may have added or removed lines or scrolled the view, so the bars are brought up to
    // date.
    DiTEAdjustTEScrollBars(f, false);
    return resultat;
}

/* ---- Mouse ---------------------------------------------------------------- */

SInt16 DiTEClick(DiTE f, Point where, UInt32, EventModifiers modifiers)
{
    if (!f || !f->te) {
        TxPutErrorMessage("Di TEClick:pDiTE==NULL");
        return 1;
    }
    ControlHandle barre = nullptr;
    const SInt16 partie = FindControl(where, f->window, &barre);
    if (barre) {
        // The window may hold controls of other widgets; 1 tells the caller that the click was not
        // used here.
        if (barre != f->vScroll && barre != f->hScroll) {
            TxPutErrorMessage("Di TEClick:Unknown control");
            return 1;
        }
        g_defile = f;
        if (partie == inThumb) {
            // Without an action procedure the thumb is dragged first and the text follows once.
            // From 30 to 50 the text scrolls by -20, which is upward.
            const SInt16 avant = GetControlValue(barre);
            TrackControl(barre, where, nullptr);
            const SInt16 apres = GetControlValue(barre);
            if (barre == f->vScroll)
                defiler(f, 0, static_cast<SInt16>(avant - apres));
            else
                defiler(f, static_cast<SInt16>(avant - apres), 0);
        } else if (partie == inUpButton || partie == inDownButton || partie == inPageUp || partie == inPageDown) {
            // Arrows and page areas scroll while the button is held, through the action procedure.
            TrackControl(barre, where, actionBarre);
        } else if (partie == inButton) {
            TxPutErrorMessage("Di TEClick:kControlButtonPart ??");
        } else {
            TxPutErrorMessage("DiMouse:unknown hControl");
        }
        // Cleared once tracking ends, so no field is left recorded as being scrolled.
        g_defile = nullptr;
        return 0;
    }
    // Shift extends the existing selection. TextEdit may scroll during the drag, hence the
    // adjustment that follows.
    TEClick(where, (modifiers & shiftKey) != 0, f->te);
    DiTEAdjustTEScrollBars(f, false);
    return 0;
}

/* ---- Scroll bars, size, drawing ----------------------------------------- */

void DiTEAdjustTEScrollBars(DiTE f, Boolean resized)
{
    if (!f || !f->te) {
        TxPutErrorMessage("Di TEAdjustTEScrollBars:pDiTE==NULL");
        return;
    }
    TEHandle te = f->te;
    const Rect v = (*te)->viewRect;
    const Rect d = (*te)->destRect;
    const Boolean actif = (*te)->active != 0;
    if (f->vScroll) {
        if (resized) {
            const Rect r = rectBarreV(f);
            MoveControl(f->vScroll, r.left, r.top);
            SizeControl(f->vScroll, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top));
        }
        const SInt32 hauteur = TEGetHeight((*te)->nLines, 1, te);
        // The maximum is the hidden height: a text of 300 in a view of 96 gives 204. With the
        // view's top at 2 and the destination's at -48, the value is 50.
        reglerBarre(f->vScroll, hauteur - (v.bottom - v.top), v.top - d.top, actif);
    }
    if (f->hScroll) {
        if (resized) {
            const Rect r = rectBarreH(f);
            MoveControl(f->hScroll, r.left, r.top);
            SizeControl(f->hScroll, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top));
        }
        // The range comes from the fixed destination width, not from the longest line: a view 175
        // wide gives 825.
        reglerBarre(f->hScroll, kLargeurDestination - (v.right - v.left), v.left - d.left, actif);
    }
    if (resized) {
        /* The text follows the bars' values. */
        const Rect dd = (*te)->destRect;
        // A larger view can lower a bar's maximum and so its value. With the view's top at 2, the
        // destination's at -48 and the value cut to 20, the text moves by (2 - 20) + 48 = 30. A
        // missing bar counts as 0, which brings the text back to the view's origin.
        const SInt16 vv = f->vScroll ? GetControlValue(f->vScroll) : 0;
        const SInt16 hv = f->hScroll ? GetControlValue(f->hScroll) : 0;
        defiler(f, static_cast<SInt16>((v.left - hv) - dd.left), static_cast<SInt16>((v.top - vv) - dd.top));
    }
}

void DiTEResize(DiTE f, const Rect *frame)
{
    if (!f || !f->te || !frame) {
        TxPutErrorMessage("Di TEResize:pDiTE==NULL");
        return;
    }
    TEHandle te = f->te;
    // The scroll offsets must be read before the rectangles are replaced; they are then applied to
    // the new destination so that the text keeps its position.
    const SInt16 dv = static_cast<SInt16>((*te)->viewRect.top - (*te)->destRect.top);
    const SInt16 dh = static_cast<SInt16>((*te)->viewRect.left - (*te)->destRect.left);
    f->frame = *frame;
    const Rect v = vue(f);
    (*te)->viewRect = v;
    Rect d = v;
    d.right = static_cast<SInt16>(d.right + kLargeurDestination);
    OffsetRect(&d, static_cast<SInt16>(-dh), static_cast<SInt16>(-dv));
    (*te)->destRect = d;
    // The rectangles were written directly into the record, so TextEdit must recalculate its lines
    // before the bars are measured.
    TECalText(te);
    DiTEAdjustTEScrollBars(f, true);
}

void DiTEActivate(DiTE f, Boolean on)
{
    if (!f || !f->te) {
        TxPutErrorMessage("Di TEActivate:pDiTE==NULL");
        return;
    }
    if (on)
        TEActivate(f->te);
    else
        TEDeactivate(f->te);
    // A bar is enabled when the field is active and there is something to scroll.
    for (ControlHandle barre : {f->vScroll, f->hScroll})
        if (barre)
            HiliteControl(barre, on && GetControlMaximum(barre) > 0 ? 0 : 255);
    // Deactivation clears the global just when it still names this field. If B is activated before
    // A is deactivated, B stays active.
    if (on)
        g_actif = f;
    else if (g_actif == f)
        g_actif = nullptr;
    // Called last, when g_actif already has its new value.
    SqRecalculMenu();
}

void DiTEDrawBorder(DiTE f, Boolean focused)
{
    if (!f) {
        TxPutErrorMessage("Di TEDrawBorder:pDiTE==NULL");
        return;
    }
    Rect r = f->frame;
    // The line lies 1 pixel outside the frame. A focused field uses the port's current colour, any
    // other one grey.
    InsetRect(&r, -1, -1);
    RGBColor avant;
    GetForeColor(&avant);
    PenState stylo;
    GetPenState(&stylo);
    PenNormal();
    if (!focused)
        RGBForeColor(&kGris);
    FrameRect(&r);
    RGBForeColor(&avant);
    SetPenState(&stylo);
}

void DiTEUpdate(DiTE f)
{
    if (!f || !f->te) {
        TxPutErrorMessage("Di TEUpdate:pDiTE==NULL");
        return;
    }
    const Rect v = (*f->te)->viewRect;
    // TEUpdate draws text without erasing what was there, so the view is cleared first.
    EraseRect(&v);
    TEUpdate(&v, f->te);
    for (ControlHandle barre : {f->vScroll, f->hScroll})
        if (barre)
            Draw1Control(barre);
}

void DiTEIdle(DiTE f)
{
    if (f && f->te)
        TEIdle(f->te);
}

Boolean DiIsOnActiveTE(Point where)
{
    if (!g_actif)
        return false;
    // The bars lie outside this rectangle, so the text cursor is not chosen over them.
    const Rect v = vue(g_actif);
    return PtInRect(where, &v);
}

/* ---- Edit menu ------------------------------------------------------------ */

Boolean DiTEDiDoMenuEdit(SInt16 item)
{
    DiTE f = g_actif;
    // False means the command was not taken. A command refused with a beep still returns true.
    if (!f || !f->te)
        return false;
    TEHandle te = f->te;
    const SInt32 selection = (*te)->selEnd - (*te)->selStart;
    switch (item) {
    case kEditCut:
    case kEditClear:
        // Cut and Clear are refused in insert-at-end and read-only fields, and when free memory
        // does not exceed the selection plus the margin.
        if (f->insertAtEnd || !f->modifiable || selection + kMargeMemoire > FreeMem()) {
            SysBeep(2);
            return true;
        }
        if (item == kEditCut) {
            // Emptied first so that data from an earlier copy does not stay beside the new.
            ZeroScrap();
            TECut(te);
        } else {
            TEDelete(te);
        }
        break;
    case kEditCopy:
        ZeroScrap();
        TECopy(te);
        // The text is unchanged, so the bars need no adjustment.
        return true;
    case kEditPaste: {
        SInt32 decalage = 0;
        // A null handle asks for the length alone; a negative result means the scrap holds no
        // text.
        const SInt32 scrap = GetScrap(nullptr, kTypeTexte, &decalage);
        // The text that survives when the selection is replaced: 100 characters with 10 selected
        // leave 90, so a scrap of 50 is tested as 140 against the cap.
        const SInt32 reste = (*te)->teLength - selection;
        if (!f->modifiable || scrap < 0 || scrap + reste >= kDiTECapacite) {
            SysBeep(2);
            return true;
        }
        /* The text block must be able to grow by the scrap and a margin. */
        Handle texte = (*te)->hText;
        const Size taille = GetHandleSize(texte);
        // A trial allocation: if the block can grow this far, it is set back to its true size and
        // the paste goes ahead. MemError must be read before another Memory Manager call replaces
        // it.
        SetHandleSize(texte, taille + scrap + kMargeMemoire);
        if (MemError() != noErr) {
            SysBeep(2);
            return true;
        }
        SetHandleSize(texte, taille);
        // In an insert-at-end field this sends the paste to the end, whatever was selected.
        versLaFin(f);
        TEStylePaste(te);
        break;
    }
    case kEditSelectAll:
        TESetSelect(0, (*te)->teLength, te);
        return true;
    default:
        return false;
    }
    // Reached after Cut, Clear and Paste, which change the text's height.
    DiTEAdjustTEScrollBars(f, false);
    return true;
}

/* ---- Setters and getters --------------------------------------------------- */

void DiTESetModifEnable(DiTE f, Boolean on)
{
    if (!f) {
        TxPutErrorMessage("Di TESetModifEnable:pDiTE==NULL");
        return;
    }
    // Consulted by the key and Edit menu code; the TextEdit record itself is not locked.
    f->modifiable = on ? 1 : 0;
}

void DiTESetOneLine(DiTE f, Boolean on)
{
    if (!f) {
        TxPutErrorMessage("Di TESetOneLine:pDiTE==NULL");
        return;
    }
    // Changes how Return is answered: DiTEKeyDown beeps, while DiTEDialogKeyDown treats it as
    // Enter.
    f->oneLine = on ? 1 : 0;
}

void DiTESetInsertAtEnd(DiTE f, Boolean on)
{
    if (!f) {
        TxPutErrorMessage("Di TESetInsertAtEnd:pDiTE==NULL");
        return;
    }
    // Typed and pasted text then goes to the end, and Cut and Clear are refused.
    f->insertAtEnd = on ? 1 : 0;
}

Boolean DiTEGetMultiStyled(DiTE f)
{
    return f && f->multiStyled;
}

DiTE DiTEGetActive()
{
    return g_actif;
}

void DiTEGetRect(DiTE f, Rect *frame)
{
    // On success the caller gets the full frame, bars and margins included, not the smaller text
    // rectangle. On an error the caller's rectangle is not written.
    if (!f || !frame) {
        TxPutErrorMessage("Di TEGetRect:pDiTE==NULL");
        return;
    }
    *frame = f->frame;
}
