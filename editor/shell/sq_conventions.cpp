/* The conventions of the editor's dialogs: nesting, the standard filter,
 * the button flash, the item helpers, pop-ups in dialogs and the lists of
 * numbers kept as 'NBR#' resources. */
#include "editor/shell/sq_conventions.h"

#include "editor/shell/cursor.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/winref.h"

#include "editor/model/console.h"
#include "toolbox/core/bigendian.h"

#include <mac/Controls.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Scrap.h>
#include <mac/TextEdit.h>

#include <cinttypes>
#include <cstring>
#include <cstdio>

// Brackets modal dialogs so that only the outermost one deactivates the windows behind it and
// calls the menu hook, and supplies the event filter, item accessors and pop-up drawing used while
// a dialog is up. SqBeginDialog and SqEndDialog share g_countBeginDialog and must be paired, while
// g_DialogIsOn remembers whether MnAdjustMenuForDialog really disabled the menu. The item helpers
// go through GetDialogItem on each call and keep nothing between calls. The pop-up code draws in
// the current port, so the dialog has to be that port beforehand. GetIndShort and SqRemplaceNom
// stand apart: they only read a resource and build a string.
SInt16 g_countBeginDialog = 0;
UInt8 g_DialogIsOn = 0;

namespace {

constexpr SInt16 kMenuPomme = 1001;
constexpr UInt32 kFlash = 8;          /* ticks a pressed button stays hilited */
constexpr SInt16 kMargePopUp = 30;
constexpr SInt16 kFlechePopUp = -3990;
constexpr ResType kNbr = 0x4E425223; /* 'NBR#' */
constexpr ResType kSicn = 0x5349434E; /* 'SICN' */
constexpr SInt16 kFenetreDialogue = 2;

// Null until SqSetAdjustMenuForDialog is called; dialogs still nest and deactivate windows without
// it.
SqDialogMenuHook g_crochet = nullptr;

bool est_controle(SInt16 type)
{
    return (type & ctrlItem) != 0;
}

// Returns the item's handle whatever its type, and the cast is only a convenience: the text
// helpers cast it back to a plain Handle. Callers that treat it as a control must pass the number
// of a control item.
ControlHandle controle(DialogPtr d, SInt16 i)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(d, i, &type, &h, &r);
    return reinterpret_cast<ControlHandle>(h);
}

} // namespace

void SqSetAdjustMenuForDialog(SqDialogMenuHook hook)
{
    g_crochet = hook;
}

void SqBeginDialog(SInt16 kind)
{
    // Only the step from 0 to 1 acts. A dialog opened over another just raises the count, and its
    // kind is ignored.
    if (++g_countBeginDialog != 1)
        return;
    DeactivateFloatersAndFirstDocumentWindow();
    if (g_crochet && (kind == 2 || kind == 4))
        (void)g_crochet(true);
}

void SqEndDialog()
{
    --g_countBeginDialog;
    if (g_countBeginDialog < 0)
        AfficheNb("SqEndDialog g_countBeginDialog = ", g_countBeginDialog);
    if (g_countBeginDialog != 0)
        return;
    ActivateFloatersAndFirstDocumentWindow();
    // The kind is not known here, so the hook gets false even after a dialog for which it never
    // got true. MnAdjustMenuForDialog copes by returning early when g_DialogIsOn is 0.
    if (g_crochet)
        (void)g_crochet(false);
}

Boolean MnAdjustMenuForDialog(Boolean on)
{
    MenuHandle pomme = GetMenuHandle(kMenuPomme);
    if (on) {
        if (!pomme) {
            TxPutErrorMessage("MnAdjustMenuForDialog:activeModal menu ABOUT_ID == NULL");
            return on;
        }
        // Item 0 stands for the whole menu, title included.
        DisableItem(pomme, 0);
        g_DialogIsOn = 1;
    } else {
        if (!g_DialogIsOn)
            return on;
        // Cleared before the menu is checked, so a missing menu cannot leave the flag set after
        // the dialog has gone.
        g_DialogIsOn = 0;
        if (!pomme) {
            TxPutErrorMessage("MnAdjustMenuForDialog:g_DialogIsOn menu appleID == NULL");
            return on;
        }
        EnableItem(pomme, 0);
    }
    SqRecalculMenu();
    return on;
}

