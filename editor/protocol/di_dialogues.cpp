/* The dialogs the platform describes itself. A description (CE) holds what
 * the window will show: an icon by kind, a prompt, a text field and/or a
 * list, zero to two buttons. Its window is made by the first AD and lives
 * until DG; the description lives until a new CE of its number replaces it
 * or the program ends. Only the platform removes its dialogs: the close box
 * and the Close command refuse. */
#include "editor/protocol/dialogues.h"

#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/questions.h"
#include "editor/shell/changesize.h"
#include "editor/shell/dite.h"
#include "editor/shell/infowin.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Icons.h>
#include <mac/Memory.h>
#include <mac/TextEdit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void diUrgentQuit();

// One description and, while it exists, its window. CcCE fills the texts and codes, CcDS appends
// to lignes, and construireFenetre builds window, te or liste from them; DiDispose sets those
// three back to null. A non-null window therefore means built, even if hidden, and montre means
// shown. The window procedures look their description up in g_di.dialogues, so it must stay in
// that list as long as its window lives.
struct DiDialogue {
    UInt16 numero;
    UInt16 genre;
    UInt16 troisieme;
    Str255 titre;
    Str255 texte;           /* kept with the description: the window's help */
    Str255 invite;
    // Bits of kChamp*, tested one by one with &.
    UInt16 champs;
    UInt16 fenetre;
    // The text offered in a one-line field. repondre overwrites it with what the user typed once
    // an OK answer has gone out.
    Str255 defaut;
    // Owned by the description: libererDescription frees each block, then the list.
    Liste *lignes;          /* Pascal strings in NewPtr blocks */
    DiList liste;
    DiTE te;
    WindowPtr window;
    // 1 from montrer until DiCloseDialog or DiDispose. It records that an SqBeginDialog still
    // waits for its SqEndDialog, so whoever clears it must also end the dialog, once.
    UInt8 montre;
};

