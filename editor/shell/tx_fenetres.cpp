/* The text windows and the console window "historic": a window filled by a
 * styled field with two scroll bars, registered with the shell, the Text
 * menus that act on the active field, files and dropped text inserted. */
#include "editor/model/console.h"

#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include "toolbox/ui/drag.h"

#include <mac/Files.h>
#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cstring>
#include <vector>

namespace {

constexpr OSType kTypeTexte = 0x54455854; /* 'TEXT' */
constexpr OSType kTypeFont = 0x464F4E54;  /* 'FONT' */
constexpr OSType kTypeHfs = 0x68667320;   /* 'hfs ' */
constexpr SInt16 kMenuFont = 128;
constexpr SInt16 kMenuTaille = 129;
constexpr SInt16 kMenuStyle = 130;
constexpr SInt16 kMenuTexte = 1009;
constexpr SInt16 kListeConsole = 4;
constexpr SInt16 kTitreConsole = 2;
constexpr UInt32 kGenreConsole = kSqClassDocument | kSqAttrZoomBox | kSqAttrGrowBox;
constexpr SInt16 kLargeurBarre = 15;
constexpr OSErr kDragNonAccepte = -1857;

// Item positions in the Style menu: TxCalculMenuStyle checks and disables items by these numbers
// and TxDoMenuStyle switches on them, so they must follow the order of the menu resource.
enum : SInt16 { kStyleStandard = 1, kStyleBold = 2, kStyleItalic = 3, kStyleExponent = 4, kStyleIndice = 5 };

MenuHandle g_menuFont = nullptr;
MenuHandle g_menuTaille = nullptr;
MenuHandle g_menuStyle = nullptr;
// A top of 0 means "not set yet": TxInit computes the rectangle only in that case, so bounds given
// earlier through TxSetDefaultBoundsRect are kept as long as their top is not 0.
Rect g_boundsDefaut = {0, 0, 0, 0};
// Last item reference given to a drag. TxFillDrag raises it before use, so the first drag item
// gets 1.
UInt32 g_referenceDrag = 0;

TextStruct courante()
{
    return TxGetCurrent();
}

/* The window's port rectangle with the field's margins. */
Rect rectEdition(WindowPtr w)
{
    Rect r;
    SqGetWindowPortRect(&r, w);
    // The field starts 2 pixels down and 4 across, and runs one pixel past the port at the bottom
    // and right: a port of (0, 0, 200, 300) as top, left, bottom, right gives (2, 4, 201, 301).
    r.top = static_cast<SInt16>(r.top + 2);
    r.left = static_cast<SInt16>(r.left + 4);
    r.bottom = static_cast<SInt16>(r.bottom + 1);
    r.right = static_cast<SInt16>(r.right + 1);
    return r;
}

/* The text window of the port being drawn: an update reaches the window
 * whose port the shell has set, which need not be the current one. */
TextStruct duPort()
{
    GrafPtr port;
    GetPort(&port);
    TextStruct ts = TxTrouve(reinterpret_cast<WindowPtr>(port));
    return ts ? ts : courante();
}

// Common gate for file contents and dropped text. A refused text leaves the field as it was and
// answers paramErr; a negative length is scanned as 0 bytes, since the cast to size_t would
// otherwise make it huge.
OSErr insererSousLaRegle(TEHandle te, const char *texte, SInt32 longueur)
{
    /* Data holding NUL bytes is no text: inserting it would only show
     * garbage and lose nothing the user wanted. */
    if (texte && std::memchr(texte, 0, static_cast<std::size_t>(longueur > 0 ? longueur : 0))) {
        TxPutErrorMessage("Tx InsertFile:not a text");
        return paramErr;
    }
    return TxInsertTE(te, texte, longueur);
}

// Receive handler that TxNewWindow installs for its window. The target is found from the window
// the drag is over, not from the current text window, and a drag that fails the acceptance test is
// refused before anything is read from it.
OSErr recevoir(WindowPtr w, void *, DragReference drag)
{
    TextStruct ts = TxTrouve(w);
    if (!ts || !TxDragItemsAreAcceptable(drag))
        return kDragNonAccepte;
    GrafPtr port;
    GetPort(&port);
    // The insertion is done with the target window as the port, because the drop may land in a
    // window other than the one being drawn in. The earlier port comes back whether or not the
    // insertion worked.
    SetPort(w);
    const OSErr err = TxDragReceive(drag, DiTEGetTE((*ts)->champ));
    if (err == noErr)
        DiTEAdjustTEScrollBars((*ts)->champ, false);
    SetPort(port);
    return err;
}

// Answers the active field's TextEdit record. The message is put out only when there is no active
// field; a field without a record answers null silently.
TEHandle teActif(const char *message)
{
    DiTE champ = DiTEGetActive();
    if (!champ) {
        TxPutErrorMessage(message);
        return nullptr;
    }
    return DiTEGetTE(champ);
}

// The third argument makes TextEdit redraw at once. A new font, size or face can change the height
// of the lines, so the scroll bars are brought up to date afterwards.
void appliquerStyle(DiTE champ, SInt16 mode, const TextStyle &style)
{
    TESetStyle(mode, &style, true, DiTEGetTE(champ));
    DiTEAdjustTEScrollBars(champ, false);
}

/* Enables a check menu for a field of the kind it needs; answers the
 * field's TextEdit record, null (menu disabled) otherwise. */
TEHandle activerMenu(MenuHandle menu, bool styleRequis, const char *message)
{
    DiTE champ = DiTEGetActive();
    TEHandle te = champ ? DiTEGetTE(champ) : nullptr;
    if (champ && !te)
        TxPutErrorMessage(message);
    // Item 0 stands for the whole menu. The Size and Style menus ask for a multi-styled field, the
    // Font menu takes a field of either kind.
    if (!te || (styleRequis && !DiTEGetMultiStyled(champ))) {
        DisableItem(menu, 0);
        return nullptr;
    }
    EnableItem(menu, 0);
    return te;
}

void ajusterMenuTexte(MenuHandle menu, EventRecord *)
{
    if (DiTEGetActive())
        EnableItem(menu, 0);
    else
        DisableItem(menu, 0);
}

} // namespace

