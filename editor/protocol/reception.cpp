/* The entry of the reception chain and the links of the formalism
 * definition, the connection and the service list. */
#include "editor/protocol/reception.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/formalism.h"
#include "editor/model/hooks.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/services.h"
#include "editor/shell/debug.h"

#include <algorithm>
#include <cstring>
#include <string>

// Where the line being read comes from. Callers of DaReceptionMessage set it first: recevoir
// complains when it is still kFromUser, the trace takes its prefix from it, and handlers of the
// results protocol change their behaviour with it.
SInt16 g_CommandFrom = kFromUser;

// constinit has the table filled at compile time, so it is complete before any static initialiser
// runs. The reception code calls these handlers through the table, so replacing an entry redirects
// its keyword. The entries must follow the order of the fields in CommandHandlers.
constinit CommandHandlers gCommandHandlers{
    .PrReceptionMessage = PrReceptionMessage,
    .FnPasseText = FnPasseText,
    .UtInit = UtInit,
    .GaInit = GaInit,
    .CcAS = CcAS,
    .CcFS = CcFS,
    .CcKO = CcKO,
    .CcOS = CcOS,
    .CcRS = CcRS,
    .CcSS = CcSS,
    .CcOC = CcOC,
    .CcSC = CcSC,
    .CcVE = CcVE,
    .CcAT = CcAT,
    .CcET = CcET,
    .CcOB = CcOB,
    .CcSO = CcSO,
    .CcAU = CcAU,
    .CcAU2 = CcAU2,
    .CcEY = CcEY,
    .CcFA = CcFA,
    .CcTL = CcTL,
    .CcFL = CcFL,
    .CcVI = CcVI,
    .CcDO = CcDO,
    .CcVM = CcVM,
    .CcDA = CcDA,
};

namespace {

// recevoir treats the three codes differently: after an error it displays the offending line,
// whereas lack of memory and a requested stop go back to the caller without it.
constexpr OSErr kRecuErreur = paramErr;
constexpr OSErr kRecuMemoire = memFullErr;
constexpr OSErr kRecuArret = -4;

// Set by a TO line. From then on lines are stored as text without being interpreted, so no line
// can end this state: only DaInit and DaFinLecture do.
UInt8 g_texteSeul = 0;

// While fichier is not 0, recevoir refuses every line and DaAnnonceLigne ignores it. The other two
// values are only stored here.
struct FichierExterne {
    SInt32 tag;
    SInt32 fichier;
    SInt32 valeur;
};
FichierExterne g_externe = {0, 0, 0};

/* An error line made of a message and bytes that may hold anything. */
void afficherErreur(const char *message, const char *texte, SInt32 longueur)
{
    // The bytes are appended by their length, so a zero among them does not cut the message. The
    // console's level is noted and put back, because it applies to whatever is displayed next.
    std::string t = "### ";
    t += message;
    t.append(texte, static_cast<std::size_t>(longueur));
    t += '\n';
    const SInt16 niveau = TxGetNiveau();
    TxSetNiveau(kTxNiveauError);
    TxDisplayText(t.data(), static_cast<SInt32>(t.size()));
    TxSetNiveau(niveau);
}

const char *prefixeTrace(SInt16 origine)
{
    // Each prefix is five characters long with " <-" from the second on. recevoir recognises and
    // skips echoed lines by exactly this shape, so a new prefix has to keep it.
    switch (origine) {
    case kFromPlatform:
        return "  <- ";
    case kFromFile:
        return "f <- ";
    case kFromPaste:
        return "p <- ";
    case kFromResults:
        return "r <- ";
    case kFromDebug:
        return "h <- ";
    default:
        return "? <- ";
    }
}

/* The arguments of one keyword, read in order from the current line: each
 * call answers false at the first reader failure, and the link then gives
 * -50 without calling the handler. */
class Arguments {
public:
    // Holds a pointer into the line, not a copy, so the line must stay in place while the
    // arguments are read. Each successful reader leaves the cursor after what it has read.
    explicit Arguments(const char *curseur) : curseur_(curseur) {}

