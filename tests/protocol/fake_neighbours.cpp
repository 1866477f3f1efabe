/* The neighbours of the command language, linked in place of the pending
 * stops. */
#include "tests/protocol/fake_neighbours.h"
#include "tests/protocol/counted_text.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/formalism.h"
#include "editor/model/projet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/services.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/sq.h"

#include <gtest/gtest.h>

namespace lorvo_test {

ProtocolFakes g_protocol;

void reset_protocol_fakes()
{
    // Replacing the whole structure also drops the avantAT hook, the recorded sends and the
    // registered task, so nothing a test scripted leaks into the next one.
    g_protocol = ProtocolFakes{};
}

// Walks the bytes with one position, reading a length and then that many characters. The bytes 0,
// 0, 0, 2, F, S give n = 2, move the position from 0 to 4 to 6 and yield the single line FS. An
// empty send yields no lines.
std::vector<std::string> frames_of(const std::vector<unsigned char> &envoi)
{
    std::vector<std::string> lignes;
    std::size_t at = 0;
    while (at < envoi.size()) {
        // The loop condition keeps at below the size, so this unsigned subtraction cannot wrap.
        // After a failure the lines already read are still returned.
        if (envoi.size() - at < 4) {
            ADD_FAILURE() << "a send ends inside a length word";
            break;
        }
        const std::size_t n = static_cast<std::size_t>(envoi[at]) << 24 | static_cast<std::size_t>(envoi[at + 1]) << 16 |
                              static_cast<std::size_t>(envoi[at + 2]) << 8 | envoi[at + 3];
        at += 4;
        // Comparing n with what remains, rather than adding it to the position, keeps a huge
        // length word from overflowing the sum.
        if (envoi.size() - at < n) {
            ADD_FAILURE() << "a line is split across two sends";
            break;
        }
        lignes.emplace_back(reinterpret_cast<const char *>(envoi.data() + at), n);
        at += n;
    }
    return lignes;
}

} // namespace lorvo_test

using lorvo_test::g_protocol;

namespace {

std::string chaine(const char *texte, SInt32 longueur)
{
    return lorvo_test::counted_text(texte, longueur);
}

std::string chaine(CaChaine c)
{
    return lorvo_test::counted_text(c);
}

// The common end of the keyword handlers: it records the call and gives the scripted answer. The
// context is copied by value, so the test can inspect it as it stood at the call even if the
// caller changes it later. A null context leaves the previous copy and contexteVu as they were.
SInt16 appel(MContext *contexte, const std::string &texte)
{
    g_protocol.appels.push_back(texte);
    if (contexte) {
        g_protocol.dernierContexte = *contexte;
        g_protocol.contexteVu = true;
    }
    return g_protocol.reponse;
}

/* The rest of the line up to its ")" as the forms of AT, ET and OB would
 * read it: integers and counted strings separated by ",". */
SInt16 lireLibre(MContext *contexte, const char *nom, const char **curseur)
{
    // Text is gathered locally and recorded at the very end, so a malformed line returns 0 and
    // leaves no trace in appels.
    std::string t = nom;
    for (;;) {
        SInt32 v = 0;
        const char *s = nullptr;
        SInt32 n = 0;
        // The start is kept because a counted string also begins with a number. For 12,3:abc) the
        // 12 is taken as an integer; the 3 is followed by a colon, so the cursor goes back before
        // it and the item is read again as a string.
        const char *avant = *curseur;
        if (CaGetNumerique(curseur, &v) && !CaComparaison(*curseur, ":")) {
            t += " " + std::to_string(v);
        } else {
            *curseur = avant;
            if (!CaGetChaine(curseur, &s, &n))
                return 0;
            t += " " + chaine(s, n);
        }
        // This only looks at the closing parenthesis; it is consumed after the loop, so the
        // caller's cursor ends up past it on success.
        if (CaIsFermante(*curseur))
            break;
        if (!CaSauteVirgule(curseur))
            return 0;
    }
    if (!CaSauteFermante(curseur))
        return 0;
    return appel(contexte, t);
}

} // namespace