namespace {

enum : UInt16 { kChampTexte = 1, kChampListe = 2, kChampInterruption = 4 };
enum : UInt16 { kFenetreGrande = 1, kFenetreUneLigne = 2, kFenetrePlusieurs = 4 };
// These values serve twice: as the reference number set on each button, by which bouton finds it,
// and as the answer number in the RD line.
enum : SInt16 { kReponseOK = 1, kReponseAnnuler = 2 };
constexpr SInt16 kIconeNote = 1;
constexpr SInt16 kIconeAttention = 2;
constexpr SInt16 kIconeQuestion = 304;
// CcRI's ceiling for the text of a kind 4 field. TextEdit keeps the length in a signed 16-bit
// integer, so the total has to stay below 32767.
constexpr SInt32 kTexteMax = 30000;
constexpr SInt32 kTexteOte = 5000;
constexpr std::size_t kLigneMax = 200;
constexpr RGBColor kNoir = {0, 0, 0};
constexpr RGBColor kGrisFonce = {0x4000, 0x4000, 0x4000};
constexpr RGBColor kAvertissement = {0, 26214, 26214};
constexpr RGBColor kErreur = {65535, 0, 0};

// State shared by the whole module. nbFenetres counts the windows that exist, hidden ones
// included, and sets the offset of the next one. devant is the active dialog, kept by MDiActivate;
// teActif tells diDoMenuEdit that a text field is active.
struct Module {
    Liste *dialogues = nullptr;
    SInt16 nbFenetres = 0;
    DiDialogue *devant = nullptr;
    bool teActif = false;
};
Module g_di;

// Gives a copy of the list, so a caller may free descriptions while it loops, as diUrgentQuit
// does. Before the list is created the result is empty.
std::vector<DiDialogue *> dialogues()
{
    return g_di.dialogues ? ListeCopieDe<DiDialogue *>(g_di.dialogues) : std::vector<DiDialogue *>{};
}

DiDialogue *duNumero(SInt32 numero)
{
    // The number is cut to 16 bits just as CcCE cuts it when storing, so both sides compare alike.
    for (DiDialogue *d : dialogues())
        if (d->numero == static_cast<UInt16>(numero))
            return d;
    return nullptr;
}

DiDialogue *deLaFenetre(WindowPtr w)
{
    // Without this test a null window would match the first description that has no window yet.
    if (!w)
        return nullptr;
    for (DiDialogue *d : dialogues())
        if (d->window == w)
            return d;
    return nullptr;
}

// Most window procedures receive no window, so they find their dialog through the current port,
// which must be the dialog's window when they are called.
DiDialogue *duPort()
{
    GrafPtr port;
    GetPort(&port);
    return deLaFenetre(reinterpret_cast<WindowPtr>(port));
}

void copier(Str255 destination, const char *texte, SInt32 longueur)
{
    // A Pascal string holds at most 255 characters: longer text is cut, and a null text or a
    // negative length gives an empty string.
    const SInt32 n = texte ? std::clamp<SInt32>(longueur, 0, 255) : 0;
    destination[0] = static_cast<UInt8>(n);
    if (n > 0)
        std::memcpy(destination + 1, texte, static_cast<std::size_t>(n));
}

void erreurNombre(const char *message, SInt32 n)
{
    char ligne[160];
    std::snprintf(ligne, sizeof ligne, "%s%d", message, static_cast<int>(n));
    TxPutErrorMessage(ligne);
}

Rect portRect(WindowPtr w)
{
    Rect r;
    SqGetWindowPortRect(&r, w);
    return r;
}

// Takes left, top, right, bottom, whereas Rect stores top, left, bottom, right. Each value is
// narrowed to 16 bits.
Rect rectLTRB(SInt32 l, SInt32 t, SInt32 r, SInt32 b)
{
    return Rect{static_cast<SInt16>(t), static_cast<SInt16>(l), static_cast<SInt16>(b), static_cast<SInt16>(r)};
}

// Walks the window's control list for the button carrying this reference. Null means the dialog
// has no such button, which is normal for kinds 1 and 4, so callers test the result.
ControlHandle bouton(WindowPtr w, SRefCon reference)
{
    for (ControlHandle c = w ? reinterpret_cast<WindowPeek>(w)->controlList : nullptr; c; c = (*c)->nextControl)
        if (GetControlReference(c) == reference)
            return c;
    return nullptr;
}

bool uneLigne(const DiDialogue *d)
{
    // An equality, not a bit test: a window code that combines this bit with another does not
    // count as one line.
    return d->fenetre == kFenetreUneLigne;
}

/* The mode of the shell's dialog conventions this dialog runs in. */
SInt16 modeDialogue(const DiDialogue *d)
{
    const bool grande = d->fenetre & kFenetreGrande;
    const bool champ = d->champs & kChampTexte;
    // A large window with a text field gives 1, only one of the two gives 2, neither gives 4. A
    // large window holding only a list thus runs in mode 2.
    if (grande && champ)
        return 1;
    if (grande || champ)
        return 2;
    return 4;
}

/* ---- The entry zone ------------------------------------------------------------ */

Rect zoneSaisie(DiDialogue *d)
{
    if (!d) {
        TxPutErrorMessage("Di GetRectZoneSaisie:pDialog==NULL");
        return Rect{0, 0, 0, 0};
    }
    if (!d->window) {
        TxPutErrorMessage("Di GetRectZoneSaisie:wExt==NULL");
        return Rect{0, 0, 0, 0};
    }
    const Rect p = portRect(d->window);
    if (uneLigne(d))
        return rectLTRB(76, 40, p.right - 18, 58);
    if (d->champs & kChampListe) {
        // At least 1, because the height below is divided by it.
        const SInt16 pas = std::max<SInt16>(1, DiGetLeading(DiGetListFontID(), DiGetListFontSize()));
        const SInt32 haut = std::max<SInt32>(0, p.bottom - 96 - 40);
        // The height is rounded down to whole rows so that no row is cut at the bottom. In a port
        // 186 high, haut is 186 - 96 - 40 = 50; with rows of 12 the list gets 48 and ends at 88.
        return rectLTRB(76, 40, p.right - 18, 40 + (haut / pas) * pas);
    }
    // Kind 4 has neither icon nor buttons, so its field fills almost the whole window below the
    // prompt.
    if (d->genre == 4)
        return rectLTRB(18, 21, p.right - 2, p.bottom - 2);
    return rectLTRB(76, 40, p.right - 18, p.bottom - 56);
}

/* ---- Drawing ------------------------------------------------------------------ */

void dessinerIcone(DiDialogue *d)
{
    SInt16 icone = kIconeNote;
    switch (d->genre) {
    case 1: icone = kIconeNote; break;
    case 2: icone = kIconeAttention; break;
    case 3: icone = kIconeQuestion; break;
    case 4: return;
    // An unknown kind is reported at each redraw and still gets the note icon set above.
    default: erreurNombre("# Di ReDraw:unknown Dialog type: ", d->genre); break;
    }
    const Rect r = rectLTRB(23, 18, 55, 50);
    if (Handle h = GetIcon(icone))
        PlotIcon(&r, h);
}

void redessiner(DiDialogue *d)
{
    dessinerIcone(d);
    TextFont(DiGetSmallFontID());
    TextSize(DiGetSmallFontSize());
    const Rect p = portRect(d->window);
    if (d->champs & kChampTexte) {
        if (d->genre == 4)
            MoveTo(18, 13);
        else
            MoveTo(78, 26);
        DrawString(d->invite);
        if (d->te) {
            DiTEUpdate(d->te);
            DiTEDrawBorder(d->te, g_di.devant == d);
        }
    }
    if (d->champs & kChampListe) {
        const Rect boite = rectLTRB(78, 18, p.right - 18, 98);
        TETextBox(d->invite + 1, d->invite[0], &boite, teFlushDefault);
        if (d->liste) {
            DiListReDraw(d->liste);
            DiListDrawBorder(d->liste, g_di.devant == d, true);
        }
    }
    // The prompt was drawn in the small font; the port returns to the system font at 12 points
    // before the controls are drawn.
    TextFont(0);
    TextSize(12);
    DrawControls(d->window);
    // A contrlHilite of 255 is the Control Manager's mark for a disabled button; the border is
    // drawn to match it.
    if (ControlHandle ok = bouton(d->window, kReponseOK))
        DiButtonDrawBorder(ok, g_di.devant == d, (*ok)->contrlHilite != 255);
    if (d->fenetre & kFenetreGrande)
        CnDrawGrowBox();
}

void boutonsDeLaListe(DiDialogue *d)
{
    if (!d->liste)
        return;
    // OK is disabled (255) while no row is selected. This has to run after whatever may change the
    // selection: a click, a key, or the filling of the list.
    if (ControlHandle ok = bouton(d->window, kReponseOK))
        HiliteControl(ok, DiListGetlastSelectedItem(d->liste) ? 0 : 255);
}

/* ---- The answer ---------------------------------------------------------------- */

std::string compte(const unsigned char *p, std::size_t n)
{
    // An empty value is written as nothing at all, not as "0:"; "abc" becomes "3:abc".
    if (n == 0)
        return {};
    return std::to_string(n) + ":" + std::string(reinterpret_cast<const char *>(p), n);
}

// Dialog 7 answered OK with "abc" gives RD(7,1,1,3:abc). The third number is 2 for a cancel, for a
// list dialog without its list widget and for a one-line text left at its default, else 1.
std::string ligneRD(const DiDialogue *d, SInt16 reponse, SInt16 comment, const std::string &valeur)
{
    return "RD(" + std::to_string(d->numero) + "," + std::to_string(reponse) + "," + std::to_string(comment) +
           "," + valeur + ")";
}

// Unlike compte, the length is written even when it is 0, so an empty line of text still travels,
// as DS(7,0:).
std::string ligneDS(const DiDialogue *d, const unsigned char *texte, std::size_t n)
{
    return "DS(" + std::to_string(d->numero) + "," + std::to_string(n) + ":" +
           std::string(reinterpret_cast<const char *>(texte), n) + ")";
}

/* The lines of the answer, without its bracket; false, with the message
 * already printed, when nothing is to be sent. */
bool reponseSimple(DiDialogue *d, SInt16 reponse, std::vector<std::string> &lignes)
{
    // Cancel is settled before the fields are looked at, so neither a missing selection nor a long
    // text can hold it back.
    if (reponse == kReponseAnnuler) {
        lignes.push_back(ligneRD(d, 2, 2, ""));
        return true;
    }
    if (d->champs & kChampListe) {
        // construireFenetre makes the list only in a large window; elsewhere the answer carries no
        // value.
        if (!d->liste) {
            lignes.push_back(ligneRD(d, reponse, 2, ""));
            return true;
        }
        ListHandle l = DiListGetListHandle(d->liste);
        if (!(d->fenetre & kFenetrePlusieurs)) {
            const SInt16 choisie = DiListGetlastSelectedItem(d->liste);
            if (choisie == 0) {
                TxPutErrorMessage("Di ReponseDialogueSimple:DiListGetlastSelectedItem==0");
                return false;
            }
            Str255 t{};
            SInt16 lg = 255;
            // Items count from 1 and cells from 0: item 3 is read from row 2. lg goes in as the
            // room available and comes back as the length copied.
            LGetCell(t + 1, &lg, Cell{static_cast<SInt16>(choisie - 1), 0}, l);
            lignes.push_back(ligneRD(d, reponse, 1, compte(t + 1, static_cast<std::size_t>(std::max<SInt16>(lg, 0)))));
            return true;
        }
        lignes.push_back(ligneRD(d, reponse, 1, ""));
        std::vector<std::string> choisies;
        Cell c{0, 0};
        // LGetSelect looks for a selected cell from c onward, c included. LNextCell must therefore
        // step past each one found, or the same cell would come back for ever; it returns false
        // after the last row.
        while (l && LGetSelect(true, &c, l)) {
            Str255 t{};
            SInt16 lg = 255;
            LGetCell(t + 1, &lg, c, l);
            choisies.push_back(ligneDS(d, t + 1, static_cast<std::size_t>(std::max<SInt16>(lg, 0))));
            if (!LNextCell(false, true, &c, l))
                break;
        }
        // With no row selected the RD line goes alone, without an empty DE/FE pair.
        if (!choisies.empty()) {
            lignes.push_back("DE()");
            lignes.insert(lignes.end(), choisies.begin(), choisies.end());
            lignes.push_back("FE()");
        }
        return true;
    }
    TEHandle te = DiTEGetTE(d->te);
    // TextEdit's text is a handle to characters without a terminator, so teLength gives its size.
    const std::string texte = te && (*te)->hText
                                  ? std::string(*(*te)->hText, static_cast<std::size_t>((*te)->teLength))
                                  : std::string();
    if (uneLigne(d)) {
        const std::string defaut(reinterpret_cast<const char *>(d->defaut + 1), d->defaut[0]);
        // A text equal to the default is still sent, but marked 2 as unchanged.
        if (texte == defaut) {
            lignes.push_back(ligneRD(d, reponse, 2, compte(d->defaut + 1, d->defaut[0])));
            return true;
        }
        lignes.push_back(ligneRD(d, reponse, 1,
                                 compte(reinterpret_cast<const unsigned char *>(texte.data()), texte.size())));
        /* The typed text becomes the value offered next time; only once
         * it is known to go out (below). */
        return true;
    }
    lignes.push_back(ligneRD(d, reponse, 1, ""));
    lignes.push_back("DE()");
    std::size_t debut = 0;
    SInt32 numero = 0;
    // Splits the text at each CR. "ab\rc" gives "ab" and "c"; "ab\r" gives only "ab", because
    // debut then reaches the end; "a\r\rb" keeps its empty middle line. An empty text gives DE()
    // and FE() with nothing between.
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\r', debut);
        const bool derniere = fin == std::string::npos;
        if (derniere)
            fin = texte.size();
        ++numero;
        std::size_t n = fin - debut;
        // Characters past the 200th are dropped, not carried to another DS line; the message gives
        // the line's number, counted from 1.
        if (n > kLigneMax) {
            erreurNombre("one line will be trunccated :", numero);
            n = kLigneMax;
        }
        lignes.push_back(ligneDS(d, reinterpret_cast<const unsigned char *>(texte.data() + debut), n));
        debut = fin + 1;
    }
    lignes.push_back("FE()");
    return true;
}