/* ---- Start-up ---------------------------------------------------------------- */

void TxInit()
{
    // Each menu is loaded only while its handle is null, so a further call does not load it twice.
    // One that fails to load stays null, and TxAddMenuText skips it.
    if (!g_menuFont) {
        static const unsigned char kVide[] = {0};
        g_menuFont = NewMenu(kMenuFont, kVide);
        if (g_menuFont)
            AppendResMenu(g_menuFont, kTypeFont);
    }
    if (!g_menuTaille)
        g_menuTaille = GetMenu(kMenuTaille);
    if (!g_menuStyle)
        g_menuStyle = GetMenu(kMenuStyle);
    if (g_boundsDefaut.top == 0) {
        Rect r;
        SqEnvGetGrowRect(&r);
        g_boundsDefaut.top = 140;
        // The left edge moves right with the height of the grow rectangle. With a bottom of 768:
        // 718 * 152 / 246 is 443 in whole numbers, so left is 60 + 443 = 503. The multiplication
        // comes before the division to keep the precision, and needs more than 16 bits.
        g_boundsDefaut.left = static_cast<SInt16>(60 + (static_cast<SInt32>(r.bottom) - 50) * 152 / 246);
        g_boundsDefaut.right = static_cast<SInt16>(r.right - 15);
        g_boundsDefaut.bottom = static_cast<SInt16>(r.bottom - 5);
        SqResizeWithinBoundsRect(&g_boundsDefaut);
    }
    Str255 titre;
    GetIndString(titre, kListeConsole, kTitreConsole);
    WindowPtr w = nullptr;
    // Created hidden and in front of the other windows (-1). It is shown only at the end, once its
    // field exists and it has been recorded as the console.
    const OSErr err = NewWindowReference(&w, &g_boundsDefaut, titre, false, kGenreConsole,
                                         reinterpret_cast<WindowPtr>(-1), 0, TxActivate);
    if (err != noErr || !w) {
        TxPutErrorMessage("Tx Init:New WindowReference error");
        return;
    }
    TextStruct ts = TxNewWindow(w, nullptr, nullptr);
    if (!ts)
        return;
    TxSetConsole(ts);
    SqShowWindow(w);
}