// The button is hilited, held for kFlash ticks (8 ticks of about 1/60 s, some 0.13 s), then
// released. SystemTask runs during the wait so that other tasks still get time. The flash is only
// visual: reporting the hit is left to the caller.
Boolean SqTempHiliteItem(DialogPtr dialog, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(dialog, item, &type, &h, &r);
    if (type & itemDisable)
        return false;
    // The comparison is exact, so check boxes, radio buttons and resource controls are refused
    // although they carry ctrlItem too.
    if (type == ctrlItem + btnCtrl && h) {
        ControlHandle c = reinterpret_cast<ControlHandle>(h);
        HiliteControl(c, 1);
        const UInt32 debut = TickCount();
        while (TickCount() < debut + kFlash)
            SystemTask();
        HiliteControl(c, 0);
        return true;
    }
    AfficheNb("#SdStandardFilter:itemType!=ctrlItem+btnCtrl = ", type);
    return false;
}

namespace {

/* An update of a window of the editor other than the dialog: drawn now,
 * as the main loop would, since the modal loop drops what is not its
 * dialog's. Dialogs draw themselves. A window the shell keeps no record
 * of has its update taken all the same: left pending, it would come back
 * at every turn ahead of the windows behind it, which would never be
 * drawn. */
void mettre_a_jour_autre(DialogPtr dialog, const EventRecord *event)
{
    if (event->what != updateEvt)
        return;
    WindowPtr w = reinterpret_cast<WindowPtr>(event->message);
    // The front dialog and other dialog windows are left alone here; taking their update would
    // empty the region their own drawing relies on.
    if (!w || w == dialog || reinterpret_cast<WindowPeek>(w)->windowKind == dialogKind)
        return;
    if (wExt r = GetWHandler(w)) {
        SqDoUpdate(r);
        return;
    }
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(w);
    BeginUpdate(w);
    EndUpdate(w);
    SetPort(avant);
}

} // namespace

Boolean SqDefaultModalHook(DialogPtr dialog, EventRecord *event, SInt16 *)
{
    // A null event is tolerated here, whereas SdStandardFilter reads its event without a test.
    if (event)
        mettre_a_jour_autre(dialog, event);
    return false;
}

/* Only the command bit is looked at: Command-Shift-period is a cancel too. */
Boolean SdStandardFilter(DialogPtr dialog, EventRecord *event, SInt16 *itemHit)
{
    // Done before the key tests, since an update event leaves at the next line.
    mettre_a_jour_autre(dialog, event);
    if (event->what != keyDown && event->what != autoKey)
        return false;
    const char c = static_cast<char>(event->message & charCodeMask);
    if (c == 3 || c == 13) {
        *itemHit = 1;
        // A refused flash changes only the sound: the item is still reported, so the caller can
        // receive the number of a disabled button.
        if (!SqTempHiliteItem(dialog, 1))
            SqSysBeep(2);
        return true;
    }
    if (c == 5) {
        (void)BaTestKey(c);
        // The key has been dealt with, so the event is blanked; returning false with it intact
        // would let ModalDialog type it into the active text field.
        event->what = nullEvent;
        return false;
    }
    if (c == 27 || (c == '.' && (event->modifiers & cmdKey))) {
        *itemHit = 2;
        if (!SqTempHiliteItem(dialog, 2))
            SqSysBeep(2);
        return true;
    }
    return false;
}

Boolean SqIsDialogue(WindowPtr window)
{
    return WindowIsModal(window);
}

SInt16 SqGetDCtl(DialogPtr d, SInt16 i)
{
    return GetControlValue(controle(d, i));
}

void SqSetDCtl(DialogPtr d, SInt16 i, SInt16 value)
{
    SetControlValue(controle(d, i), value);
}

void SqGetDIText(DialogPtr d, SInt16 i, StringPtr text)
{
    GetDialogItemText(reinterpret_cast<Handle>(controle(d, i)), text);
}

void SqSetDIText(DialogPtr d, SInt16 i, ConstStr255Param text)
{
    SetDialogItemText(reinterpret_cast<Handle>(controle(d, i)), text);
}

void SqGetDControlTitle(DialogPtr d, SInt16 i, StringPtr title)
{
    GetControlTitle(controle(d, i), title);
}

void SqSetDControlTitle(DialogPtr d, SInt16 i, ConstStr255Param title)
{
    SetControlTitle(controle(d, i), title);
}

std::intptr_t SqGetDContrlRfCon(DialogPtr d, SInt16 i)
{
    return GetControlReference(controle(d, i));
}

void SqSetDContrlRfCon(DialogPtr d, SInt16 i, std::intptr_t value)
{
    SetControlReference(controle(d, i), value);
}

// For a user item the Dialog Manager keeps the drawing procedure in the item's handle slot.
// SetDialogItem rewrites type, handle and rectangle together, so the current type and rectangle
// are read first and put back unchanged.
void SqSetDProc(DialogPtr d, SInt16 i, SqUserItemProc proc)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(d, i, &type, &h, &r);
    SetDialogItem(d, i, type, reinterpret_cast<Handle>(proc), &r);
}

