/* The link of the reception chain that takes the platform's dialog,
 * question and result commands: it reads each keyword's arguments and
 * calls its handler; any other line goes on to the graph windows' link. */
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/dialogues.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/re_resultats.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"

#include "editor/model/console.h"
#include "editor/model/fichier.h"
#include "editor/shell/prefs.h"
#include "editor/shell/sq.h"

#include <cstring>
#include <string>

namespace {

// Takes the current command line, packs its first two characters into a key, and either hands the
// line on to WiReceptionMessage or reads it here. A Lecteur holds the cursor and lire walks the
// arguments with it, calling a Cc handler once the line has been read. The outcome travels back as
// a small number that DiReceptionMessage turns into noErr, paramErr or a hand-over to the next
// link. The QQ handler and the start-up of the dialogs and results modules are here too.
constexpr OSErr kRecuErreur = paramErr;
constexpr SInt16 kPlateformeAncienne = 1;
constexpr SInt16 kPlateformeNouvelle = 2;

// Being constexpr, the key can serve as a case label. The unsigned casts keep a character above
// 127 from being sign-extended into the other byte. Case counts: 'F','R' gives 0x4652 and 'F','r'
// gives 0x4672, two different keywords.
constexpr int cle(char a, char b)
{
    return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b);
}

/* The arguments of one keyword, read in order: each call answers false at
 * the first reader failure and the line then fails. */
class Lecteur {
public:
    // The cursor must stand just after the two letters of the keyword, since ouvrante comes first.
    explicit Lecteur(const char *curseur) : c_(curseur) {}
    bool ouvrante() { return CaSauteOuvrante(&c_); }
    bool fermante() { return CaSauteFermante(&c_); }
    // Only looks: the cursor is passed by value and stays put, so fermante must still be called
    // afterwards to consume the parenthesis.
    bool finie() const { return CaIsFermante(c_); }
    /* The first argument (no comma before it). */
    bool entier(SInt32 &v, bool optionnel = false) { return CaGetNumerique(&c_, &v, optionnel); }
    // Text and length are filled together and must travel together to the handlers.
    bool chaine(CaChaine &s, bool optionnel = false) { return CaGetChaine(&c_, &s.texte, &s.longueur, optionnel); }
    /* The next ones, each after its comma. */
    bool puisEntier(SInt32 &v, bool optionnel = false) { return CaSauteVirgule(&c_) && entier(v, optionnel); }
    // The optional flag concerns the value alone; the comma is still demanded. An argument that
    // may be missing along with its comma therefore needs a finie() test first, as AQ, MT and TQ
    // do.
    bool puisChaine(CaChaine &s, bool optionnel = false) { return CaSauteVirgule(&c_) && chaine(s, optionnel); }

private:
    // Points into the caller's line and owns nothing; the line must outlive the reader.
    const char *c_;
};

// Falls back on the current document both when there is no context and when the context has no
// document attached.
Fichier *documentDe(MContext *contexte)
{
    Fichier *f = contexte ? McGetFichier(contexte) : nullptr;
    return f ? f : FiGetFichierCourant();
}

/* MO: a message for the user, shown as its type says. */
SInt16 message(SInt32 type, const CaChaine &texte)
{
    // The copy adds the ending zero that the C string calls below need, as the argument comes as a
    // pointer and a length. A null text must come with length 0.
    const std::string t(texte.texte ? texte.texte : "", static_cast<std::size_t>(texte.longueur));
    switch (type) {
    case 1:
        TxPutWarningMessage(t.c_str());
        return 1;
    case 2: {
        Str255 p;
        // A Str255 has one length byte and room for 255 characters, so a text of 300 is cut to its
        // first 255 before the copy.
        const std::size_t n = t.size() > 255 ? 255 : t.size();
        p[0] = static_cast<UInt8>(n);
        std::memcpy(p + 1, t.data(), n);
        SqAlert(p);
        return 1;
    }
    case 3:
    case 4:
        AfficheC(t.c_str());
        return 1;
    default:
        // Returning 0 makes the whole line fail with paramErr, besides the message.
        TxPutErrorMessage("unknown Message Type");
        return 0;
    }
}

/* Reads one keyword's arguments and calls its handler: 1 taken, 0 failed
 * (syntax or handler), -1 not a keyword of this link. */