    bool ouvrante() { return CaSauteOuvrante(&curseur_); }
    bool virgule() { return CaSauteVirgule(&curseur_); }
    bool fermante() { return CaSauteFermante(&curseur_); }
    bool entier(SInt32 &v, bool optionnel = false) { return CaGetNumerique(&curseur_, &v, optionnel); }
    bool chaine(CaChaine &c, bool optionnel = false)
    {
        return CaGetChaine(&curseur_, &c.texte, &c.longueur, optionnel);
    }
    /* Integers each preceded by ",". */
    bool entiersApres(SInt32 *v, int n)
    {
        // Each value needs its own comma in front: on ",5,7" with n at 2, v receives 5 and 7.
        // After a failure the values already read stay in v.
        for (int i = 0; i < n; i++)
            if (!virgule() || !entier(v[i]))
                return false;
        return true;
    }
    // Given by reference so that lireAU can go back after looking ahead, and so that handlers such
    // as CcAT can read the rest of the line themselves.
    const char *&curseur() { return curseur_; }
    /* The next character is that one (and the line goes on). */
    bool devant(char c) const { return CaComparaison(curseur_, std::string(1, c).c_str()); }

private:
    const char *curseur_;
};

UInt16 longueur16(SInt32 n)
{
    // Clamped rather than cast, since a cast would keep the low 16 bits: 70000 gives 65535 and not
    // 4464, and a negative length gives 0.
    return static_cast<UInt16>(std::clamp<SInt32>(n, 0, 0xFFFF));
}

/* EC: the same value comes back, as 16 bits. */
void echo(SInt32 valeur)
{
    StrPCCpy(bufferP, "EC(");
    // The cast keeps the low 16 bits, so EC(70000) is answered with 4464. The answer is built in
    // the shared bufferP, which has to be sent before anything else is written there.
    CaAjouteShort(static_cast<SInt16>(valeur));
    StrPCCat(bufferP, ")");
    CaEmettreBufferP();
}

/* The two forms of AU: three numbers, or names. Answers the handler's
 * result, or -1 after a reader failure. */
SInt16 lireAU(MContext *contexte, Arguments &a)
{
    const char *debut = a.curseur();
    SInt32 n = 0;
    // A string argument begins with its length and a colon, so a first number followed by ":" is
    // the start of a name, and one followed by a comma belongs to the numeric form.
    bool parNoms = a.entier(n) && a.devant(':');
    /* The form the writers give: -2, the seven fields of the named form,
     * and an empty ninth field. */
    bool ecrite = false;
    // A -2 alone does not decide, as it could be the first of three numbers. The value after the
    // comma is tried too: only a colon behind it shows that names follow.
    if (!parNoms && n == -2 && a.virgule()) {
        const char *apres = a.curseur();
        SInt32 m = 0;
        ecrite = a.entier(m) && a.devant(':');
        a.curseur() = apres;
    }
    if (parNoms || ecrite) {
        // Looking ahead has moved the cursor past a length. The plain named form starts again at
        // the first argument; the written form was already put back just after "-2,".
        if (!ecrite)
            a.curseur() = debut;
        CaChaine c{}, dep{}, attDep{}, arr{}, attArr{};
        SInt32 modeDep = 0, modeArr = 0;
        if (!(a.chaine(c) && a.virgule() && a.chaine(dep) && a.virgule() && a.chaine(attDep, true) &&
              a.virgule() && a.entier(modeDep, true) && a.virgule() && a.chaine(arr) && a.virgule() &&
              a.chaine(attArr, true) && a.virgule() && a.entier(modeArr, true)))
            return -1;
        // The empty ninth field of the written form is nothing but its comma, which must be
        // skipped before the closing parenthesis can be read.
        if (ecrite && !a.virgule())
            return -1;
        if (!a.fermante())
            return -1;
        return gCommandHandlers.CcAU2(contexte, c, dep, attDep, modeDep, arr, attArr, modeArr);
    }
    // Whatever the tests above consumed is given back, and the three numbers are read from the
    // start.
    a.curseur() = debut;
    SInt32 v[3] = {};
    if (!(a.entier(v[0]) && a.entiersApres(v + 1, 2) && a.fermante()))
        return -1;
    return gCommandHandlers.CcAU(contexte, v[0], v[1], v[2]);
}

/* EY: -2, four names, an integer, a font name, six or eight style values. */
SInt16 lireEY(MContext *contexte, Arguments &a)
{
    SInt32 moinsDeux = 0;
    if (!a.entier(moinsDeux))
        return -1;
    if (moinsDeux != -2) {
        TxPutErrorMessage("DaReceptMessage:EY:the first parameter is not -2");
        return -1;
    }
    CaChaine noms[4]{};
    // Only the first name is compulsory; the other three may be left empty.
    for (int i = 0; i < 4; i++)
        if (!(a.virgule() && a.chaine(noms[i], i > 0)))
            return -1;
    SInt32 valeur = 0;
    CaChaine police{};
    SInt32 style[8] = {};
    /* The writers give six style values, the table eight: the two a
     * written line lacks stay 0. */
    if (!(a.virgule() && a.entier(valeur) && a.virgule() && a.chaine(police, true) && a.entiersApres(style, 6)))
        return -1;
    // A further comma announces the last two style values, and then both must be there: a line
    // with seven fails.
    if (a.devant(',') && !a.entiersApres(style + 6, 2))
        return -1;
    if (!a.fermante())
        return -1;
    return gCommandHandlers.CcEY(contexte, noms, valeur, police, style);
}

constexpr int cle(char a, char b)
{
    // Packs a keyword into one integer that can serve as a case label: 'A' and 'S' give 0x4153.
    // Going through unsigned char keeps bytes above 0x7F from becoming negative and spoiling the
    // high part.
    return static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b);
}