/* The answer in its bracket, all of it or nothing. */
bool repondre(DiDialogue *d, SInt16 reponse)
{
    std::vector<std::string> lignes;
    if (!reponseSimple(d, reponse, lignes))
        return false;
    // Every length is checked before DP() goes out, since a bracket already opened could not be
    // taken back.
    for (const std::string &l : lignes)
        if (l.size() > static_cast<std::size_t>(kCaLigneMax)) {
            TxPutErrorMessage("Di Reponse:the answer is longer than a line can carry, nothing sent");
            SqSysBeep(2);
            return false;
        }
    (void)CaEmettre(nullptr, "DP()", 4);
    for (const std::string &l : lignes)
        (void)CaEmettre(nullptr, l.data(), static_cast<SInt32>(l.size()));
    (void)CaEmettre(nullptr, "FP()", 4);
    // Only an OK changes the default, so a cancel leaves the old one. If the user validates the
    // same text again, reponseSimple finds it equal to the default and marks it 2.
    if (reponse == kReponseOK && uneLigne(d) && !(d->champs & kChampListe)) {
        if (TEHandle te = DiTEGetTE(d->te)) {
            const SInt32 n = std::min<SInt32>((*te)->teLength, 255);
            copier(d->defaut, *(*te)->hText, n);
        }
    }
    return true;
}