// Turns an existing window into a text window: record first, then registration with the shell,
// then the field, and last the drop handler. The result is null on failure. The port is the same
// on return as on entry.
TextStruct TxNewWindow(WindowPtr w, void (*fermer)(EventModifiers), void (*liberer)())
{
    if (!w) {
        TxPutErrorMessage("Tx NewWindow:pWindow==NULL");
        return nullptr;
    }
    TextStruct ts = TxNewTextStruct(w, nullptr);
    if (!ts)
        return nullptr;
    SqAddWindow(w, TxMouse, TxKey, TxUpdate, fermer, liberer, TxIdle, false);
    SqSetFUpdate(w, false);
    GrafPtr port;
    GetPort(&port);
    // The field is created with its own window as the port; the caller's port is put back before
    // the result is tested, so the failure path restores it too.
    SetPort(w);
    DiTEParam param;
    DiTEInitParam(&param);
    param.multiStyled = 1;
    param.nbScrollBars = 2;
    const Rect r = rectEdition(w);
    DiTE champ = DiTENew(w, &r, &param);
    SetPort(port);
    if (!champ) {
        TxPutErrorMessage("If NewInfo:Di TENew Attribute==NULL");
        // Undoes the steps in reverse order: registration first, then the record. The window
        // itself is not disposed of here.
        SqRmveWind(w);
        TxDisposeTextStruct(ts);
        return nullptr;
    }
    (*ts)->champ = champ;
    /* The emulation's Drag Manager serves its calls on every X server (its
     * Gestalt answer names the servers with native drag and drop), and files
     * dropped from the desktop reach the window's receive handler. */
    InstallReceiveHandler(recevoir, w, nullptr);
    return ts;
}

void TxDisposeWindow(TextStruct ts)
{
    if (!ts) {
        TxPutErrorMessage("Tx DisposeWindow:hTextStruct==NULL");
        return;
    }
    // Window and field are copied out of the record first, because both are still needed after
    // TxDisposeTextStruct has freed it.
    WindowPtr w = (*ts)->fenetre;
    DiTE champ = (*ts)->champ;
    // The drop handler goes while the window still exists, and the window itself goes last, after
    // its registration, record and field.
    RemoveReceiveHandler(recevoir, w);
    if (GetWHandler(w))
        SqRmveWind(w);
    TxDisposeTextStruct(ts);
    if (champ)
        DiTEDispose(&champ);
    DisposeWindowReference(w);
}

void TxAddMenuText()
{
    if (g_menuFont)
        SqAddMenuH(g_menuFont, TxCalculMenuFont, TxDoMenuFont, SqDoMenuClobber);
    if (g_menuTaille)
        SqAddMenuH(g_menuTaille, TxCalculMenuSize, TxDoMenuSize, SqDoMenuClobber);
    if (g_menuStyle)
        SqAddMenuH(g_menuStyle, TxCalculMenuStyle, TxDoMenuStyle, SqDoMenuClobber);
    if (MenuHandle texte = GetMenu(kMenuTexte))
        SqAddMenuH(texte, ajusterMenuTexte, nullptr, SqDoMenuClobber);
}

/* ---- Settings of the current window ------------------------------------------ */

void TxSetKey(TxKeyProc proc, UInt8 filtre, UInt8 drapeau)
{
    TextStruct ts = courante();
    if (!ts)
        return;
    (*ts)->procTouche = proc;
    (*ts)->filtre = filtre;
    (*ts)->drapeauTouche = drapeau;
    // The filter is kept in the window's record, where TxGetKey reads it back, and also handed to
    // the shell at once.
    SqSetFiltre(filtre);
}

// Any of the three pointers may be null when the caller does not want that value. Without a
// current text window the answers are null, 0 and 0.
void TxGetKey(TxKeyProc *proc, UInt8 *filtre, UInt8 *drapeau)
{
    TextStruct ts = courante();
    if (proc)
        *proc = ts ? (*ts)->procTouche : nullptr;
    if (filtre)
        *filtre = ts ? (*ts)->filtre : 0;
    if (drapeau)
        *drapeau = ts ? (*ts)->drapeauTouche : 0;
}