UInt8 gTraceVEKO_IN = 0;
UInt8 gTraceVEKO_OUT = 0;
UInt8 gDebugFormalism = 0;

/* ---- Transport ------------------------------------------------------------ */

void TCPClearBuffer()
{
    g_protocol.tampon.clear();
}

Boolean TCPAddedToBuffer(ConstStr255Param ligne)
{
    // The 4 is the length word that precedes each line. With 4000 bytes already held, a line of 92
    // fits exactly and one of 93 is refused, leaving the buffer as it was.
    if (g_protocol.tampon.size() + ligne[0] + 4 > 4096)
        return false;
    // A Pascal string holds at most 255 characters, so its count fills just the last byte of the
    // big-endian length word.
    const unsigned char longueur[4] = {0, 0, 0, ligne[0]};
    g_protocol.tampon.insert(g_protocol.tampon.end(), longueur, longueur + 4);
    g_protocol.tampon.insert(g_protocol.tampon.end(), ligne + 1, ligne + 1 + ligne[0]);
    return true;
}

// The buffer is kept after a send, whether it went out or was refused. A caller must clear it
// before filling it for the next send, or the old lines would go out again.
OSErr TCPSendBuffer()
{
    if (g_protocol.resultatEnvoi != noErr) {
        g_protocol.envoisEchoues++;
        return g_protocol.resultatEnvoi;
    }
    g_protocol.envois.push_back(g_protocol.tampon);
    return noErr;
}

Boolean TCPPlein()
{
    // The same flag answers for RmPlein, so a test cannot make the two disagree.
    return g_protocol.plein;
}

StreamPtr TCPGetStream()
{
    return g_protocol.flux;
}

Boolean RmPlein()
{
    return g_protocol.plein;
}

void UtInit()
{
    g_protocol.appels.push_back("UtInit");
}

void GaInit()
{
    g_protocol.appels.push_back("GaInit");
}

/* ---- Shell ------------------------------------------------------------------ */

void CuSetCurseurRapide(SInt16 n)
{
    g_protocol.appels.push_back("CuSetCurseurRapide " + std::to_string(n));
}

void CuWait(SInt16 raison)
{
    g_protocol.appels.push_back("CuWait " + std::to_string(raison));
}

void CuEndWait(SInt16 raison)
{
    g_protocol.appels.push_back("CuEndWait " + std::to_string(raison));
}

void SqAddBackground2(SqTacheProc tache, SInt16 priorite, const char *nom)
{
    // The name and priority are kept as text to compare, and the procedure itself so that a test
    // can call it as the background loop would.
    g_protocol.taches.push_back(std::string(nom) + " " + std::to_string(priorite));
    g_protocol.tache = tache;
}

/* ---- Views and sheets --------------------------------------------------------- */

Fenetre *FnGetFenetreDestination()
{
    return g_protocol.destination;
}

void FnPasseText(MContext *, const char *texte, SInt32 longueur)
{
    g_protocol.textes.emplace_back(texte, static_cast<std::size_t>(longueur));
}

// The three accessors pass null along, so with no destination set a chain from view to sheet to
// document or formalism ends in null rather than a crash.
Feuille *FnGetFeuille(Fenetre *fenetre)
{
    return fenetre ? fenetre->feuille : nullptr;
}

Fichier *FeGetFichier(Feuille *feuille)
{
    return feuille ? feuille->fichier : nullptr;
}

Formalism *FeGetFormalism(Feuille *feuille)
{
    return feuille ? feuille->formalism : nullptr;
}

/* ---- Keyword handlers ---------------------------------------------------------- */

SInt16 CcAS(MContext *c, const char *t1, SInt32 l1, const char *t2, SInt32 l2)
{
    return appel(c, "CcAS " + chaine(t1, l1) + " " + chaine(t2, l2));
}

SInt16 CcFS(MContext *c)
{
    return appel(c, "CcFS");
}

SInt16 CcKO(MContext *c, SInt32 v1, const char *t, SInt32 l, SInt32 v2)
{
    return appel(c, "CcKO " + std::to_string(v1) + " " + chaine(t, l) + " " + std::to_string(v2));
}