// Builds the short lines: key MU, dialog 7 and suite "1" give MU(7,1).
void emettreCourt(const char *cle, DiDialogue *d, const std::string &suite)
{
    const std::string l = std::string(cle) + "(" + std::to_string(d->numero) + "," + suite + ")";
    (void)CaEmettre(nullptr, l.data(), static_cast<SInt32>(l.size()));
}

/* MI: what the user typed after the platform's last text. */
void envoyerSaisie(DiDialogue *d)
{
    TEHandle te = DiTEGetTE(d->te);
    if (!te)
        return;
    const SInt32 lg = (*te)->teLength;
    const char *t = *(*te)->hText;
    // First bound: the start of the last line. Both CR and LF end a line here, since the lines of
    // the description are closed with CR while CcRI turns CR into LF.
    SInt32 debut = lg;
    while (debut > 0 && t[debut - 1] != '\r' && t[debut - 1] != '\n')
        --debut;
    /* Back to where the user's typing (in the insert-at-end grey) began:
     * what stands before it is the platform's text. */
    TextStyle style{};
    SInt16 hauteur = 0, ascent = 0;
    SInt32 saisie = lg;
    // Second bound: the run of grey characters that ends the text. With "Name: Bob" where only
    // "Bob" is grey, saisie goes from 9 down to 6 and MI(7,3:Bob) is sent. kGrisFonce must stay
    // the colour construireFenetre gives the field, and CcRI must not write in it.
    while (saisie > debut) {
        TEGetStyle(static_cast<SInt16>(saisie - 1), &style, &hauteur, &ascent, te);
        if (style.tsColor.red != kGrisFonce.red || style.tsColor.green != kGrisFonce.green ||
            style.tsColor.blue != kGrisFonce.blue)
            break;
        --saisie;
    }
    debut = saisie;
    std::size_t n = static_cast<std::size_t>(lg - debut);
    if (n > kLigneMax) {
        TxPutErrorMessage("The line will be truncated :");
        n = kLigneMax;
    }
    emettreCourt("MI", d, std::to_string(n) + ":" + std::string(t + debut, n));
}

void valider(DiDialogue *d)
{
    // Kind 1 has no OK button, so there is nothing to validate.
    if (d->genre < 2) {
        SqSysBeep(1);
        return;
    }
    // An interactive dialog sends its last line and stays open for the next exchange.
    if (d->genre == 4) {
        envoyerSaisie(d);
        return;
    }
    // A single-choice list needs a selected row; a multiple-choice list may be validated with
    // none.
    if (d->liste && DiListGetlastSelectedItem(d->liste) == 0 && !(d->fenetre & kFenetrePlusieurs)) {
        SqSysBeep(1);
        return;
    }
    DiButtonClickSimul(d->window, kReponseOK);
    // A one-line dialog hides only if its answer really went out; after a refusal the user can
    // still correct the text.
    if (repondre(d, kReponseOK) && uneLigne(d))
        DiCloseDialog(d);
}

void interrompre(DiDialogue *d)
{
    // MU with 1 is the user's interruption, while diUrgentQuit sends MU with 2. A dialog without
    // the interruption bit only beeps.
    if (d->champs & kChampInterruption)
        emettreCourt("MU", d, "1");
    else
        SqSysBeep(2);
}

/* ---- The window's procedures ------------------------------------------------------ */

void DiMouse(Point *pt, UInt32 quand, EventModifiers modifiers)
{
    DiDialogue *d = duPort();
    if (!d) {
        TxPutErrorMessage("DiMouse:pDialog==NULL");
        return;
    }
    const Rect zone = zoneSaisie(d);
    if (d->te && PtInRect(*pt, &zone)) {
        (void)DiTEClick(d->te, *pt, quand, modifiers);
        return;
    }
    if (d->liste && PtInRect(*pt, &zone)) {
        const SInt16 r = DiListClick(d->liste, *pt, quand, modifiers);
        // Done before the result is examined, so that the OK button already matches the new
        // selection if the click validates.
        boutonsDeLaListe(d);
        if (r == 3) {
            // Stricter than valider: this beeps on an empty selection even in a multiple-choice
            // list.
            if (DiListGetlastSelectedItem(d->liste) == 0)
                SqSysBeep(1);
            else
                valider(d);
        }
        return;
    }
    const SRefCon b = DiButtonClick(d->window, *pt, quand, modifiers);
    if (b != 0)
        (void)repondre(d, b == kReponseOK ? kReponseOK : kReponseAnnuler);
}