/* The inner entry: steps 1 to 11 on a line whose readers' state the outer
 * entry saves and restores. */
OSErr recevoir(MContext *contexte, const char *texte, SInt32 longueur)
{
    // This context lives only as long as the call, so handlers given it must not keep its address.
    // It is completed from the destination window when there is one.
    MContext local;
    if (!contexte) {
        McInitMContext(&local);
        if (Fenetre *destination = FnGetFenetreDestination())
            McInitMContextFull(&local, destination);
        contexte = &local;
    }
    if (g_CommandFrom == kFromUser)
        TxPutErrorMessage("Da ReceptionMessage: g_CommandFrom==0");
    if (g_externe.fichier != 0)
        return kRecuErreur;
    if (!texte || longueur < 0)
        return kRecuErreur;
    CuSetCurseurRapide(1);
    // Tested before the length and comment rules, so that short lines, empty lines and "//" lines
    // are also kept as text.
    if (g_texteSeul) {
        gCommandHandlers.FnPasseText(contexte, texte, longueur);
        return noErr;
    }
    if (longueur < 2)
        return kRecuErreur;
    if ((texte[0] == '/' && texte[1] == '/') || (texte[0] == '-' && texte[1] == '-'))
        return noErr;
    /* An echoed trace line: five characters of source prefix, then the
     * command. */
    if (longueur >= 5 && std::memcmp(texte + 1, " <-", 3) == 0) {
        // "p <- RM(12)" becomes "RM(12)", its length going from 11 to 6. Doing this before the
        // trace below keeps prefixes from piling up when a copied trace is read again.
        texte += 5;
        longueur -= 5;
    }
    if (gTraceVEKO_IN) {
        std::string t = prefixeTrace(g_CommandFrom);
        t.append(texte, static_cast<std::size_t>(longueur));
        t += '\n';
        TxDisplayText(t.data(), static_cast<SInt32>(t.size()));
    }
    // The shortest complete command, two letters and an empty pair of parentheses, has four
    // characters.
    if (longueur <= 3)
        return kRecuErreur;
    // The links read the command back from this saved copy and ignore their own text arguments, so
    // it must be saved before they are called.
    CaSauveCommande(texte, longueur);
    // Only reported: the line still goes to the links, whose readers decide whether it can be
    // used.
    if (texte[longueur - 1] != ')')
        afficherErreur("Da ReceptionMessage:Last char is not a ')' ??? ", texte, longueur);
    const OSErr r = gCommandHandlers.PrReceptionMessage(contexte, texte, longueur);
    if (r == noErr || r == kRecuMemoire || r == kRecuArret)
        return r;
    CaAfficheLigne();
    return r;
}

} // namespace

OSErr DaReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    const char *ligne = nullptr;
    SInt32 lg = 0;
    // The saved command is shared by all readers, and a handler may cause another line to be
    // received. Taking it here and putting it back afterwards lets the outer line go on with its
    // own text.
    CaRestoreCommande(&ligne, &lg);
    const OSErr r = recevoir(contexte, texte, longueur);
    CaSauveCommande(ligne, lg);
    return r;
}

void DaAnnonceLigne(MContext *contexte, const char *texte, SInt32 longueur)
{
    /* Lines that will be refused, or kept as text, build nothing. */
    if (g_externe.fichier != 0 || g_texteSeul)
        return;
    PrAnnonceLigne(contexte, texte, longueur);
}

void DaInit()
{
    g_texteSeul = 0;
    gCommandHandlers.UtInit();
    gCommandHandlers.GaInit();
}

void DaFinLecture()
{
    g_texteSeul = 0;
}

void DaSetExternalFile(SInt32 tag, SInt32 fichier, SInt32 valeur)
{
    g_externe = {tag, fichier, valeur};
}