SInt16 lire(MContext *contexte, int k, Lecteur &a, const char *ligne, SInt32 longueur)
{
    // Zeroed so that arguments a short line leaves out reach the handler as 0, or as a null text
    // of length 0.
    SInt32 n[8] = {};
    CaChaine s[4] = {};
    switch (k) {
    case cle('A', 'D'):
        // The pattern of most cases: the && chain stops at the first failure, and the handler runs
        // only after the closing parenthesis was read, so a malformed line has no effect.
        return a.entier(n[0]) && a.fermante() ? CcAD(n[0]) : 0;
    case cle('A', 'Q'): {
        if (!(a.chaine(s[0]) && a.puisChaine(s[1]) && a.puisEntier(n[0]) && a.puisEntier(n[1], true) &&
              a.puisEntier(n[2], true) && a.puisEntier(n[3], true) && a.puisEntier(n[4], true) &&
              a.puisChaine(s[2], true)))
            return 0;
        // Set before the read, because the last number may be absent together with its comma; it
        // then counts as 1. If something does follow, it must be a number.
        n[5] = 1;
        if (!a.finie() && !a.puisEntier(n[5]))
            return 0;
        if (!a.fermante())
            return 0;
        // Here and for the next argument a zero stands for the default of 1; the other optional
        // numbers go to the handler as read.
        if (n[3] == 0)
            n[3] = 1;
        if (n[4] == 0)
            n[4] = 1;
        return CcAQ(contexte, s[0].texte, s[0].longueur, s[1].texte, s[1].longueur, n[0], n[1], n[2], n[3], n[4],
                    s[2].texte, s[2].longueur, n[5]);
    }
    case cle('C', 'E'):
        if (!(a.entier(n[0]) && a.puisEntier(n[1]) && a.puisEntier(n[2]) && a.puisChaine(s[0]) &&
              a.puisChaine(s[1]) && a.puisChaine(s[2]) && a.puisEntier(n[3]) && a.puisEntier(n[4]) &&
              a.puisChaine(s[3], true) && a.fermante()))
            return 0;
        return CcCE(n[0], n[1], n[2], s[0].texte, s[0].longueur, s[1].texte, s[1].longueur, s[2].texte,
                    s[2].longueur, n[3], n[4], s[3].texte, s[3].longueur);
    case cle('C', 'Q'):
        return a.chaine(s[0]) && a.puisEntier(n[0]) && a.puisEntier(n[1]) && a.fermante()
                   ? CcCQ(contexte, s[0].texte, s[0].longueur, n[0], n[1])
                   : 0;
    case cle('C', 'R'):
        return a.entier(n[0]) && a.fermante() ? CcCR(contexte, n[0]) : 0;
    case cle('D', 'B'):
        return a.fermante() ? CcDB(contexte) : 0;
    case cle('D', 'C'):
        // Only the syntax is checked. Answering 1 ends the line here instead of sending it on to
        // the next link; FF does the same.
        return a.fermante() ? 1 : 0;
    case cle('D', 'E'):
        // Two forms are accepted: no arguments at all, passed on as a null text, or a string
        // followed by a number. The empty form must be tested first, since chaine would have
        // nothing to read.
        if (a.finie())
            return a.fermante() ? CcDE(contexte, nullptr, 0, 0) : 0;
        return a.chaine(s[0]) && a.puisEntier(n[0]) && a.fermante()
                   ? CcDE(contexte, s[0].texte, s[0].longueur, n[0])
                   : 0;
    case cle('D', 'G'):
        return a.entier(n[0]) && a.fermante() ? CcDG(n[0]) : 0;
    case cle('D', 'Q'):
        return a.fermante() ? CcDQ(contexte) : 0;
    case cle('D', 'R'):
        return a.fermante() ? CcDR(contexte) : 0;
    case cle('D', 'S'):
        return a.entier(n[0]) && a.puisChaine(s[0]) && a.fermante() ? CcDS(n[0], s[0].texte, s[0].longueur) : 0;
    case cle('E', 'Q'):
        return a.chaine(s[0]) && a.fermante() ? CcEQ(contexte, s[0].texte, s[0].longueur) : 0;
    case cle('F', 'B'):
        return a.fermante() ? CcFB(contexte) : 0;
    case cle('F', 'E'):
        return a.fermante() ? CcFE(contexte) : 0;
    case cle('F', 'F'):
        return a.fermante() ? 1 : 0;
    case cle('F', 'Q'):
        return a.fermante() ? CcFQ(contexte) : 0;
    case cle('F', 'R'):
        if (a.finie()) {
            if (!a.fermante())
                return 0;
            // Without an argument the newer platform's type comes from the document, the one an Fr
            // line sets; under another platform it is 1. An explicit number, as in FR(3), is
            // passed as it stands.
            const SInt32 type = PfGetFrameWork() == kPlateformeNouvelle
                                    ? static_cast<SInt32>(FiGetTypeFR(documentDe(contexte)))
                                    : 1;
            return CcFR(contexte, type);
        }
        return a.entier(n[0]) && a.fermante() ? CcFR(contexte, n[0]) : 0;
    case cle('F', 'r'):
        // Answers -1 before touching the arguments, so that the caller sends the line on.
        // DiReceptionMessage makes the same test earlier, before it asks for the parenthesis.
        if (PfGetFrameWork() != kPlateformeNouvelle)
            return -1;
        if (!(a.entier(n[0]) && a.fermante()))
            return 0;
        FiSetTypeFR(documentDe(contexte), static_cast<UInt32>(n[0]));
        return 1;
    case cle('H', 'D'):
        return a.entier(n[0]) && a.fermante() ? CcHD(n[0]) : 0;
    case cle('H', 'Q'):
        return a.chaine(s[0]) && a.puisChaine(s[1]) && a.fermante()
                   ? CcHQ(contexte, s[0].texte, s[0].longueur, s[1].texte, s[1].longueur)
                   : 0;
    case cle('M', 'O'):
        return a.entier(n[0]) && a.puisChaine(s[0]) && a.fermante() ? message(n[0], s[0]) : 0;
    case cle('M', 'T'):
        // ReSaveVEKO is offered the whole line first, keyword included. When it takes the line,
        // the arguments are not read here and CcMT is not called.
        if (ReSaveVEKO(contexte, ligne, longueur))
            return 1;
        // The last two numbers may be dropped from the end: MT(3,5:Hello) calls CcMT with 0 and 0,
        // and one extra number fills n[1] and leaves n[2] at 0.
        return a.entier(n[0]) && a.puisChaine(s[0]) && (a.finie() || a.puisEntier(n[1], true)) &&
                       (a.finie() || a.puisEntier(n[2], true)) && a.fermante()
                   ? CcMT(contexte, n[0], s[0].texte, s[0].longueur, n[1], n[2])
                   : 0;
    case cle('M', 'E'):
        if (!a.entier(n[0]))
            return 0;
        // Only a first number of -2 brings three more. With any other value they stay 0, and extra
        // arguments make fermante fail.
        if (n[0] == -2 && !(a.puisEntier(n[1]) && a.puisEntier(n[2]) && a.puisEntier(n[3])))
            return 0;
        return a.fermante() ? CcME(contexte, n[0], n[1], n[2], n[3]) : 0;
    case cle('Q', 'Q'):
        return a.entier(n[0]) && a.fermante() ? CcQQ(contexte, n[0]) : 0;
    case cle('R', 'I'):
        return a.entier(n[0]) && a.puisEntier(n[1]) && a.puisChaine(s[0]) && a.fermante()
                   ? CcRI(n[0], n[1], s[0].texte, s[0].longueur)
                   : 0;
    case cle('R', 'M'):
        return a.entier(n[0]) && a.fermante() ? CcRM(contexte, n[0]) : 0;
    case cle('R', 'O'):
        if (!a.entier(n[0]))
            return 0;
        // Same rule as ME, but -2 brings two more numbers here.
        if (n[0] == -2 && !(a.puisEntier(n[1]) && a.puisEntier(n[2])))
            return 0;
        return a.fermante() ? CcRO(contexte, n[0], n[1], n[2]) : 0;
    case cle('R', 'Q'):
        return a.chaine(s[0]) && a.puisChaine(s[1]) && a.puisEntier(n[0]) && a.fermante()
                   ? CcRQ(contexte, s[0].texte, s[0].longueur, s[1].texte, s[1].longueur, n[0])
                   : 0;
    case cle('R', 'T'):
        return a.chaine(s[0]) && a.fermante() ? CcRT(contexte, s[0].texte, s[0].longueur) : 0;
    case cle('S', 'Q'):
        return a.chaine(s[0]) && a.fermante() ? CcSQ(contexte, s[0].texte, s[0].longueur) : 0;
    case cle('T', 'Q'):
        if (!(a.chaine(s[0]) && a.puisChaine(s[1]) && a.puisEntier(n[0])))
            return 0;
        // The third string may be left out with its comma; CcTQ then gets a null text of length 0.
        if (!a.finie() && !a.puisChaine(s[2], true))
            return 0;
        return a.fermante() ? CcTQ(contexte, s[0].texte, s[0].longueur, s[1].texte, s[1].longueur, n[0],
                                   s[2].texte, s[2].longueur)
                            : 0;
    case cle('T', 'R'):
        return a.chaine(s[0]) && a.fermante() ? CcTR(contexte, s[0].texte, s[0].longueur) : 0;
    case cle('V', 'Q'):
        return a.chaine(s[0]) && a.fermante() ? CcVQ(contexte, s[0].texte, s[0].longueur) : 0;
    default:
        return -1;
    }
}