// Answers 1 when the command was handled. SqDlDoMenuEdit gets the first chance; the active field
// is tried only when the front window is a text window, so an Edit command meant for another kind
// of window does not change a text.
SInt16 TxDoMenuEdit(SInt16 item)
{
    if (SqDlDoMenuEdit(item))
        return 1;
    WindowPtr front = FrontWindow();
    if (front && TxIsIt(front))
        return DiTEDiDoMenuEdit(item) ? 1 : 0;
    return 0;
}

void TxSetDefaultBoundsRect(const Rect *r)
{
    if (!r)
        return;
    g_boundsDefaut = *r;
    SqResizeWithinBoundsRect(&g_boundsDefaut);
}

// Answers where the console window is now, not the stored g_boundsDefaut. Without a console it
// beeps and leaves *r unchanged, so the caller should give it a value beforehand.
void TxGetDefaultBoundsRect(Rect *r)
{
    TextStruct console = TxGetConsole();
    if (!console || !(*console)->fenetre) {
        SqSysBeep(2);
        return;
    }
    if (r)
        SqGetWindowBoundsRect(r, (*console)->fenetre);
}

Boolean TxPtInText(Point pt)
{
    TextStruct ts = courante();
    if (!ts)
        return false;
    Rect r;
    SqGetWindowPortRect(&r, (*ts)->fenetre);
    // Takes off the vertical scroll bar. With a port 300 wide the right edge becomes 285, and a
    // point at 285 is already outside, since PtInRect leaves out the right and bottom edges.
    r.right = static_cast<SInt16>(r.right - kLargeurBarre);
    return PtInRect(pt, &r);
}

/* ---- Files and drops ------------------------------------------------------------ */

OSErr TxInsertFile(TEHandle te, const FSSpec *fichier)
{
    if (!te || !fichier)
        return paramErr;
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(fichier, fsRdPerm, &ref);
    if (err != noErr)
        return err;
    SInt32 longueur = 0;
    err = GetEOF(ref, &longueur);
    Handle tampon = nullptr;
    if (err == noErr) {
        // Checked before a buffer is allocated or a byte read. The present length counts in full,
        // a selection included.
        if ((*te)->teLength + longueur > kTxCapacite) {
            err = memFullErr;
        } else {
            OSErr tempErr = noErr;
            // Temporary memory is tried first, and the application's own heap only if that gives
            // nothing.
            tampon = TempNewHandle(longueur, &tempErr);
            if (!tampon)
                tampon = NewHandle(longueur);
            if (!tampon)
                err = MemError() != noErr ? static_cast<OSErr>(MemError()) : static_cast<OSErr>(memFullErr);
        }
    }
    if (err == noErr) {
        // The handle is locked because FSRead and the insertion both work through its bare
        // pointer, which would be wrong if the block moved.
        HLock(tampon);
        err = FSRead(ref, &longueur, *tampon);
        // Reaching the end of the file is no failure here: FSRead has set longueur to the number
        // of bytes really read, and that number is what gets inserted.
        if (err == eofErr)
            err = noErr;
        if (err == noErr)
            err = insererSousLaRegle(te, *tampon, longueur);
    }
    // Reached on success and on each failure after the opening, so the file is closed and the
    // buffer freed either way.
    FSClose(ref);
    if (tampon)
        DisposeHandle(tampon);
    return err;
}

SInt16 TxDragItemsAreAcceptable(DragReference drag)
{
    UInt16 n = 0;
    // Exactly one item is taken; a drag of several files is refused as a whole. TxDragReceive
    // relies on this and reads item 1 alone.
    if (CountDragItems(drag, &n) != noErr || n != 1)
        return 0;
    ItemReference item = 0;
    if (GetDragItemReferenceNumber(drag, 1, &item) != noErr)
        return 0;
    FlavorFlags drapeaux = 0;
    // Asking for the flags is enough to learn whether the flavor is there, without fetching its
    // data.
    if (GetFlavorFlags(drag, item, kTypeTexte, &drapeaux) == noErr)
        return 1;
    HFSFlavor hfs{};
    Size taille = sizeof hfs;
    // A file from the desktop carries no text flavor, so its description is read and its type must
    // be 'TEXT'.
    if (GetFlavorData(drag, item, kTypeHfs, &hfs, &taille, 0) == noErr && hfs.fileType == kTypeTexte)
        return 1;
    return 0;
}

