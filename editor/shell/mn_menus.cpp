/* The editor's own menus: Apple, File, Edit and View, each with the
 * procedure that enables, checks and renames its items just before the
 * menu can be used and the one that carries out a chosen item. While the
 * quit sequence runs, File and View are disabled whole and Edit changes
 * nothing but its title. */
#include "editor/shell/about.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/debug.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/menus.h"
#include "editor/shell/pae.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/tools.h"
#include "editor/shell/widgets.h"

#include "editor/model/aligne.h"
#include "editor/model/console.h"
#include "editor/model/contrainte.h"
#include "editor/model/duplique.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/modelfile.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/mcontext.h"

#include <mac/Appearance.h>
#include <mac/Events.h>
#include <mac/Menus.h>
#include <mac/TextUtils.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr SInt16 kMenuPomme = 1001;
constexpr SInt16 kMenuFichier = 1002;
constexpr SInt16 kMenuEdition = 1003;
constexpr SInt16 kMenuVue = 1006;
// The STR# list of the changing item texts: 1 and 2 for the palette, 3 for the window copy, 7 for
// the scale, and 8 to 13 for Cut, Copy and Paste in pairs, plain then Option.
constexpr SInt16 kMots = 2;
// The version is packed as ligne_apparence prints it, so 0x10F is 1.0.15. The test in MnDoEdit is
// strict: the sound needs a later one, such as 0x110 for 1.1.0.
constexpr SInt16 kApparenceSons = 0x10F;
// Named views start at this item and are appended and deleted at run time; the items before it are
// fixed.
constexpr SInt16 kPremiereVue = 5;
constexpr UInt8 kMarqueVue = 19;
constexpr UInt8 kModifieurMaj = 1;
constexpr ThemeSoundKind kSonDuplique = 0x6D697465; /* 'mite': a menu item released */

// Kept because DoMenuVue is given an item number without its menu, and because views are added and
// deleted outside the menu procedures. It is null before MnInit or when the resource is absent.
MenuHandle g_vue = nullptr;

// Positions in the File menu's resource; 3, 7, 11 and 14 are not named, and MnDoFile ignores them.
enum : SInt16 {
    kNouveau = 1, kOuvrir = 2, kFermer = 4, kEnregistrer = 5, kEnregistrerSous = 6, kRedessiner = 8,
    kCopieFenetre = 9, kOutils = 10, kMiseEnPage = 12, kImprimer = 13, kQuitter = 15,
};

// The order matters beyond the resource: MnDoEdit treats everything from kDupliquer on as a
// command on the model and what comes before as one on text or a selection.
enum : SInt16 {
    kAnnuler = 1, kCouper = 3, kCopier = 4, kColler = 5, kEffacer = 6, kDupliquer = 7, kToutSelectionner = 8,
    kEchelle = 10, kMagnetisme = 11, kAttributs = 13, kTaille = 14, kEquilibrer = 15, kAligner = 16,
    kRepartir = 17, kCouperAlignement = 19,
};

void active(MenuHandle m, SInt16 item, bool on)
{
    if (on)
        EnableItem(m, item);
    else
        DisableItem(m, item);
}

bool console_devant()
{
    return TxIsIt(SqFrontWindow()) != 0;
}

Feuille *feuille()
{
    return FeGetFeuilleCourante();
}

Fichier *fichier()
{
    return FiGetFichierCourant();
}

bool selection()
{
    Feuille *f = feuille();
    return f && !FePasDeSelection(f);
}

// Without a sheet the count is 0, so the tests for exactly one or for several objects fail without
// a null check of their own.
SInt32 nb_selection()
{
    Feuille *f = feuille();
    return f ? NbElementListe(f->selection) : 0;
}