// Repeats the case labels of lire so that a foreign line is recognised before an opening
// parenthesis is demanded of it. A new keyword must be added to both lists: if it is only in lire,
// the line is forwarded and its case is never reached.
bool estCle(int k)
{
    switch (k) {
    case cle('A', 'D'): case cle('A', 'Q'): case cle('C', 'E'): case cle('C', 'Q'): case cle('C', 'R'):
    case cle('D', 'B'): case cle('D', 'C'): case cle('D', 'E'): case cle('D', 'G'): case cle('D', 'Q'):
    case cle('D', 'R'): case cle('D', 'S'): case cle('E', 'Q'): case cle('F', 'B'): case cle('F', 'E'):
    case cle('F', 'F'): case cle('F', 'Q'): case cle('F', 'R'): case cle('F', 'r'): case cle('H', 'D'):
    case cle('H', 'Q'): case cle('M', 'O'): case cle('M', 'T'): case cle('M', 'E'): case cle('Q', 'Q'):
    case cle('R', 'I'): case cle('R', 'M'): case cle('R', 'O'): case cle('R', 'Q'): case cle('R', 'T'):
    case cle('S', 'Q'): case cle('T', 'Q'): case cle('T', 'R'): case cle('V', 'Q'):
        return true;
    default:
        return false;
    }
}

} // namespace