void SqDDisableItem(DialogPtr d, SInt16 i)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(d, i, &type, &h, &r);
    if (est_controle(type) && h)
        HiliteControl(reinterpret_cast<ControlHandle>(h), 254);
    // An edit field becomes static text so that it stays readable but cannot be typed in; other
    // types get the itemDisable bit, which stops clicks from being reported.
    type = type == editText ? SInt16{statText} : static_cast<SInt16>(type | itemDisable);
    SetDialogItem(d, i, type, h, &r);
}

void SqDEnableItem(DialogPtr d, SInt16 i)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(d, i, &type, &h, &r);
    if (est_controle(type) && h)
        HiliteControl(reinterpret_cast<ControlHandle>(h), 0);
    // The reverse of SqDDisableItem. A plain statText always turns into an edit field, so this
    // must not be called on a label meant to stay static.
    type = type == statText ? SInt16{editText} : static_cast<SInt16>(type & ~itemDisable);
    SetDialogItem(d, i, type, h, &r);
}

void SqEntoureItem(DialogPtr d, SInt16 i)
{
    if (!d) {
        TxPutErrorMessage("SqEntoureItem:incorrect dialog");
        return;
    }
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(d, i, &type, &h, &r);
    if (!h) {
        TxPutErrorMessage("SqEntoureItem:incorrect dialog or item");
        return;
    }
    InitCursor();
    PortSauve garde;
    SetPort(d);
    PenSize(3, 3);
    // The frame lies 4 pixels outside the item and the pen is 3 thick, which leaves a 1-pixel gap
    // between ring and button.
    InsetRect(&r, -4, -4);
    FrameRoundRect(&r, 16, 16);
    PenNormal();
}

Boolean SqDlDoMenuEdit(SInt16 item)
{
    WindowPtr devant = FrontWindow();
    if (!devant || reinterpret_cast<WindowPeek>(devant)->windowKind != kFenetreDialogue)
        return false;
    DialogPtr d = devant;
    switch (item) {
    case 3:
        // DialogCut fills only TextEdit's private scrap. The desk scrap is emptied and then
        // refilled from it, so that the text can be pasted outside the dialog.
        DialogCut(d);
        (void)ZeroScrap();
        (void)TEToScrap();
        return true;
    case 4:
        DialogCopy(d);
        (void)ZeroScrap();
        (void)TEToScrap();
        return true;
    // The desk scrap is brought into TextEdit's scrap first; otherwise DialogPaste would insert
    // whatever was last cut or copied within TextEdit.
    case 5:
        (void)TEFromScrap();
        DialogPaste(d);
        return false;
    case 6:
        DialogDelete(d);
        return false;
    default:
        return false;
    }
}

SInt16 SqPopUp(EventRecord *, MenuHandle menu, DialogPtr dialog, SInt16 popUpItem, SInt16 labelItem,
               SInt16 current)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect popUp;
    Rect label;
    GetDialogItem(dialog, popUpItem, &type, &h, &popUp);
    GetDialogItem(dialog, labelItem, &type, &h, &label);
    // Inverting is its own undo: the second InvertRect after the menu closes restores the label.
    InvertRect(&label);
    SetItemMark(menu, current, 18);
    // The box's corner is in the dialog's local coordinates while PopUpMenuSelect wants global
    // ones. Passing current as well makes the menu open with that item over the box.
    Point coin{popUp.top, popUp.left};
    LocalToGlobal(&coin);
    CalcMenuSize(menu);
    EraseRect(&popUp);
    const SInt32 choix = PopUpMenuSelect(menu, coin.v, coin.h, current);
    InvertRect(&label);
    // The box was erased before the menu opened; invalidating it leaves the redraw to the dialog's
    // next update.
    InvalRect(&popUp);
    SetItemMark(menu, current, 32);
    // The low word holds the item number, 0 when the mouse was released outside the menu, in which
    // case current is returned.
    const SInt16 item = static_cast<SInt16>(choix & 0xFFFF);
    return item != 0 && item != current ? item : current;
}

/* A text too wide loses characters from its end until it and the ellipsis
 * fit; a box too narrow for even the ellipsis shows it alone. */
void SqAjustePopUp(Str255 texte, SInt16 largeur)
{
    if (StringWidth(texte) <= largeur)
        return;
    // With 6 characters of 10 pixels, an ellipsis of 10 and a width of 50, the length falls to 4
    // (40 + 10 = 50) and the result has 5 characters. At least one character of a non-empty text
    // is always dropped, so adding the ellipsis cannot run past a Str255.
    while (texte[0] > 0 && TextWidth(texte, 1, texte[0]) + CharWidth(static_cast<SInt16>(g_ellipses)) > largeur)
        --texte[0];
    texte[++texte[0]] = g_ellipses;
}