void DaTrace()
{
    AfficheC(g_texteSeul ? "DaTrace:texteOnly=true" : "DaTrace:texteOnly=false");
}

SInt16 DaProcRecepTransSimul(SInt16 x)
{
    return x;
}

OSErr DaReceptMessage(MContext *contexte, const char *, SInt32)
{
    const char *t = nullptr;
    SInt32 n = 0;
    // First link of the chain: keywords it does not know go to CrReceptionMessage, which hands its
    // own unknown ones to DiReceptionMessage.
    CaRestoreCommande(&t, &n);
    if (n < 2)
        return CrReceptionMessage(contexte, t, n);
    const int k = cle(t[0], t[1]);
    switch (k) {
    // This list and the switch below go together. A keyword added only below is passed on before
    // it gets there; one added only here falls into the default and ends as an error.
    case cle('A', 'S'): case cle('A', 'T'): case cle('A', 'U'): case cle('D', 'O'): case cle('E', 'C'):
    case cle('E', 'T'): case cle('E', 'Y'): case cle('F', 'A'): case cle('F', 'S'): case cle('K', 'O'):
    case cle('O', 'B'): case cle('O', 'C'): case cle('O', 'S'): case cle('R', 'S'): case cle('S', 'C'):
    case cle('S', 'O'): case cle('S', 'S'): case cle('T', 'D'): case cle('T', 'O'): case cle('V', 'E'):
    case cle('V', 'M'):
        break;
    default:
        return CrReceptionMessage(contexte, t, n);
    }
    Arguments a(t + 2);
    if (!a.ouvrante())
        return kRecuErreur;
    // Three outcomes follow: a negative value gives the error code, 0 means the handler did not
    // take the line and the next link gets it, and anything else ends the line with success.
    SInt16 pris = -1; /* -1: a reader failed */
    switch (k) {
    case cle('A', 'S'): {
        CaChaine s1{}, s2{};
        if (a.chaine(s1) && a.virgule() && a.chaine(s2) && a.fermante())
            pris = gCommandHandlers.CcAS(contexte, s1.texte, s1.longueur, s2.texte, s2.longueur);
        break;
    }
    case cle('A', 'T'):
        // AT, ET and OB hand over the cursor itself: their handlers read the remaining arguments,
        // so nothing is checked here, not even the closing parenthesis.
        pris = gCommandHandlers.CcAT(contexte, &a.curseur());
        break;
    case cle('E', 'T'):
        pris = gCommandHandlers.CcET(contexte, &a.curseur());
        break;
    case cle('O', 'B'):
        pris = gCommandHandlers.CcOB(contexte, &a.curseur());
        break;
    case cle('A', 'U'):
        pris = lireAU(contexte, a);
        break;
    case cle('D', 'O'): {
        CaChaine interne{}, externe{};
        SInt32 flags = 0;
        if (a.chaine(interne) && a.virgule() && a.chaine(externe) && a.virgule() && a.entier(flags) &&
            a.fermante())
            pris = gCommandHandlers.CcDO(McGetFormalism(contexte), interne.texte, longueur16(interne.longueur), externe.texte,
                        longueur16(externe.longueur), static_cast<UInt32>(flags));
        break;
    }
    case cle('E', 'C'): {
        SInt32 v = 0;
        if (a.entier(v) && a.fermante()) {
            echo(v);
            pris = 1;
        }
        break;
    }
    case cle('E', 'Y'):
        pris = lireEY(contexte, a);
        break;
    case cle('F', 'A'):
        if (a.fermante())
            pris = gCommandHandlers.CcFA(contexte);
        break;
    case cle('F', 'S'):
        if (a.fermante())
            pris = gCommandHandlers.CcFS(contexte);
        break;
    case cle('K', 'O'): {
        SInt32 v1 = 0, v2 = 0;
        CaChaine s{};
        if (a.entier(v1) && a.virgule() && a.chaine(s) && a.virgule() && a.entier(v2) && a.fermante())
            pris = gCommandHandlers.CcKO(contexte, v1, s.texte, s.longueur, v2);
        break;
    }
    case cle('O', 'C'): {
        SInt32 v1 = 0, v2 = 0;
        if (a.entier(v1) && a.virgule() && a.entier(v2) && a.fermante())
            pris = gCommandHandlers.CcOC(contexte, v1, v2);
        break;
    }
    case cle('O', 'S'): case cle('R', 'S'): case cle('S', 'C'): case cle('V', 'E'): {
        CaChaine s{};
        if (a.chaine(s) && a.fermante()) {
            switch (k) {
            case cle('O', 'S'): pris = gCommandHandlers.CcOS(contexte, s.texte, s.longueur); break;
            case cle('R', 'S'): pris = gCommandHandlers.CcRS(contexte, s.texte, s.longueur); break;
            case cle('S', 'C'): pris = gCommandHandlers.CcSC(contexte, s.texte, s.longueur); break;
            default: pris = gCommandHandlers.CcVE(contexte, s.texte, s.longueur); break;
            }
        }
        break;
    }
    case cle('S', 'O'): {
        CaChaine nom{}, definition{};
        if (a.chaine(nom, true) && a.virgule() && a.chaine(definition) && a.fermante())
            pris = gCommandHandlers.CcSO(contexte, nom, definition);
        break;
    }
    case cle('S', 'S'):
        if (a.fermante())
            pris = gCommandHandlers.CcSS(contexte);
        break;
    case cle('T', 'D'): {
        CaChaine s{};
        // The line is checked and accepted, and has no other effect.
        if (a.chaine(s, true) && a.fermante())
            pris = 1;
        break;
    }
    case cle('T', 'O'):
        if (a.fermante()) {
            // Takes effect with the next line, as recevoir has already tested the flag for this
            // one.
            g_texteSeul = 1;
            pris = 1;
        }
        break;
    case cle('V', 'M'): {
        SInt32 v[3] = {};
        if (!(a.entier(v[0]) && a.entiersApres(v + 1, 2) && a.fermante()))
            break;
        /* A version this program cannot read stops the reading. */
        return gCommandHandlers.CcVM(McGetFormalism(contexte), static_cast<UInt16>(v[0]), static_cast<UInt16>(v[1]),
                    static_cast<UInt16>(v[2]))
                   ? OSErr{noErr}
                   : kRecuArret;
    }
    default:
        break;
    }
    if (pris < 0)
        return kRecuErreur;
    if (pris)
        return noErr;
    return CrReceptionMessage(contexte, t, n);
}