void DiKey(SInt16 caractere, EventModifiers modifiers, std::uintptr_t message, UInt32 quand)
{
    DiDialogue *d = duPort();
    if (!d) {
        TxPutErrorMessage("DiKey:pDialog==NULL");
        return;
    }
    // Taken before the field or the list sees the key, so Command-period is not handled as typing.
    if ((modifiers & cmdKey) && (caractere & 0xFF) == '.') {
        interrompre(d);
        return;
    }
    SInt16 code = kDiKeyNoWidget;
    if (d->te)
        code = DiTEDialogKeyDown(d->te, caractere, modifiers);
    else if (d->liste) {
        code = DiListKeyDown(d->liste, caractere, modifiers, message, quand);
        boutonsDeLaListe(d);
        // In a list Return validates like Enter. With a text field the code is left as
        // DiTEDialogKeyDown returned it.
        if (code == kDiKeyReturn)
            code = kDiKeyEnter;
    } else {
        code = DiCommonKeyDown(caractere, modifiers);
    }
    switch (code) {
    case kDiKeyEnter:
        valider(d);
        break;
    case kDiKeyEscape:
        DiButtonClickSimul(d->window, kReponseAnnuler);
        (void)repondre(d, kReponseAnnuler);
        break;
    case kDiKeyControlEnter:
        interrompre(d);
        break;
    case kDiKeyNoWidget:
        SqSysBeep(1);
        break;
    default:
        break;
    }
}

void DiUpdate(UInt8 redimensionne)
{
    DiDialogue *d = duPort();
    if (!d) {
        TxPutErrorMessage("DiUpdate:pDialog==NULL");
        return;
    }
    const Rect p = portRect(d->window);
    ClipRect(&p);
    // After a resize the widgets take their place again from zoneSaisie. The button offsets (91
    // and 182 from the right, 38 from the bottom) repeat those of construireFenetre and must
    // change together with them.
    if (redimensionne) {
        EraseRect(&p);
        const Rect zone = zoneSaisie(d);
        if (d->liste)
            DiListResize(d->liste, &zone);
        if (d->te) {
            DiTEResize(d->te, &zone);
            DiTEAdjustTEScrollBars(d->te, true);
        }
        if (ControlHandle ok = bouton(d->window, kReponseOK))
            MoveControl(ok, static_cast<SInt16>(p.right - 91), static_cast<SInt16>(p.bottom - 38));
        if (ControlHandle annuler = bouton(d->window, kReponseAnnuler))
            MoveControl(annuler, static_cast<SInt16>(p.right - 182), static_cast<SInt16>(p.bottom - 38));
    }
    redessiner(d);
}

void DiIdle()
{
    DiDialogue *d = duPort();
    if (!d) {
        TxPutErrorMessage("DiIdle:pDialog==NULL");
        return;
    }
    const Rect p = portRect(d->window);
    ClipRect(&p);
    if (d->te)
        DiTEIdle(d->te);
}

void DiClose(EventModifiers)
{
    DiDialogue *d = duPort();
    if (!d) {
        TxPutErrorMessage("Di Close:pDialog==NULL");
        return;
    }
    /* Only the platform removes its dialogs. */
    SqSysBeep(2);
    TxPutErrorMessage("DiClose:Sorry not currently available");
}

/* The window goes (DG, or the description's end): the widgets that live in
 * it go with it and the description forgets it, so that a later AD builds
 * a new one and HD finds none. */
void DiDispose()
{
    DiDialogue *d = duPort();
    if (!d) {
        TxPutErrorMessage("Di Dispose:pDialog==NULL");
        return;
    }
    if (d->liste)
        DiListDispose(&d->liste);
    if (d->te)
        DiTEDispose(&d->te);
    d->liste = nullptr;
    d->te = nullptr;
    // A window removed while still shown has to end its dialog here, to balance the SqBeginDialog
    // of montrer.
    if (d->montre) {
        d->montre = 0;
        SqEndDialog();
    }
    if (g_di.devant == d) {
        g_di.devant = nullptr;
        g_di.teActif = false;
    }
    // The description forgets the window before it is disposed of, so deLaFenetre cannot find a
    // dialog whose widgets are already gone.
    WindowPtr w = d->window;
    d->window = nullptr;
    /* The count follows the windows that exist, so that the next one is
     * offset from those still on the screen. */
    --g_di.nbFenetres;
    SqDisposeWindow(w);
}

void MDiActivate(WindowPtr w, Boolean actif)
{
    DiDialogue *d = deLaFenetre(w);
    if (!d) {
        TxPutErrorMessage("MDi Activate:pDialog==NULL");
        return;
    }
    GrafPtr avant;
    GetPort(&avant);
    SetPort(w);
    DiActivate(w, actif);
    if (d->liste) {
        DiListActivate(d->liste, actif);
        DiListDrawBorder(d->liste, actif, actif);
    }
    if (d->te) {
        DiTEActivate(d->te, actif);
        DiTEDrawBorder(d->te, actif);
    }
    // A deactivation clears devant only if it still names this dialog; if another one was
    // activated first, it keeps its place.
    if (actif)
        g_di.devant = d;
    else if (g_di.devant == d)
        g_di.devant = nullptr;
    if (ControlHandle ok = bouton(w, kReponseOK))
        DiButtonDrawBorder(ok, actif, (*ok)->contrlHilite != 255);
    if (d->champs & kChampTexte)
        g_di.teActif = actif && d->te != nullptr;
    // The former port comes back only on deactivation; an activated dialog leaves its own window
    // as the current port.
    if (!actif)
        SetPort(avant);
}