void SqGetDrawPopUp(MenuHandle menu, SInt16 item, const Rect *r)
{
    Rect boite = *r;
    EraseRect(&boite);
    Rect cadre = boite;
    InsetRect(&cadre, -1, -1);
    Str255 texte;
    GetMenuItemText(menu, item, texte);
    // In a box 100 pixels wide the text gets 70, from 12 to 82, and the arrow icon starts at 84.
    SqAjustePopUp(texte, static_cast<SInt16>(boite.right - boite.left - kMargePopUp));
    FrameRect(&cadre);
    // These two lines draw the drop shadow just outside the frame's right and bottom edges.
    MoveTo(cadre.right, static_cast<SInt16>(cadre.top + 2));
    LineTo(cadre.right, cadre.bottom);
    LineTo(static_cast<SInt16>(cadre.left + 2), cadre.bottom);
    Rect clip = cadre;
    InsetRect(&clip, 1, 1);
    ClipRect(&clip);
    MoveTo(static_cast<SInt16>(cadre.left + 13), static_cast<SInt16>(cadre.bottom - 5));
    DrawString(texte);
    GrafPtr port = nullptr;
    GetPort(&port);
    // The clip is opened to the whole portRect, not put back to what the caller had set.
    ClipRect(&port->portRect);
    SqDrawSICN(nullptr, kFlechePopUp, static_cast<SInt16>(cadre.right - 17), cadre.top, srcOr);
}

// Draws the first icon of the list into the current port with its top left at (h, v); the BitMap
// argument is ignored. One icon is 16 rows of 2 bytes, hence the 32-byte minimum.
void SqDrawSICN(BitMap *, SInt16 id, SInt16 h, SInt16 v, SInt16 mode)
{
    Handle icone = GetResource(kSicn, id);
    if (!icone || GetHandleSize(icone) < 32)
        return;
    // source.baseAddr is a raw pointer into the block, which must not move while CopyBits runs.
    HLock(icone);
    BitMap source{};
    source.baseAddr = *icone;
    source.rowBytes = 2;
    source.bounds = Rect{0, 0, 16, 16};
    Rect dest{v, h, static_cast<SInt16>(v + 16), static_cast<SInt16>(h + 16)};
    GrafPtr port = nullptr;
    GetPort(&port);
    CopyBits(&source, &port->portBits, &source.bounds, &dest, mode, nullptr);
    HUnlock(icone);
}

void GetIndShort(SInt16 *out, SInt16 id, SInt16 index)
{
    *out = 0;
    Handle h = GetResource(kNbr, id);
    if (!h) {
        TxPutErrorMessage("GetIndShort:shortList==NULL");
        return;
    }
    const Size taille = GetHandleSize(h);
    if (!*h || taille < 2) {
        TxPutErrorMessage("GetIndShort:*shortList==NULL");
        return;
    }
    const auto *octets = reinterpret_cast<const UInt8 *>(*h);
    // The count fills the first two bytes, so value number index lies at byte 2 * index: the third
    // is at bytes 6 and 7 and needs a resource of at least 8 bytes.
    const SInt32 compte = lg::be16(octets);
    /* A count that runs past the resource is held to what it holds. */
    if (index < 1 || index > compte || 2 + 2 * static_cast<Size>(index) > taille)
        return;
    *out = static_cast<SInt16>(lg::be16(octets + 2 * index));
}

/* The text with "%s" replaced by the name, the name cut so that the whole
 * stays within a Str255. */
void SqRemplaceNom(Str255 sortie, ConstStr255Param modele, ConstStr255Param nom)
{
    // Finds the first "%s" only; later ones are copied as they are. For "Save %s?" avant is 5 and
    // apres is 1, so the name may take up to 249 bytes, and "Doc" gives a length of 9.
    std::size_t avant = 0;
    while (avant + 1 < modele[0] && !(modele[1 + avant] == '%' && modele[2 + avant] == 's'))
        ++avant;
    const bool trou = avant + 1 < modele[0];
    if (!trou)
        avant = modele[0];
    const std::size_t apres = trou ? modele[0] - avant - 2 : 0;
    const std::size_t n = nom[0] < 255 - avant - apres ? nom[0] : 255 - avant - apres;
    // The pieces are written while modele and nom are still being read, so sortie must not be the
    // same buffer as either.
    std::memcpy(sortie + 1, modele + 1, avant);
    std::memcpy(sortie + 1 + avant, nom + 1, n);
    if (trou)
        std::memcpy(sortie + 1 + avant + n, modele + 1 + avant + 2, apres);
    sortie[0] = static_cast<UInt8>(avant + n + apres);
}