OSErr CrReceptionMessage(MContext *contexte, const char *, SInt32)
{
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    if (n < 2)
        return DiReceptionMessage(contexte, t, n);
    const int k = cle(t[0], t[1]);
    // Unlike DaReceptMessage, this link keeps the four keywords it knows: when their handler
    // answers 0 the result is an error, and the line is not offered further.
    if (k != cle('T', 'L') && k != cle('V', 'I') && k != cle('F', 'L') && k != cle('Z', 'C'))
        return DiReceptionMessage(contexte, t, n);
    Arguments a(t + 2);
    if (!a.ouvrante())
        return kRecuErreur;
    switch (k) {
    case cle('T', 'L'):
        if (!a.fermante())
            return kRecuErreur;
        return gCommandHandlers.CcTL(contexte) ? OSErr{noErr} : kRecuErreur;
    case cle('F', 'L'):
        if (!a.fermante())
            return kRecuErreur;
        return gCommandHandlers.CcFL(contexte) ? OSErr{noErr} : kRecuErreur;
    case cle('V', 'I'): {
        CaChaine nom{}, commentaire{};
        SInt32 v1 = 0, v2 = 0;
        if (!(a.chaine(nom) && a.virgule() && a.chaine(commentaire, true) && a.virgule() && a.entier(v1) &&
              a.virgule() && a.entier(v2) && a.fermante()))
            return kRecuErreur;
        return gCommandHandlers.CcVI(contexte, nom.texte, nom.longueur, commentaire.texte, commentaire.longueur,
                    static_cast<SInt16>(v1), static_cast<SInt16>(v2))
                   ? OSErr{noErr}
                   : kRecuErreur;
    }
    default: {
        SInt32 v = 0;
        if (!(a.entier(v) && a.fermante()))
            return kRecuErreur;
        AfficheNb("Install problem ", v);
        return noErr;
    }
    }
}

void CoDI()
{
    // The length is given apart and counts the four characters without the terminating zero; it
    // has to follow any change of the text. CoFI does the same.
    CaEmettre(nullptr, "DI()", 4);
}

void CoCI(ConstStr255Param nom, SInt16 numero)
{
    // Composed piece by piece in the shared bufferP, which the first copy resets, then sent at
    // once.
    StrPCCpy(bufferP, "CI(");
    CaAjouteChaineP(nom);
    StrPCCat(bufferP, ",");
    CaAjouteShort(numero);
    StrPCCat(bufferP, ")");
    CaEmettreBufferP();
}

void CoFI()
{
    CaEmettre(nullptr, "FI()", 4);
}