// Inserts the drag's text if it has any, otherwise the contents of the dropped file, the same
// order of preference as in TxDragItemsAreAcceptable. A failure in either case is also signalled
// by a beep.
OSErr TxDragReceive(DragReference drag, TEHandle te)
{
    ItemReference item = 0;
    OSErr err = GetDragItemReferenceNumber(drag, 1, &item);
    if (err == noErr) {
        Size taille = 0;
        if (GetFlavorDataSize(drag, item, kTypeTexte, &taille) == noErr) {
            // One byte more than the data, so that the buffer has a valid address even when the
            // flavor is empty.
            std::vector<char> texte(static_cast<std::size_t>(taille > 0 ? taille : 0) + 1);
            err = GetFlavorData(drag, item, kTypeTexte, texte.data(), &taille, 0);
            if (err == noErr)
                err = insererSousLaRegle(te, texte.data(), static_cast<SInt32>(taille));
        } else {
            HFSFlavor hfs{};
            Size n = sizeof hfs;
            err = GetFlavorData(drag, item, kTypeHfs, &hfs, &n, 0);
            // The type is tested again here, so a file of another type is refused even if the
            // caller did not ask TxDragItemsAreAcceptable first.
            if (err == noErr && hfs.fileType != kTypeTexte)
                err = paramErr;
            if (err == noErr)
                err = TxInsertFile(te, &hfs.fileSpec);
        }
    }
    if (err != noErr)
        SqSysBeep(2);
    return err;
}

// Puts the selected text into the drag as one item, with the selection's outline as its bounds.
// The port must be that of the field's window, since LocalToGlobal converts from the current port.
OSErr TxFillDrag(DragReference drag, TEHandle te)
{
    if (!te)
        return paramErr;
    ++g_referenceDrag;
    const SInt16 debut = (*te)->selStart;
    const SInt16 fin = (*te)->selEnd;
    HLock((*te)->hText);
    // The selection is a pair of offsets into the text: from 3 to 8, five bytes are given starting
    // at offset 3. The text handle is locked for the call because a bare pointer into it is
    // passed.
    OSErr err = AddDragItemFlavor(drag, g_referenceDrag, kTypeTexte, *(*te)->hText + debut, fin - debut, 0);
    HUnlock((*te)->hText);
    if (err != noErr)
        return err;
    RgnHandle rgn = NewRgn();
    // If the highlight region cannot be had, the bounds are left unset and the drag still goes
    // ahead with its text: err is noErr at this point.
    if (TEGetHiliteRgn(rgn, te) == noErr) {
        Rect r = (*rgn)->rgnBBox;
        Point hautGauche{r.top, r.left};
        Point basDroite{r.bottom, r.right};
        LocalToGlobal(&hautGauche);
        LocalToGlobal(&basDroite);
        const Rect global{hautGauche.v, hautGauche.h, basDroite.v, basDroite.h};
        err = SetDragItemBounds(drag, g_referenceDrag, &global);
    }
    DisposeRgn(rgn);
    return err;
}

// The region is new and belongs to the caller, who disposes of it. It covers the field's view
// rectangle, in the window's local coordinates.
RgnHandle TxDragGetReceiveRegion(TEHandle te)
{
    if (!te)
        return nullptr;
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &(*te)->viewRect);
    return rgn;
}

RgnHandle TxDragGetSendRegion(DragReference, TEHandle te)
{
    if (!te) {
        TxPutErrorMessage("Tx DragGetSendRegion:hTE==NULL");
        return nullptr;
    }
    // An empty selection has nothing to drag: null without a message, unlike the two error cases.
    // A region that is returned is the caller's to dispose of.
    if ((*te)->selStart == (*te)->selEnd)
        return nullptr;
    RgnHandle rgn = NewRgn();
    if (TEGetHiliteRgn(rgn, te) != noErr) {
        TxPutErrorMessage("Tx DragGetSendRegion:TEGetHiliteRgn error");
        DisposeRgn(rgn);
        return nullptr;
    }
    return rgn;
}

/* ---- Window procedures ------------------------------------------------------------ */

