/* The Debug menu: descriptions of the current sheet as command lines, a
 * command window made of the console (its selection or current line sent
 * to the platform or interpreted as received), the trace switches that the
 * command language and the formalism definitions read, and the traces of
 * the selection and of the windows. */
#include "editor/shell/debug.h"
#include "editor/shell/menus.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"

#include "editor/model/console.h"
#include "editor/model/feuille.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"

#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

// Runs debugging commands from a menu and from the console's Enter key. Both ways of issuing a
// command meet in EmissionCommande, which cuts console text into lines and hands each one to the
// line procedure it was given, so sending to the platform and interpreting as received share the
// same cutting. The switches are plain global bytes: MnDoDebug flips them, MnAdjustDebug shows
// them as check marks, and other modules read them. MnInitEnd must run before either the menu or
// the key procedure can be reached.
UInt8 gTraceVEKO_IN = 0;
UInt8 gTraceVEKO_OUT = 0;
UInt8 gDebugFormalism = 0;
/* The graph windows draw through an offscreen world unless the Debug menu
 * turns it off. */
UInt8 g_OffScreenAvailable = 1;
UInt8 g_attenteAvantDeQuitter = 0;
/* Counted by whoever measures a label's size anew; printed by the trace. */
UInt32 g_temp_NbCalculTaille = 0;

namespace {

constexpr SInt16 kMenuDebug = 1008;
constexpr UInt32 kDecalageDate = 1576136254u;
constexpr SInt16 kToucheEnter = 3;
constexpr UInt8 kCR = 13;
constexpr UInt8 kLF = 10;

// The values are item positions in the menu that MnInitEnd loads, so an item inserted there shifts
// those after it. Positions 4, 7, 11 and 16 have no name here and would end in MnDoDebug's default
// case.
enum : SInt16 {
    kGraphe = 1,
    kEsthetique = 2,
    kHierarchie = 3,
    kEnvoyer = 5,
    kRecevoir = 6,
    kTraceIn = 8,
    kTraceOut = 9,
    kFormalisme = 10,
    kSelection = 12,
    kFenetres = 13,
    kOffScreen = 14,
    kApparence = 15,
    kAttendre = 17,
};

// The text comes with a length and need not be terminated, so it is copied to gain room for the
// line end; text and line end then go out in a single TxDisplayText call. The length must not be
// negative.
void ecrit_console(MContext *, const char *texte, SInt32 longueur)
{
    std::vector<char> ligne(texte, texte + longueur);
    ligne.push_back('\n');
    TxDisplayText(ligne.data(), static_cast<SInt32>(ligne.size()));
}

// The sheet's lines are written between DB() and FB(), each through ecrit_console. The current
// sheet is passed on untested: MnAdjustDebug disables both items that lead here while there is
// none.
void description(Boolean esthetique)
{
    AfficheC("Description VEKO-LDE");
    AfficheC("DB()");
    MContext contexte;
    McInitMContext(&contexte);
    (void)PrTransObjets(&contexte, &ecrit_console, FeGetFeuilleCourante(), esthetique);
    AfficheC("FB()");
}

void trace_selection()
{
    AfficheC("------ Liste des objets se'lectionne's ------");
    if (Feuille *f = FeGetFeuilleCourante())
        for (void *o : ListeCopie(f->selection))
            (void)ObTrace(static_cast<Objet>(o));
    AfficheC("-------------------------------------------");
    DaTrace();
    UInt32 maintenant = 0;
    GetDateTime(&maintenant);
    // The sum is unsigned and wraps modulo 2^32 before the cast; a result of 2^31 or more is
    // therefore handed over as a negative number.
    AfficheNb("dateMac= ", static_cast<SInt32>(maintenant + kDecalageDate));
    AfficheNb("g_temp_NbSetTaille    = ", static_cast<SInt32>(g_temp_NbSetTaille));
    AfficheNb("g_temp_NbCalculTaille = ", static_cast<SInt32>(g_temp_NbCalculTaille));
    ListeTrace();
}

// Each line gets a context of its own, so nothing one line leaves in it reaches the next. The
// context dies on return, and the line procedure must not keep its address.
void envoie(MnLigneProc traitement, const char *texte, SInt32 longueur)
{
    MContext contexte;
    McInitMContext(&contexte);
    traitement(&contexte, texte, longueur);
}

void vers_plateforme(MContext *contexte, const char *texte, SInt32 longueur)
{
    (void)CaEmettre(contexte, texte, longueur);
}

void vers_reception(MContext *contexte, const char *texte, SInt32 longueur)
{
    (void)DaReceptionMessage(contexte, texte, longueur);
}

// Any nonzero value counts as set: a flag holding 5 goes to 0, then to 1.
void bascule(UInt8 &drapeau)
{
    drapeau = drapeau ? 0 : 1;
}

} // namespace

/* The selection is cut into lines at CR, LF dropped; a line keeps at most
 * 255 characters. Without a selection, the current line goes whole or not
 * at all. */