/* ---- Descriptions ------------------------------------------------------------ */

void libererDescription(DiDialogue *d)
{
    if (d->window)
        /* Through the shell, so that its record of the window goes too. The
         * window's dispose procedure finds the description in the list, so
         * it is removed while the description is still there: it then frees
         * the widgets, disposes of the window and counts it gone, once. */
        SqRmveWind(d->window);
    // After the window's removal above, since DiDispose needs the list to find the description.
    // That procedure has also cleared liste and te, so the tests below act only on widgets it did
    // not free.
    EnleveElementSiExiste(g_di.dialogues, d);
    if (d->lignes) {
        for (void *p : ListeCopie(d->lignes))
            DisposePtr(static_cast<Ptr>(p));
        DetruireListe(d->lignes);
        d->lignes = nullptr;
    }
    if (d->liste)
        DiListDispose(&d->liste);
    if (d->te)
        DiTEDispose(&d->te);
    if (g_di.devant == d)
        g_di.devant = nullptr;
    delete d;
}

bool construireFenetre(DiDialogue *d)
{
    const bool grande = d->fenetre & kFenetreGrande;
    Rect r = grande ? rectLTRB(44, 137, 422, 323) : rectLTRB(64, 146, 428, 291);
    // Each window already made shifts the new one by 16 pixels right and down: with two on hand
    // the third moves by 32.
    OffsetRect(&r, static_cast<SInt16>(16 * g_di.nbFenetres), static_cast<SInt16>(16 * g_di.nbFenetres));
    /* A document window with a close box, for every kind: the close box
     * answers that only the platform closes these dialogs. */
    UInt32 classe = kSqClassDocument | kSqAttrCloseBox;
    if (grande)
        classe |= kSqAttrGrowBox | kSqAttrZoomBox;
    WindowPtr w = nullptr;
    // Created invisible, so the field, list and buttons are in place before montrer shows it. The
    // -1 puts it in front of the other windows.
    const OSErr err = NewWindowReference(&w, &r, d->titre, false, classe, reinterpret_cast<WindowPtr>(-1), 0,
                                         MDiActivate);
    if (err != noErr || !w) {
        erreurNombre("Cc AD:New WindowReference error = ", err);
        return false;
    }
    /* The platform waits on the user's answer: the dialog stands above the
     * palettes, as the program's other dialogs do. */
    lg_darudivo_dialog_window(w, true);
    // Counted and recorded before the shell knows the window: DiDispose takes the count back down,
    // and zoneSaisie below needs d->window.
    ++g_di.nbFenetres;
    d->window = w;
    SqAddWindow(w, DiMouse, DiKey, DiUpdate, DiClose, DiDispose, DiIdle, true);
    SetPort(w);
    const Rect p = portRect(w);
    const Rect zone = zoneSaisie(d);
    if (d->champs & kChampTexte) {
        DiTEParam param;
        DiTEInitParam(&param);
        param.nbScrollBars = uneLigne(d) ? 0 : 1;
        // Only kind 4 needs styled text: its colours separate the platform's messages from the
        // user's typing.
        param.multiStyled = d->genre == 4 ? 1 : 0;
        d->te = DiTENew(w, &zone, &param);
        if (!d->te) {
            TxPutErrorMessage("Cc AD:Di TENew==NULL");
            SqRmveWind(w);
            return false;
        }
        TEHandle te = DiTEGetTE(d->te);
        if (uneLigne(d)) {
            DiTESetOneLine(d->te, true);
            TESetText(d->defaut + 1, d->defaut[0], te);
            // The whole default is selected, so the first key typed replaces it.
            TESetSelect(0, (*te)->teLength, te);
        } else {
            for (void *p : ListeCopie(d->lignes)) {
                const unsigned char *l = static_cast<const unsigned char *>(p);
                // TEInsert works at the selection, so the insertion point goes to the end before
                // each line; otherwise the lines would not follow in order.
                TESetSelect((*te)->teLength, (*te)->teLength, te);
                TEInsert(l + 1, l[0], te);
                const char cr = '\r';
                TEInsert(&cr, 1, te);
            }
            if (d->defaut[0])
                TxPutErrorMessage("Cc AD:multi-line and not empty default value");
            if (d->genre == 4) {
                // The lines already in the field turn grey too, the colour that marks typing. They
                // are still not sent back by envoyerSaisie, which stops at the CR closing the last
                // of them.
                TextStyle gris{};
                gris.tsColor = kGrisFonce;
                TESetSelect(0, (*te)->teLength, te);
                TESetStyle(doColor, &gris, false, te);
                DiTESetInsertAtEnd(d->te, true);
                TESetSelect((*te)->teLength, (*te)->teLength, te);
            } else {
                TESetSelect(0, 0, te);
            }
            DiTEAdjustTEScrollBars(d->te, false);
        }
    }
    if ((d->champs & kChampListe) && grande) {
        d->liste = DiListNew(w, &zone, !(d->fenetre & kFenetrePlusieurs));
        if (d->liste) {
            Cell c{0, 0};
            for (void *p : ListeCopie(d->lignes))
                DiListAddName(static_cast<const unsigned char *>(p), d->liste, &c);
            // Item 1 is the first row. Selecting it lets boutonsDeLaListe, called at the end,
            // leave OK enabled.
            if (NbElementListe(d->lignes) > 0)
                DiListSelectItem(d->liste, 1);
        }
    }
    const Rect rOK = rectLTRB(p.right - 91, p.bottom - 38, p.right - 18, p.bottom - 18);
    const Rect rAnnuler = rectLTRB(p.right - 182, p.bottom - 38, p.right - 109, p.bottom - 18);
    ControlHandle annuler = nullptr, ok = nullptr;
    switch (d->genre) {
    case 1:
    case 4:
        break;
    // Kind 3 has both buttons: it makes Cancel, then falls into kind 2 for OK. Kinds 1 and 4 have
    // none.
    case 3:
        // The literal is in two pieces because a hexadecimal escape takes every hex digit that
        // follows: joined, the C of Cancel would be read as part of the length byte.
        annuler = DiButtonNew(w, &rAnnuler, reinterpret_cast<ConstStr255Param>("\x06" "Cancel"), false);
        if (!annuler) {
            TxPutErrorMessage("Cc AD:NewControl ControlPushButton Cancel is NULL");
            return false;
        }
        SetControlReference(annuler, kReponseAnnuler);
        [[fallthrough]];
    case 2:
        ok = DiButtonNew(w, &rOK, reinterpret_cast<ConstStr255Param>("\x02OK"), true);
        if (!ok) {
            TxPutErrorMessage("Cc AD:NewControl ControlPushButton OK is NULL");
            return false;
        }
        SetControlReference(ok, kReponseOK);
        break;
    default:
        erreurNombre("# Cc AD:unknown Dialog nbButton: ", d->genre);
        break;
    }
    boutonsDeLaListe(d);
    return true;
}