SInt16 CcOS(MContext *c, const char *t, SInt32 l)
{
    return appel(c, "CcOS " + chaine(t, l));
}

SInt16 CcRS(MContext *c, const char *t, SInt32 l)
{
    return appel(c, "CcRS " + chaine(t, l));
}

SInt16 CcSS(MContext *c)
{
    return appel(c, "CcSS");
}

SInt16 CcOC(MContext *c, SInt32 v1, SInt32 v2)
{
    return appel(c, "CcOC " + std::to_string(v1) + " " + std::to_string(v2));
}

SInt16 CcSC(MContext *c, const char *t, SInt32 l)
{
    return appel(c, "CcSC " + chaine(t, l));
}

SInt16 CcVE(MContext *c, const char *t, SInt32 l)
{
    return appel(c, "CcVE " + chaine(t, l));
}

SInt16 CcAT(MContext *c, const char **curseur)
{
    // The hook runs before the cursor is read, so lines it interprets in between are recorded
    // ahead of this call, and CcAT must still find its own arguments intact afterwards.
    if (g_protocol.avantAT)
        g_protocol.avantAT(c);
    return lireLibre(c, "CcAT", curseur);
}

SInt16 CcET(MContext *c, const char **curseur)
{
    return lireLibre(c, "CcET", curseur);
}

SInt16 CcOB(MContext *c, const char **curseur)
{
    return lireLibre(c, "CcOB", curseur);
}

SInt16 CcSO(MContext *c, CaChaine nom, CaChaine definition)
{
    return appel(c, "CcSO " + chaine(nom) + " " + chaine(definition));
}

SInt16 CcAU(MContext *c, SInt32 a, SInt32 b, SInt32 d)
{
    return appel(c, "CcAU " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d));
}

SInt16 CcAU2(MContext *c, CaChaine k, CaChaine dep, CaChaine attDep, SInt32 modeDep, CaChaine arr, CaChaine attArr,
             SInt32 modeArr)
{
    // The record follows the parameter order, so swapping the departure and arrival groups would
    // show up as a different string.
    return appel(c, "CcAU2 " + chaine(k) + " " + chaine(dep) + " " + chaine(attDep) + " " + std::to_string(modeDep) +
                        " " + chaine(arr) + " " + chaine(attArr) + " " + std::to_string(modeArr));
}

SInt16 CcEY(MContext *c, const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8])
{
    // The text is built by a helper outside this module, which gives tests a way to form the
    // expected string from the same values.
    return appel(c, lorvo_test::ey_call(noms, valeur, police, style));
}

SInt16 CcFA(MContext *c)
{
    return appel(c, "CcFA");
}

SInt16 CcTL(MContext *c)
{
    return appel(c, "CcTL");
}

SInt16 CcFL(MContext *c)
{
    return appel(c, "CcFL");
}

SInt16 CcVI(MContext *c, const char *nom, SInt32 lgNom, const char *commentaire, SInt32 lgCommentaire, SInt16 v1,
            SInt16 v2)
{
    return appel(c, "CcVI " + chaine(nom, lgNom) + " " + chaine(commentaire, lgCommentaire) + " " +
                        std::to_string(v1) + " " + std::to_string(v2));
}

/* The formalism's handlers, as far as the chain reaches them. */
SInt16 CcDO(Formalism *f, const char *ni, UInt16 li, const char *ne, UInt16 le, UInt32 flags)
{
    // These two handlers get a formalism instead of a context. It is recorded as F when present
    // and as a dash when null, and the null context passed on leaves dernierContexte showing the
    // last handler that had one.
    return appel(nullptr, std::string("CcDO ") + (f ? "F " : "- ") + chaine(ni, li) + " " + chaine(ne, le) + " " +
                              std::to_string(flags));
}

SInt16 CcVM(Formalism *f, UInt16 a, UInt16 b, UInt16 d)
{
    return appel(nullptr, std::string("CcVM ") + (f ? "F " : "- ") + std::to_string(a) + " " + std::to_string(b) +
                              " " + std::to_string(d));
}