void TxUpdate(UInt8 redimensionne)
{
    TextStruct ts = duPort();
    if (!ts) {
        TxPutErrorMessage("Tx Update:g_curTextStruct==NULL");
        return;
    }
    WindowPtr w = (*ts)->fenetre;
    DiTE champ = (*ts)->champ;
    if (!champ) {
        TxPutErrorMessage("Tx ReDrawControls:hTextStruct==NULL");
        return;
    }
    Rect port;
    SqGetWindowPortRect(&port, w);
    ClipRect(&port);
    // After a change of size the old drawing is erased and the field fitted to the new port before
    // it is drawn; a plain update skips both.
    if (redimensionne) {
        EraseRect(&port);
        const Rect r = rectEdition(w);
        DiTEResize(champ, &r);
    }
    DiTEUpdate(champ);
    DiTEAdjustTEScrollBars(champ, false);
    DiTEDrawBorder(champ, DiTEGetActive() == champ);
    DrawControls(w);
    // The grow icon comes after the controls, and the window's own hook last, so that what the
    // hook draws lies on top.
    CnDrawGrowBox();
    if (TxUpdateProc crochet = (*ts)->crochetMiseAJour)
        crochet(redimensionne);
}

void TxMouse(Point *pt, UInt32 quand, EventModifiers modifiers)
{
    TextStruct ts = courante();
    if (!ts || !pt) {
        TxPutErrorMessage("Tx Mouse:g_curTextStruct==NULL");
        return;
    }
    const Rect r = rectEdition((*ts)->fenetre);
    // The margins above and to the left of the text are outside this rectangle: a click at (1, 1)
    // in a port starting at (0, 0) is reported and goes no further.
    if (!PtInRect(*pt, &r)) {
        TxPutErrorMessage("Tx Mouse: click outside");
        return;
    }
    DiTEClick((*ts)->champ, *pt, quand, modifiers);
}

void TxKey(SInt16 caractere, EventModifiers modifiers, std::uintptr_t message, UInt32 quand)
{
    TextStruct ts = courante();
    if (!ts)
        return;
    EventRecord evenement{};
    evenement.what = keyDown;
    evenement.message = message;
    evenement.when = quand;
    evenement.modifiers = modifiers;
    // The key code is in bits 8 to 15 of the event message: 0x240D gives the code 0x24, the
    // character being 0x0D.
    const SInt16 code = static_cast<SInt16>((message >> 8) & 0xFF);
    if (TxKeyHookProc crochet = (*ts)->crochetTouche)
        if ((crochet(caractere, code, &evenement) & 0xFF) == 0)
            return;
    DiTEKeyDown((*ts)->champ, caractere, modifiers);
    /* The hook may have closed the window: read the record again. */
    ts = courante();
    if (ts)
        if (TxKeyProc proc = (*ts)->procTouche)
            proc(caractere, code, &evenement);
}

void TxIdle()
{
    TextStruct ts = courante();
    // Only the front window's field gets idle time, even if another text window is still the
    // current one.
    if (ts && (*ts)->fenetre == FrontWindow())
        DiTEIdle((*ts)->champ);
}

void TxActivate(WindowPtr w, Boolean actif)
{
    TextStruct ts = TxTrouve(w);
    if (!ts) {
        TxPutErrorMessage("Tx Activate:g_curTextStruct==NULL");
        return;
    }
    // The window becomes the current one when it is deactivated as well, so the field calls and
    // the hook below work on the window the event names.
    TxSetCurrent(ts);
    GrafPtr avant;
    GetPort(&avant);
    SetPort(w);
    Rect port;
    SqGetWindowPortRect(&port, w);
    ClipRect(&port);
    if ((*ts)->champ) {
        DiTEActivate((*ts)->champ, actif);
        DiTEDrawBorder((*ts)->champ, actif);
    }
    if (TxActivateProc crochet = (*ts)->crochetActivation)
        crochet(actif, 0);
    // An activated window keeps the port; a deactivated one gives it back to whichever had it
    // before.
    if (!actif)
        SetPort(avant);
}

/* ---- Text menus ------------------------------------------------------------------- */