void montrer(DiDialogue *d)
{
    // Opens the shell's dialog state before the window appears. Setting montre commits
    // DiCloseDialog or DiDispose to close that state later.
    SqBeginDialog(modeDialogue(d));
    d->montre = 1;
    SqShowWindow(d->window);
    SqSelectWindow(d->window);
}

} // namespace

/* ---- Lines ------------------------------------------------------------------- */

SInt16 CcCE(SInt32 numero, SInt32 genre, SInt32 troisieme, const char *titre, SInt32 lgTitre, const char *texte,
            SInt32 lgTexte, const char *invite, SInt32 lgInvite, SInt32 champs, SInt32 fenetre,
            const char *defaut, SInt32 lgDefaut)
{
    if (DiDialogue *ancien = duNumero(numero)) {
        // A hidden window counts too: the number can be described again only after DG has removed
        // the window.
        if (ancien->window) {
            TxPutErrorMessage("CcCE:Sorry, this dialog is already actif");
            return 0;
        }
        libererDescription(ancien);
    }
    if (!SqIsMemoryAvailable())
        return 0;
    // The braces zero every member, so window, te, liste and montre start as "not built, not
    // shown", which the other procedures test.
    DiDialogue *d = new (std::nothrow) DiDialogue{};
    if (!d) {
        TxPutErrorMessage("CcCE: PDialog MyCALLOC==NULL");
        return 0;
    }
    d->numero = static_cast<UInt16>(numero);
    d->genre = static_cast<UInt16>(genre);
    d->troisieme = static_cast<UInt16>(troisieme);
    copier(d->titre, titre, lgTitre);
    copier(d->texte, texte, lgTexte);
    copier(d->invite, invite, lgInvite);
    d->champs = static_cast<UInt16>(champs);
    d->fenetre = static_cast<UInt16>(fenetre);
    copier(d->defaut, defaut, lgDefaut);
    d->lignes = CreerListe();
    if (!g_di.dialogues)
        g_di.dialogues = CreerListe();
    AjoutFinListe(g_di.dialogues, d);
    return 1;
}

SInt16 CcDS(SInt32 numero, const char *texte, SInt32 longueur)
{
    // The line is only stored. construireFenetre reads the lines when it makes the window, so one
    // that arrives later shows only in a window built after a DG.
    DiDialogue *d = duNumero(numero);
    if (!d) {
        TxPutErrorMessage("CcDS:unknown dialog");
        return 0;
    }
    const SInt32 n = texte ? std::clamp<SInt32>(longueur, 0, 255) : 0;
    // One length byte and n characters, with no terminator.
    Ptr p = NewPtr(n + 1);
    if (!p) {
        TxPutErrorMessage("CcDS:NewPtr=NULL");
        return 0;
    }
    copier(reinterpret_cast<unsigned char *>(p), texte, n);
    AjoutFinListe(d->lignes, p);
    return 1;
}

SInt16 CcAD(SInt32 numero)
{
    DiDialogue *d = duNumero(numero);
    if (!d) {
        TxPutErrorMessage("Cc AD:unknown dialog");
        return 0;
    }
    // The first AD builds the window; a later one shows the hidden window again with the contents
    // it had. An AD for a dialog already shown is refused.
    if (!d->window) {
        if (!construireFenetre(d))
            return 0;
        montrer(d);
        return 1;
    }
    if (d->montre) {
        TxPutErrorMessage("CcHD the dialog is not hidden");
        return 0;
    }
    // The text left from last time is selected again, so typing replaces it.
    if (uneLigne(d))
        if (TEHandle te = DiTEGetTE(d->te))
            TESetSelect(0, (*te)->teLength, te);
    montrer(d);
    return 1;
}