/* STR# 2 item 7 with the scale in place of "%d" and "%%" read as "%". */
void texte_echelle(Str255 sortie, SInt16 echelle)
{
    Str255 modele;
    GetIndString(modele, kMots, 7);
    // The longest SInt16, "-32768", takes 6 characters and the terminator, so 8 bytes are enough.
    char nombre[8];
    std::snprintf(nombre, sizeof nombre, "%d", static_cast<int>(echelle));
    std::size_t n = 0;
    auto ajoute = [&](UInt8 c) {
        // Characters past 255 are dropped, because the length has to fit the string's first byte.
        if (n < 255)
            sortie[1 + n++] = c;
    };
    for (std::size_t i = 1; i <= modele[0]; ++i) {
        // A template "x %d%%" with scale 75 gives "x 75%". The test against the length keeps a "%"
        // in last place from being paired with a byte beyond the string; it is copied as it is.
        if (modele[i] == '%' && i < modele[0] && modele[i + 1] == 'd') {
            for (const char *c = nombre; *c; ++c)
                ajoute(static_cast<UInt8>(*c));
            ++i;
        } else if (modele[i] == '%' && i < modele[0] && modele[i + 1] == '%') {
            ajoute('%');
            ++i;
        } else {
            ajoute(modele[i]);
        }
    }
    // The length byte can be written only now, since the number may be longer or shorter than the
    // "%d" it replaces.
    sortie[0] = static_cast<UInt8>(n);
}

} // namespace

/* "New Window Copy Of " with the sheet's full name, the name cut so that
 * the whole text stays within what an item holds. */
void MnTexteCopieFenetre(Str255 sortie, Feuille *f)
{
    Str255 modele;
    GetIndString(modele, kMots, 3);
    Str255 nom;
    FeGetNomComplet(nom, f);
    SqRemplaceNom(sortie, modele, nom);
}

void MnAdjustFile(MenuHandle m, EventRecord *e)
{
    if (MnAreDisable() || g_DialogIsOn) {
        DisableItem(m, 0);
        return;
    }
    EnableItem(m, 0);
    // The menu can be adjusted without an event; the modifiers then count as not pressed.
    const bool shift = e && (e->modifiers & shiftKey);
    Feuille *f = feuille();
    Fichier *fi = fichier();
    active(m, kNouveau, true);
    active(m, kOuvrir, true);
    // Any front window will do, not just a sheet's, since MnDoFile first offers the command to
    // DiDoClose.
    active(m, kFermer, SqFrontWindow() != nullptr);
    // Shift enables the item for an unmodified file too, because MnDoFile then turns it into Save
    // As.
    active(m, kEnregistrer, f && fi && (FiIsModifEsthe(fi) || shift));
    active(m, kEnregistrerSous, fi != nullptr);
    active(m, kRedessiner, f && !console_devant());
    if (f && !console_devant()) {
        Str255 texte;
        MnTexteCopieFenetre(texte, f);
        // The text is rebuilt at each adjustment, as the current sheet or its name may have
        // changed since the last one.
        SetMenuItemText(m, kCopieFenetre, texte);
        EnableItem(m, kCopieFenetre);
    } else {
        DisableItem(m, kCopieFenetre);
    }
    if (!f) {
        DisableItem(m, kOutils);
    } else {
        Str255 texte;
        GetIndString(texte, kMots, MFIsVisible(FeGetFormalism(f)) ? 1 : 2);
        SetMenuItemText(m, kOutils, texte);
        EnableItem(m, kOutils);
    }
    active(m, kMiseEnPage, fi != nullptr);
    active(m, kImprimer, fi != nullptr);
    active(m, kQuitter, true);
}

void MnShowHidePalette()
{
    if (Feuille *f = feuille()) {
        Formalism *fo = FeGetFormalism(f);
        MFShowHide(fo, MFIsVisible(fo) ? 0 : 1);
    }
}

void MnDoFile(SInt16 item, EventRecord *e)
{
    const bool option = e && (e->modifiers & optionKey);
    const bool shift = e && (e->modifiers & shiftKey);
    // Every command except the palette's calls ClDesactivText on the current window before it
    // acts, so saving, closing and printing come after it. Showing or hiding the palette leaves
    // the text alone.
    if (item != kOutils)
        ClDesactivText(FnGetFenetreCourante());
    switch (item) {
    case kNouveau:
        (void)UfNewFile();
        break;
    case kOuvrir:
        (void)UfOpenFile();
        break;
    case kFermer:
        // DiDoClose has the first chance; the model's windows are touched only when it declines.
        // Option then closes all files, where the plain command asks about the current window
        // alone.
        if (DiDoClose(option))
            break;
        if (option)
            (void)FiCloseAll();
        else
            FnAskClose(FnGetFenetreCourante());
        break;
    case kEnregistrer:
        // The same conditions as in MnAdjustFile: Shift saves under another name whatever the
        // file's state, and otherwise an unmodified or missing file is left alone.
        if (shift)
            (void)FiEnregistrerSous(fichier());
        else if (fichier() && FiIsModifEsthe(fichier()))
            (void)FiEnregistrer(fichier());
        break;
    case kEnregistrerSous:
        (void)FiEnregistrerSous(fichier());
        break;
    case kRedessiner:
        WiRedessineTout(WindowPtr{});
        break;
    case kCopieFenetre:
        FeNouvelleFenetre(feuille());
        break;
    case kOutils:
        MnShowHidePalette();
        break;
    case kMiseEnPage:
        FiFormatImpression(fichier());
        break;
    case kImprimer:
        // Shift turns Print into the page set-up, the same call as the item above it.
        if (shift)
            FiFormatImpression(fichier());
        else
            FiImprimer(fichier());
        break;
    case kQuitter:
        (void)PAE_PostQuit();
        break;
    default:
        break;
    }
}