// The text and length parameters are left unnamed: the line is the one CaRestoreCommande gives
// back.
OSErr DiReceptionMessage(MContext *contexte, const char *, SInt32)
{
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    // The key needs two characters; a shorter or empty line is forwarded before t[0] and t[1] are
    // read.
    if (n < 2)
        return WiReceptionMessage(contexte, t, n);
    const int k = cle(t[0], t[1]);
    /* Fr is the newer platform's only: under the older one it is not a
     * keyword of this link. */
    if (!estCle(k) || (k == cle('F', 'r') && PfGetFrameWork() != kPlateformeNouvelle))
        return WiReceptionMessage(contexte, t, n);
    Lecteur a(t + 2);
    if (!a.ouvrante())
        return kRecuErreur;
    // The full line goes along with the reader because MT needs it from its first letter.
    const SInt16 r = lire(contexte, k, a, t, n);
    if (r < 0)
        return WiReceptionMessage(contexte, t, n);
    // Any nonzero answer of a handler counts as success, and 0 becomes paramErr whether syntax or
    // handler failed.
    return r ? OSErr{noErr} : kRecuErreur;
}

/* ---- QQ: the platform's qualifier state of the model ------------------------- */

SInt16 CcQQ(MContext *contexte, SInt32 q)
{
    Fichier *f = documentDe(contexte);
    const SInt16 cadre = PfGetFrameWork();
    switch (q) {
    case 1:
        // The line is still counted as taken, so the platform gets no error for it, only the user
        // a message.
        if (cadre != kPlateformeAncienne) {
            TxPutErrorMessage("Cc QQ:qualifierState 1 from the newer platform");
            return 1;
        }
        // While the document is in WAIT_CHECK, a services line is run through the chain as though
        // it had been received. It has its own context, and sizeof less one leaves the ending zero
        // out of the length: 14 characters here.
        if (FiGetCheck(f) == WAIT_CHECK) {
            static const char kServices[] = "SQ(8:Services)";
            MContext nouveau;
            McInitMContext(&nouveau);
            // Saved and put back around the nested call. While the value is kFromPlatform, the
            // interactive emission sends nothing; leaving it set would silence the user's own
            // later changes.
            const SInt16 avant = g_CommandFrom;
            g_CommandFrom = kFromPlatform;
            (void)DaReceptionMessage(&nouveau, kServices, static_cast<SInt32>(sizeof kServices - 1));
            g_CommandFrom = avant;
        }
        // Done after the nested line and whatever the previous state was, so this value is the one
        // that remains.
        FiSetCheck(f, kFiCheckAnnonce);
        return 1;
    case 2:
        if (cadre == kPlateformeAncienne) {
            FiSetCheck(f, kFiCheckRefuse);
            return 1;
        }
        if (cadre == kPlateformeNouvelle) {
            // The newer platform's state 2 leaves the document's check state alone and only clears
            // the temporary disabling of the menu.
            FiSetZentaroMenuTempDisable(f, 0);
            return 1;
        }
        TxPutErrorMessage("Cc QQ:unknown platform");
        return 0;
    case 3:
        if (cadre == kPlateformeAncienne) {
            // A repeated state 3 does nothing once the check is done; the newer platform's branch
            // sets the state directly instead of going through FiValidateCheck.
            if (FiGetCheck(f) != kFiCheckFait)
                FiValidateCheck(f);
            return 1;
        }
        if (cadre == kPlateformeNouvelle) {
            FiSetCheck(f, kFiCheckFait);
            FiSetZentaroMenuTempDisable(f, 0);
            return 1;
        }
        TxPutErrorMessage("CcQQ:unknown platform");
        return 0;
    default:
        TxPutErrorMessage("Cc QQ:unknown qualifierState");
        return 0;
    }
}

/* ---- Start-up ------------------------------------------------------------------ */

void MDInit()
{
    // Needed before the first CE line is received, as the dialog list is set up empty here.
    DiDialoguesInit();
    ReInit();
}