SInt16 CcHD(SInt32 numero)
{
    DiDialogue *d = duNumero(numero);
    if (!d) {
        TxPutErrorMessage("CcHD:unknown dialog");
        return 0;
    }
    // Two cases may be hidden: kind 4, and a one-line list dialog whose third code is 1. The
    // window stays built for a later AD.
    const bool permis = d->genre == 4 || ((d->champs & kChampListe) && uneLigne(d) && d->troisieme == 1);
    if (!permis) {
        TxPutErrorMessage("CcHD not available for this kind of dialog");
        return 0;
    }
    if (!d->montre || !d->window) {
        TxPutErrorMessage("CcHD the dialog is hidden");
        return 0;
    }
    DiCloseDialog(d);
    return 1;
}

SInt16 CcDG(SInt32 numero)
{
    DiDialogue *d = duNumero(numero);
    if (!d) {
        TxPutErrorMessage("CcDG:unknown dialog");
        return 0;
    }
    if (!d->window) {
        TxPutErrorMessage("CcDG:wExt == NULL");
        return 0;
    }
    // Only the window goes; the description keeps its lines and its default, so another AD can
    // build it anew.
    SqRmveWind(d->window);
    return 1;
}

SInt16 CcRI(SInt32 numero, SInt32 style, const char *texte, SInt32 longueur)
{
    DiDialogue *d = duNumero(numero);
    if (!d) {
        TxPutErrorMessage("CcRI:unknown dialog");
        return 0;
    }
    if (d->genre != 4) {
        TxPutErrorMessage("CcRI and on a none interactive dialog");
        return 0;
    }
    if (!d->te) {
        TxPutErrorMessage("Cc RI:pDiTE==NULL");
        return 0;
    }
    TEHandle te = DiTEGetTE(d->te);
    if (!te) {
        TxPutErrorMessage("Cc RI:hTE==NULL");
        return 0;
    }
    GrafPtr avant;
    GetPort(&avant);
    // The insertion and scrolling below need the dialog's window as the current port; the caller's
    // port is restored at the end.
    SetPort(d->window);
    const SInt32 n = texte ? std::max<SInt32>(longueur, 0) : 0;
    // Room is made by dropping the oldest text, not the new: with 29900 characters present and 200
    // arriving, the first 5000 go and the field ends with 25100.
    if ((*te)->teLength + n > kTexteMax) {
        TESetSelect(0, std::min<SInt32>(kTexteOte, (*te)->teLength), te);
        TEDelete(te);
    }
    // The text is added at the end, wherever the user left the selection.
    TESetSelect((*te)->teLength, (*te)->teLength, te);
    TextStyle couleur{};
    // Style 1 is black, 2 the warning colour, anything else the error red. None equals kGrisFonce,
    // so envoyerSaisie does not take these texts for typing.
    couleur.tsColor = style == 1 ? kNoir : style == 2 ? kAvertissement : kErreur;
    TESetStyle(doColor, &couleur, false, te);
    std::string t(texte ? texte : "", static_cast<std::size_t>(n));
    std::replace(t.begin(), t.end(), '\r', '\n');
    TEInsert(t.data(), static_cast<SInt32>(t.size()), te);
    TESelView(te);
    DiTEAdjustTEScrollBars(d->te, false);
    SetPort(avant);
    return 1;
}

/* ---- The module's entry points ---------------------------------------------------- */

void DiDialoguesInit()
{
    if (!g_di.dialogues)
        g_di.dialogues = CreerListe();
}

void DiCloseDialog(DiDialogue *d)
{
    if (!d) {
        TxPutErrorMessage("Di CloseDialog:pDialog==NULL");
        return;
    }
    // Closing a dialog that is not shown does nothing, so SqEndDialog is not called twice for one
    // SqBeginDialog. The window and its widgets remain.
    if (!d->montre)
        return;
    SqCloseWindow(d->window);
    d->montre = 0;
    SqEndDialog();
}

static void diUrgentQuit()
{
    // Each dialog is announced with MU and 2 before it is freed, since the line needs its number.
    for (DiDialogue *d : dialogues()) {
        emettreCourt("MU", d, "2");
        DiCloseDialog(d);
        libererDescription(d);
    }
}

void DiDeleteDialogs()
{
    // Same removal as diUrgentQuit, but no MU line goes to the platform; the number is only
    // displayed.
    for (DiDialogue *d : dialogues()) {
        AfficheNb("# The application Memory problem dialogue number = ", d->numero);
        DiCloseDialog(d);
        libererDescription(d);
    }
}

Boolean DiDialogueFront()
{
    return g_di.devant != nullptr;
}

Boolean DiDoClose(Boolean option)
{
    if (IfDoClose(option) || CsDoClose(option))
        return true;
    // Returning true tells the caller that the command has been dealt with, although the dialog
    // stays open.
    if (g_di.devant) {
        SqSysBeep(2);
        return true;
    }
    return false;
}

static Boolean diDoMenuEdit(SInt16 item)
{
    if (DiTEDiDoMenuEdit(item))
        return true;
    if (g_di.teActif && g_di.devant) {
        SqSysBeep(2);
        TxPutErrorMessage("Di DoMenuEdit:Ne devrait pas passer ici");
    }
    return false;
}

WindowPtr DiGetWindow(SInt32 numero)
{
    DiDialogue *d = duNumero(numero);
    // Null stands both for an unknown number and for a description whose window is not built.
    return d ? d->window : nullptr;
}

ListHandle DiGetListe(SInt32 numero)
{
    DiDialogue *d = duNumero(numero);
    return d && d->liste ? DiListGetListHandle(d->liste) : nullptr;
}

namespace {

// The variable exists only for its initialiser, which puts the two procedures into the model's
// table when this file's globals are set up.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.DiUrgentQuit = diUrgentQuit;
    h.DiDoMenuEdit = diDoMenuEdit;
});

} // namespace