void TxCalculMenuFont(MenuHandle menu, EventRecord *)
{
    TEHandle te = activerMenu(menu, false, "Tx CalculMenuFont:hTE==NULL");
    if (!te)
        return;
    SInt16 mode = doFont;
    TextStyle style{};
    // False when the selection mixes several fonts; then no item is checked.
    const bool continu = TEContinuousStyle(&mode, &style, te);
    const SInt16 n = CountMItems(menu);
    for (SInt16 i = 1; i <= n; ++i) {
        Str255 nom;
        GetMenuItemText(menu, i, nom);
        SInt16 numero = 0;
        GetFNum(nom, &numero);
        CheckItem(menu, i, continu && numero == style.tsFont);
    }
}

void TxCalculMenuSize(MenuHandle menu, EventRecord *)
{
    TEHandle te = activerMenu(menu, true, "Tx CalculMenuSize:hTE==NULL");
    if (!te)
        return;
    SInt16 mode = doSize;
    TextStyle style{};
    // A mixed selection gives 0, which matches no item bearing a real size such as 12.
    const SInt16 taille = TEContinuousStyle(&mode, &style, te) ? style.tsSize : 0;
    const SInt16 n = CountMItems(menu);
    for (SInt16 i = 1; i <= n; ++i) {
        Str255 texte;
        GetMenuItemText(menu, i, texte);
        SInt32 valeur = 0;
        StringToNum(texte, &valeur);
        CheckItem(menu, i, valeur == taille);
    }
}

void TxCalculMenuStyle(MenuHandle menu, EventRecord *)
{
    TEHandle te = activerMenu(menu, true, "Tx CalculMenuStyle:hTE==NULL");
    if (!te)
        return;
    // These two items have no action in TxDoMenuStyle, which answers them with a message.
    DisableItem(menu, kStyleExponent);
    DisableItem(menu, kStyleIndice);
    SInt16 mode = doFace;
    TextStyle style{};
    const bool continu = TEContinuousStyle(&mode, &style, te);
    const UInt8 face = style.tsFace;
    // The face is a set of bits, 1 for bold and 2 for italic: a bold italic text has 3, which
    // checks both items and leaves Standard unchecked.
    CheckItem(menu, kStyleStandard, continu && face == 0);
    CheckItem(menu, kStyleBold, continu && (face & 1));
    CheckItem(menu, kStyleItalic, continu && (face & 2));
}

void TxDoMenuFont(SInt16 item, EventRecord *)
{
    if (!teActif("Tx DoMenuFont:DiTEGetActive()==NULL") || !g_menuFont)
        return;
    Str255 nom;
    GetMenuItemText(g_menuFont, item, nom);
    TextStyle style{};
    // The menu holds only names, so the chosen one is turned back into a font number, as
    // TxCalculMenuFont does for the check marks.
    GetFNum(nom, &style.tsFont);
    appliquerStyle(DiTEGetActive(), doFont, style);
}

void TxDoMenuSize(SInt16 item, EventRecord *)
{
    if (!teActif("Tx DoMenuSize:DiTEGetActive()==NULL") || !g_menuTaille)
        return;
    Str255 texte;
    GetMenuItemText(g_menuTaille, item, texte);
    SInt32 valeur = 0;
    StringToNum(texte, &valeur);
    TextStyle style{};
    style.tsSize = static_cast<SInt16>(valeur);
    appliquerStyle(DiTEGetActive(), doSize, style);
}

void TxDoMenuStyle(SInt16 item, EventRecord *)
{
    if (!teActif("Tx DoMenuStyle:DiTEGetActive()==NULL"))
        return;
    TextStyle style{};
    switch (item) {
    case kStyleStandard:
        style.tsFace = 0;
        appliquerStyle(DiTEGetActive(), doFace, style);
        break;
    case kStyleBold:
        style.tsFace = 1;
        // With doToggle, choosing Bold on a selection that is bold throughout removes it,
        // otherwise adds it. Standard goes without the flag, since it has to clear the face
        // whatever it was.
        appliquerStyle(DiTEGetActive(), doFace | doToggle, style);
        break;
    case kStyleItalic:
        style.tsFace = 2;
        appliquerStyle(DiTEGetActive(), doFace | doToggle, style);
        break;
    default:
        TxPutErrorMessage("Do MenuStyle:Not yet implemented ");
        break;
    }
}

/* ---- The grow box ------------------------------------------------------------------ */

void CnDrawGrowBox()
{
    GrafPtr port;
    GetPort(&port);
    if (port)
        DrawGrowIcon(reinterpret_cast<WindowPtr>(port));
}