void EmissionCommande(MnLigneProc traitement)
{
    // Zero or a negative size means no selection and falls through to the current line.
    const SInt16 taille = TxSelectIsThere();
    if (taille > 0) {
        std::vector<char> copie(static_cast<std::size_t>(taille));
        // The loop below goes by the count really copied, which may differ from the size asked
        // for.
        const SInt32 n = TxCopySelect(copie.data(), taille);
        char ligne[kCaLigneMax];
        SInt32 l = 0;
        bool signale = false;
        // An empty line is not sent, so two CRs in a row, or a CR LF pair, produce one command at
        // most. Clearing the flag lets each long line be reported once.
        auto fin_de_ligne = [&] {
            if (l > 0)
                envoie(traitement, ligne, l);
            l = 0;
            signale = false;
        };
        for (SInt32 i = 0; i < n; ++i) {
            const UInt8 c = static_cast<UInt8>(copie[static_cast<std::size_t>(i)]);
            if (c == kCR) {
                fin_de_ligne();
                continue;
            }
            if (c == kLF)
                continue;
            // What exceeds the buffer is dropped up to the next CR; it does not start a second
            // command.
            if (l < kCaLigneMax)
                ligne[l++] = static_cast<char>(c);
            if (l >= kCaLigneMax - 1 && !signale) {
                AfficheC("EmissionCommande: too long line");
                signale = true;
            }
        }
        // The last line may have no CR: "A CR B" sends A inside the loop and B here. If the text
        // ended with a CR, the length is 0 and nothing more goes out.
        fin_de_ligne();
        return;
    }
    char ligne[kCaLigneMax + 1];
    SInt32 longueur = 0;
    if (!TxGetLigneCourante(ligne, sizeof ligne, &longueur))
        return;
    if (longueur > kCaLigneMax) {
        AfficheC("Erreur:EmissionCommande: la ligne est trop longue?");
        return;
    }
    envoie(traitement, ligne, longueur);
}

void MnAdjustDebug(MenuHandle menu, EventRecord *)
{
    // Item 0 stands for the whole menu, so the single items can keep their old state until the
    // next call.
    if (g_DialogIsOn) {
        DisableItem(menu, 0);
        return;
    }
    EnableItem(menu, 0);
    const bool feuille = FeGetFeuilleCourante() != nullptr;
    for (SInt16 item : {kGraphe, kEsthetique}) {
        if (feuille)
            EnableItem(menu, item);
        else
            DisableItem(menu, item);
    }
    CheckItem(menu, kTraceIn, gTraceVEKO_IN != 0);
    CheckItem(menu, kTraceOut, gTraceVEKO_OUT != 0);
    CheckItem(menu, kFormalisme, gDebugFormalism != 0);
    CheckItem(menu, kOffScreen, g_OffScreenAvailable != 0);
    CheckItem(menu, kApparence, SqEnvAppearanceVersion() != 0);
    CheckItem(menu, kAttendre, g_attenteAvantDeQuitter != 0);
}

void MnDoDebug(SInt16 item, EventRecord *)
{
    switch (item) {
    case kGraphe:
        description(false);
        break;
    case kEsthetique:
        description(true);
        break;
    case kHierarchie:
        // Nothing is sent here: the command is only written to the console, for the user to send
        // with the item for that. The outgoing trace is set, not flipped, so choosing this twice
        // leaves it on.
        AfficheC("Envoyer la commande ci-dessous");
        gTraceVEKO_OUT = 1;
        AfficheC("DF(-2,1,1)");
        break;
    case kEnvoyer:
        EmissionCommande(&vers_plateforme);
        break;
    case kRecevoir:
        // The origin is marked as debug just for the duration of the call. Afterwards it becomes
        // kFromUser whatever it was before, so it must not be left at kFromDebug by an early exit
        // added in between.
        g_CommandFrom = kFromDebug;
        EmissionCommande(&vers_reception);
        g_CommandFrom = kFromUser;
        break;
    case kTraceIn:
        bascule(gTraceVEKO_IN);
        break;
    case kTraceOut:
        bascule(gTraceVEKO_OUT);
        break;
    case kFormalisme:
        bascule(gDebugFormalism);
        break;
    case kSelection:
        trace_selection();
        break;
    case kFenetres:
        SqWiTrace();
        break;
    case kOffScreen:
        bascule(g_OffScreenAvailable);
        break;
    case kApparence:
        // The argument is true exactly when the version is 0, which makes the item a toggle
        // between no Appearance and the calculated version.
        SqCalculateAppearanceVersion(SqEnvAppearanceVersion() == 0);
        break;
    case kAttendre:
        bascule(g_attenteAvantDeQuitter);
        break;
    default:
        TxPutErrorMessage("Do MenuDebug:default");
        break;
    }
}

/* The console's key procedure: Enter interprets the selection or the
 * current line as received commands. */
void MnConsoleKey(SInt16 caractere, SInt16, EventRecord *)
{
    if (caractere == kToucheEnter) {
        g_CommandFrom = kFromDebug;
        EmissionCommande(&vers_reception);
        g_CommandFrom = kFromUser;
    }
}

// If the menu resource is absent the Debug menu is left out, but the console's key procedure is
// still installed.
void MnInitEnd()
{
    MenuHandle debug = GetMenu(kMenuDebug);
    if (debug)
        SqAddMenu(debug, &MnAdjustDebug, &MnDoDebug, nullptr);
    TxSetKey(&MnConsoleKey, 0, 1);
}