void MnAdjustEdit(MenuHandle m, EventRecord *e)
{
    EnableItem(m, 0);
    if (MnAreDisable())
        return;
    const bool option = e && (e->modifiers & optionKey);
    Str255 texte;
    // Option picks the second text of each pair: 9, 11 and 13 in place of 8, 10 and 12. MnDoEdit
    // passes the event on to the three commands, so that they can read the same key.
    GetIndString(texte, kMots, option ? 9 : 8);
    SetMenuItemText(m, kCouper, texte);
    GetIndString(texte, kMots, option ? 11 : 10);
    SetMenuItemText(m, kCopier, texte);
    GetIndString(texte, kMots, option ? 13 : 12);
    SetMenuItemText(m, kColler, texte);
    const bool dialogue = g_DialogIsOn != 0;
    const bool sel = selection() && !dialogue;
    active(m, kEffacer, sel);
    active(m, kDupliquer, sel);
    // Enabled even without a sheet or behind a dialog, because MnDoEdit offers it to the console
    // and the text tool before the model.
    active(m, kToutSelectionner, true);
    const bool vue = feuille() && !console_devant() && !dialogue;
    // The scale is read only when there is a sheet to show it for; otherwise the item keeps its
    // last text and is disabled.
    if (vue) {
        texte_echelle(texte, FnGetEchelle(FnGetFenetreCourante()));
        SetMenuItemText(m, kEchelle, texte);
    }
    active(m, kEchelle, vue);
    active(m, kMagnetisme, vue);
    CheckItem(m, kMagnetisme, vue && FeGetGrid(feuille()));
    active(m, kAttributs, vue && selection());
    active(m, kTaille, vue && selection());
    // Balancing works on exactly one object, while aligning and distributing need at least two.
    active(m, kEquilibrer, nb_selection() == 1 && !dialogue);
    active(m, kAligner, nb_selection() > 1 && !dialogue);
    active(m, kRepartir, nb_selection() > 1 && !dialogue);
    active(m, kCouperAlignement, sel);
}

void MnDoEdit(SInt16 item, EventRecord *e)
{
    // The console comes first, then the text tool; when either reports that it took the item, the
    // model must not be changed as well.
    if (TxDoMenuEdit(item) || TtDoMenuEdit(item))
        return;
    Fenetre *fenetre = FnGetFenetreCourante();
    // From Duplicate on, text is deactivated before the model changes. Undo to Clear leave it
    // active, and stop here when a dialog is in front, so that a Cut meant for the dialog does not
    // remove objects behind it.
    if (item >= kDupliquer)
        ClDesactivText(fenetre);
    else if (SqIsDialogue(FrontWindow()))
        return;
    MContext contexte;
    McInitMContextFull(&contexte, fenetre);
    switch (item) {
    // Undo has no action on the model: it works only if one of the two handlers above took it.
    case kAnnuler:
        break;
    case kCouper:
        DrCouper(fenetre, e);
        break;
    case kCopier:
        DrCopier(fenetre, e);
        break;
    case kColler:
        DrColler(fenetre, e);
        break;
    case kEffacer:
        SuKey(fenetre);
        break;
    case kDupliquer:
        if (DuDuplicate(&contexte) != noErr)
            SqSysBeep(2);
        else if (SqEnvAppearanceVersion() > kApparenceSons)
            (void)PlayThemeSound(kSonDuplique);
        break;
    case kToutSelectionner:
        FnToutSelectionner(fenetre);
        break;
    case kEchelle:
        FnChangeEchelle(fenetre);
        break;
    case kMagnetisme:
        FeGridOnOff(feuille());
        break;
    case kAttributs:
        IfInfo(feuille());
        break;
    case kTaille:
        CsInfo(feuille());
        break;
    case kEquilibrer:
        EqEquilibrer(fenetre);
        break;
    case kAligner:
        AlAligner(fenetre);
        break;
    case kRepartir:
        AlRepartir(fenetre);
        break;
    case kCouperAlignement:
        CtCouperHorizontale();
        CtCouperVerticale();
        break;
    default:
        break;
    }
}

void MnAdjustView(MenuHandle m, EventRecord *)
{
    if (MnAreDisable() || console_devant() || g_DialogIsOn) {
        DisableItem(m, 0);
        return;
    }
    EnableItem(m, 0);
    // Item 1 makes a view out of the selection, so it needs one.
    active(m, 1, selection());
    EnableItem(m, 2);
    EnableItem(m, 3);
    const SInt16 n = CountMenuItems(m);
    // The count is read anew each time since views come and go. An item's text is its only link to
    // the view, so it must remain the view's exact name.
    for (SInt16 i = kPremiereVue; i <= n; ++i) {
        Str255 nom;
        GetMenuItemText(m, i, nom);
        Feuille *f = feuille();
        active(m, i, f && FeVuIsEnable(f, nom));
        // The conditional covers the whole "and": without a sheet, or for an unmodified view, the
        // mark is 0, which removes an earlier one.
        SetItemMark(m, i, f && FeVuIsModified(f, nom) ? kMarqueVue : 0);
    }
}

void DoMenuVue(SInt16 item, EventRecord *)
{
    switch (item) {
    case 1:
        FeVuCreate(feuille());
        break;
    case 2:
    case 3:
        TxPutErrorMessage("DoMenuVue:may not append");
        break;
    default:
        // The view is found by the name read back from the menu, not by number, so deleting
        // another view does not upset it. Item 4 falls through and does nothing.
        if (item >= kPremiereVue) {
            Str255 nom;
            GetMenuItemText(g_vue, item, nom);
            FeVuItem(feuille(), nom);
        }
        break;
    }
}

void MnAddViewMenu(ConstStr255Param nom)
{
    if (!g_vue)
        return;
    // AppendMenu gives a meaning to characters such as ";", "(" and "/": a view called "a;b" would
    // become two items. A one-space item is therefore appended first, and SetMenuItemText then
    // sets the name literally. The new item is the last, so the count is its number.
    AppendMenu(g_vue, reinterpret_cast<ConstStr255Param>("\x01 "));
    SetMenuItemText(g_vue, CountMenuItems(g_vue), nom);
}

void MnDelViewMenu(ConstStr255Param nom)
{
    // 0 stands both for a missing menu and for an unknown name; it must not reach DeleteMenuItem,
    // as items count from 1.
    const SInt16 item = g_vue ? SqGetMenuItem(g_vue, nom) : SInt16{0};
    if (item == 0) {
        TxPutErrorMessage("MnDelViewMenu:can't find item");
        return;
    }
    DeleteMenuItem(g_vue, item);
}

void MnInit()
{
    SqApple(kMenuPomme, &Apropos);
    if (MenuHandle m = GetMenu(kMenuFichier)) {
        // Item modifiers belong to the Appearance Manager, so Shift-Command S and P are set up
        // only where it is present. Without it the two items get no key here.
        if (SqEnvAppearanceVersion() != 0) {
            SetItemCmd(m, kEnregistrerSous, 'S');
            (void)SetMenuItemModifiers(m, kEnregistrerSous, kModifieurMaj);
            SetItemCmd(m, kMiseEnPage, 'P');
            (void)SetMenuItemModifiers(m, kMiseEnPage, kModifieurMaj);
        }
        SqAddMenu(m, &MnAdjustFile, &MnDoFile, &SqDoMenuClobber);
    }
    if (MenuHandle m = GetMenu(kMenuEdition))
        SqAddMenu(m, &MnAdjustEdit, &MnDoEdit, nullptr);
    // A missing View menu is tolerated: the handle stays null and MnAddViewMenu then does nothing.
    g_vue = GetMenu(kMenuVue);
    if (g_vue)
        SqAddMenu(g_vue, &MnAdjustView, &DoMenuVue, &SqDoMenuClobber);
    TxAddMenuText();
    // The quit sequence runs as this background task, so it is registered once here, before any
    // quit can be asked for.
    SqAddBackground2(&MnFinProgramme, 0, "Menu");
    SqSetAdjustMenuForDialog(&MnAdjustMenuForDialog);
    DuInit();
}
