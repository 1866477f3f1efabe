/* Command lines: readers, composition and the output queue. */
#include "editor/protocol/commande.h"

#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/pstring.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/debug.h"
#include "editor/shell/sq.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

// Reads incoming lines of the platform's command language and composes and queues outgoing ones.
// CaSauveCommande records where a line lies, without copying it, and the readers then move the
// caller's cursor through it, each first checking that the cursor is inside that line. Outgoing
// text gathers in bufferP, is copied into a handle at the end of g_file, and CmVideFile later
// offers the queued lines to gTCPSend and frees those that were sent. CmInit has to create the
// queue first: until then a line to be queued is refused with a message.
Str255 bufferP;

namespace {

/* The current line. */
const char *g_ligne = nullptr;
// CaSauveCommande stores 0 here for a null text or a negative length, so the end of the line never
// falls before its start.
SInt32 g_longueur = 0;

/* Set when an append to bufferP did not fit: the line being composed is
 * cut and must not leave. */
bool g_trop_long = false;

// Null until CmInit. The queue owns its handles: CmVideFile frees them after a send,
// abandonnerFile when the connection is gone.
Liste *g_file = nullptr;
// Counts the text of the lines, without the length byte that precedes each one in the queue.
UInt32 g_octetsEmis = 0;
// Dropped lines are not added here, so after a lost connection this total stays behind
// g_octetsEmis.
UInt32 g_octetsEnvoyes = 0;

/* The end of the current line when p lies inside it (its end included),
 * else null: a reader never looks past the line it was given. */
const char *finDe(const char *p)
{
    if (!g_ligne || !p)
        return nullptr;
    // The addresses are compared as integers because C++ does not define an order between pointers
    // into unrelated buffers, and p may come from one.
    const auto debut = reinterpret_cast<std::uintptr_t>(g_ligne);
    const auto fin = debut + static_cast<std::uintptr_t>(g_longueur);
    const auto q = reinterpret_cast<std::uintptr_t>(p);
    // A cursor equal to the end is accepted, since a reader that consumed the whole line leaves it
    // there; callers therefore test p < fin before they read a byte.
    if (q < debut || q > fin)
        return nullptr;
    return g_ligne + g_longueur;
}

/* The end of the current line for a reader's cursor; null, and a message,
 * when the cursor is not inside it. */
const char *finPourLecteur(const char *const *curseur, const char *lecteur)
{
    const char *fin = curseur ? finDe(*curseur) : nullptr;
    if (!fin) {
        std::string m = std::string(lecteur) + ":the cursor is not in the current line";
        TxPutErrorMessage(m.c_str());
    }
    return fin;
}

bool videOptionnel(const char *p, const char *fin, Boolean optionnel)
{
    // The separator is only looked at, so the caller still has to consume it. The end of the line
    // does not count as an empty argument.
    return optionnel && p < fin && (*p == ',' || *p == ')');
}

/* Appends bytes to bufferP when they fit; else beeps and marks the line. */
void ajoute(const char *texte, std::size_t n)
{
    // The sum is made in size_t: 250 bytes held and 10 more give 260 and are refused, where the
    // length byte alone would wrap to 4.
    if (bufferP[0] + n > static_cast<std::size_t>(kCaLigneMax)) {
        g_trop_long = true;
        SysBeep(2);
        return;
    }
    std::memcpy(bufferP + 1 + bufferP[0], texte, n);
    bufferP[0] = static_cast<UInt8>(bufferP[0] + n);
}

/* A queue element: a locked handle holding a length byte and the line. */
Handle nouvelElement(const char *texte, SInt32 longueur)
{
    OSErr err = noErr;
    // Temporary memory is tried first, then the application's own heap. The extra byte holds the
    // length, which fits because both ways into the queue limit a line to 255 bytes.
    Handle h = TempNewHandle(longueur + 1, &err);
    if (!h)
        h = NewHandle(longueur + 1);
    if (!h) {
        TxPutErrorMessage("Ca Emettre Temp New Handle and New Handle not enought memory");
        return nullptr;
    }
    HLock(h);
    if (!*h) {
        TxPutErrorMessage("Ca Emettre:NewPtr==NULL");
        AfficheNb("#Ca Emettre:nbcar = ", longueur);
        DisposeHandle(h);
        return nullptr;
    }
    (*h)[0] = static_cast<char>(static_cast<UInt8>(longueur));
    std::memcpy(*h + 1, texte, static_cast<std::size_t>(longueur));
    return h;
}

bool mettreEnFile(const char *texte, SInt32 longueur)
{
    // On success the queue owns the new handle; on a failed append it is freed here, so the caller
    // has nothing to release either way.
    if (!g_file) {
        TxPutErrorMessage("Ca Emettre:the output queue does not exist");
        return false;
    }
    Handle h = nouvelElement(texte, longueur);
    if (!h)
        return false;
    // Tested before the append, so a line entering an empty queue does not call CuWait. CmVideFile
    // calls CuEndWait(2) once the queue is empty.
    if (ListePremier(g_file))
        CuWait(2);
    if (!AjoutFinListe(g_file, h)) {
        DisposeHandle(h);
        return false;
    }
    g_octetsEmis += static_cast<UInt32>(longueur);
    return true;
}

/* The outgoing trace: the florin sign, " -> ", then the line; the password
 * of a login line never shows. */
void tracer(const unsigned char *ligne)
{
    std::string t = "\xC4 -> ";
    // The length is tested first so that both letters belong to this line and are not left from
    // other bytes. The whole line is replaced, not just one argument.
    if (ligne[0] >= 2 && ligne[1] == 'S' && ligne[2] == 'C')
        t += "SC(login,\xA5\xA5\xA5\xA5\xA5\xA5)";
    else
        t.append(reinterpret_cast<const char *>(ligne + 1), ligne[0]);
    t += '\n';
    TxDisplayText(t.data(), static_cast<SInt32>(t.size()));
}

} // namespace

/* ---- Readers --------------------------------------------------------------- */

Boolean CaGetNumerique(const char **curseur, SInt32 *valeur, Boolean optionnel)
{
    const char *fin = finPourLecteur(curseur, "Ca GetNumerique");
    if (!fin)
        return false;
    // Work goes on in a copy of the cursor, which is written back only on success; this is what
    // leaves the caller's cursor in place on failure.
    const char *p = *curseur;
    if (videOptionnel(p, fin, optionnel)) {
        if (valeur)
            *valeur = 0;
        return true;
    }
    bool negatif = false;
    if (p < fin && *p == '-') {
        negatif = true;
        p++;
    }
    std::int64_t v = 0;
    while (p < fin && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // The limit is one above INT32_MAX because the sign is not applied yet: 2147483648 has to
        // pass here so that -2147483648 can be read. Testing after each digit also keeps the
        // 64-bit value from overflowing on a long run of digits.
        if (v > static_cast<std::int64_t>(INT32_MAX) + 1) {
            TxPutErrorMessage("Ca GetNumerique:the integer does not fit in 32 bits");
            return false;
        }
        p++;
    }
    // A sign alone has already moved p, so it passes this test and gives 0.
    if (p == *curseur)
        return false;
    if (negatif)
        v = -v;
    // Catches the one value the loop lets through too far: 2147483648 without a minus sign.
    if (v > INT32_MAX) {
        TxPutErrorMessage("Ca GetNumerique:the integer does not fit in 32 bits");
        return false;
    }
    if (valeur)
        *valeur = static_cast<SInt32>(v);
    *curseur = p;
    return true;
}

Boolean CaGetChaine(const char **curseur, const char **texte, SInt32 *longueur, Boolean optionnel)
{
    const char *fin = finPourLecteur(curseur, "Ca GetChaine");
    if (!fin)
        return false;
    // Kept because CaGetNumerique and CaAttendSeparateur move the caller's cursor when they
    // succeed; a later failure has to put it back.
    const char *depart = *curseur;
    if (videOptionnel(depart, fin, optionnel)) {
        // The null text tells an omitted argument from an empty string: "0:" gives a length of 0
        // too, but a pointer that is not null.
        if (texte)
            *texte = nullptr;
        if (longueur)
            *longueur = 0;
        return true;
    }
    SInt32 n = 0;
    if (!CaGetNumerique(curseur, &n)) {
        AfficheC("CaGetChaine il n'y a pas de chaine");
        return false;
    }
    if (!CaAttendSeparateur(curseur, ':')) {
        AfficheC("CaGetChaine il n'y a pas de deuxPoints");
        *curseur = depart;
        return false;
    }
    // The cursor now stands on the first byte of the text. With "3:abc)" four bytes remain, so 3
    // is accepted and the cursor ends on ")"; with "5:abc)" the same four bytes are too few.
    if (n < 0 || n > fin - *curseur) {
        char m[96];
        std::snprintf(m, sizeof m, "Ca GetChaine:length %" PRId32 " does not fit in the line", n);
        TxPutErrorMessage(m);
        *curseur = depart;
        return false;
    }
    // The answer points into the current line itself, with no terminator, and is good only as long
    // as that line's buffer.
    if (texte)
        *texte = *curseur;
    if (longueur)
        *longueur = n;
    *curseur += n;
    return true;
}

Boolean CaAttendSeparateur(const char **curseur, char attendu)
{
    const char *fin = finPourLecteur(curseur, "Ca AttendSeparateur");
    if (!fin)
        return false;
    const char *p = *curseur;
    if (p < fin && *p == attendu) {
        *curseur = p + 1;
        return true;
    }
    /* A missing character (the end of the line) or a NUL shows as nothing
     * between the brackets. */
    std::string message = "Separator problem: Waiting for <";
    message += attendu;
    message += ">, receiving <";
    if (p < fin && *p != '\0')
        message += *p;
    message += '>';
    // The offset of the cursor becomes that many spaces before the bar; from 256 on the message is
    // printed alone.
    const std::ptrdiff_t colonne = p - g_ligne;
    if (colonne < 256) {
        CaAfficheLigne();
        std::string barre(static_cast<std::size_t>(colonne), ' ');
        barre += "| ";
        barre += message;
        TxPutErrorMessage(barre.c_str());
    } else {
        TxPutErrorMessage(message.c_str());
    }
    return false;
}

Boolean CaSauteOuvrante(const char **curseur)
{
    return CaAttendSeparateur(curseur, '(');
}

Boolean CaSauteVirgule(const char **curseur)
{
    return CaAttendSeparateur(curseur, ',');
}

Boolean CaSauteFermante(const char **curseur)
{
    return CaAttendSeparateur(curseur, ')');
}

Boolean CaIsFermante(const char *p)
{
    // Calls finDe directly, so a pointer outside the line, or null, gives false without the
    // message the readers print.
    const char *fin = finDe(p);
    return fin && p < fin && *p == ')';
}

Boolean CaComparaison(const char *texte, const char *debut)
{
    if (!texte || !debut)
        return false;
    // Inside the current line the remaining length is checked before memcmp. For a text elsewhere
    // nothing bounds the comparison: the caller must supply at least as many readable bytes as
    // debut has.
    const std::size_t n = std::strlen(debut);
    if (const char *fin = finDe(texte))
        if (static_cast<std::size_t>(fin - texte) < n)
            return false;
    return std::memcmp(texte, debut, n) == 0;
}

void CaSauveCommande(const char *texte, SInt32 longueur)
{
    // Only the address is kept, so the caller's bytes must stay in place while the readers or
    // CaAfficheLigne may still use them.
    g_ligne = texte;
    g_longueur = texte && longueur > 0 ? longueur : 0;
}

void CaRestoreCommande(const char **texte, SInt32 *longueur)
{
    if (texte)
        *texte = g_ligne;
    if (longueur)
        *longueur = g_longueur;
}

void CaAfficheLigne()
{
    std::string t = "### ";
    if (g_ligne)
        t.append(g_ligne, static_cast<std::size_t>(g_longueur));
    t += '\n';
    // The display level is changed for this one output and then put back, so that the caller's
    // later text keeps its own level.
    const SInt16 niveau = TxGetNiveau();
    TxSetNiveau(kTxNiveauError);
    TxDisplayText(t.data(), static_cast<SInt32>(t.size()));
    TxSetNiveau(niveau);
}

char *CHAINEPTOC(StringPtr s)
{
    static char vide[1];
    if (!s)
        return vide;
    if (s[0] >= kCaLigneMax) {
        TxPutErrorMessage("");
        vide[0] = '\0';
        return vide;
    }
    // With 254 characters the NUL falls on index 255, the last byte of a Str255; one character
    // more would write past it. A shorter buffer needs a spare byte after its text.
    s[s[0] + 1] = '\0';
    return reinterpret_cast<char *>(s + 1);
}

/* ---- Composition ------------------------------------------------------- */

void CaAjouteShort(SInt16 valeur)
{
    // The longest value, "-32768", takes seven bytes with its NUL.
    char t[8];
    const int n = std::snprintf(t, sizeof t, "%d", valeur);
    ajoute(t, static_cast<std::size_t>(n));
}

void CaAjouteLong(SInt32 valeur)
{
    // The longest value, "-2147483648", takes twelve bytes with its NUL.
    char t[16];
    const int n = std::snprintf(t, sizeof t, "%" PRId32, valeur);
    ajoute(t, static_cast<std::size_t>(n));
}

void CaAjouteChaineP(ConstStr255Param chaine)
{
    const UInt8 n = chaine ? chaine[0] : 0;
    char t[8];
    // The prefix counts towards the limit: with 250 bytes held, a string of 3 adds "3:" and its
    // text and ends at exactly 255, while a string of 4 is refused. A null string goes out as
    // "0:".
    const int k = std::snprintf(t, sizeof t, "%u:", static_cast<unsigned>(n));
    /* The counted form goes in whole or not at all. */
    if (bufferP[0] + static_cast<std::size_t>(k) + n > static_cast<std::size_t>(kCaLigneMax)) {
        g_trop_long = true;
        SysBeep(2);
        return;
    }
    ajoute(t, static_cast<std::size_t>(k));
    ajoute(reinterpret_cast<const char *>(chaine + 1), n);
}

static Boolean caEmettreBufferP()
{
    CuSetCurseurRapide(2);
    // The mark is cleared before the tests, so a refused line does not condemn the next one.
    // bufferP is not emptied here, whatever the outcome.
    const bool tropLong = g_trop_long;
    g_trop_long = false;
    if (tropLong) {
        TxPutErrorMessage("Ca EmettreBufferP:line longer than 255 characters, not sent");
        return false;
    }
    // The text starts at index 1, so the index equal to the length is its last character.
    if (bufferP[0] == 0 || bufferP[bufferP[0]] != ')') {
        TxPutErrorMessage("Ca EmettreBufferP:line without its final ')', not sent");
        return false;
    }
    return mettreEnFile(reinterpret_cast<const char *>(bufferP + 1), bufferP[0]);
}

static Boolean caEmettre(MContext *, const char *texte, SInt32 longueur)
{
    // The upper limit is what lets the length fit in the queue element's single length byte.
    // Unlike caEmettreBufferP, the final ")" is not checked here.
    if (!texte || longueur < 1 || longueur > kCaLigneMax) {
        char m[64];
        std::snprintf(m, sizeof m, "Ca Emettre:bad line length %" PRId32, longueur);
        TxPutErrorMessage(m);
        return false;
    }
    return mettreEnFile(texte, longueur);
}

/* ---- Output queue ------------------------------------------------------ */

Boolean CaFini()
{
    return !g_file || ListePremier(g_file) == nullptr;
}

void CaGetStat(UInt32 *octetsEmis, UInt32 *octetsEnvoyes)
{
    if (octetsEmis)
        *octetsEmis = g_octetsEmis;
    if (octetsEnvoyes)
        *octetsEnvoyes = g_octetsEnvoyes;
}

void CmInit()
{
    if (!g_file)
        g_file = CreerListe();
    if (!g_file) {
        TxPutErrorMessage("Cm Init:CreerListe==NULL");
        return;
    }
    SqAddBackground2(&CmVideFile, 1, "VEKO");
}

namespace {

/* Offers the line to the send buffer; a non-zero answer stops the walk. */
std::intptr_t CmAjouteTampon(void *donnee, std::intptr_t pris, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    // An element has the layout of a Pascal string, length byte first, so it is handed to the
    // trace and the send buffer as it stands.
    const auto *ligne = reinterpret_cast<const unsigned char *>(*static_cast<Handle>(donnee));
    if (gTraceVEKO_OUT)
        tracer(ligne);
    if (!gTCPSend.TCPAddedToBuffer(ligne))
        return 1;
    // pris is the address of CmVideFile's counter, passed as an integer because the walk carries
    // only integer arguments.
    ++*reinterpret_cast<SInt32 *>(pris);
    return 0;
}

/* A connection that is gone can carry nothing more: the lines left for it
 * are dropped at once, with one message, instead of being offered again
 * on every pass. */
bool liaisonPerdue(OSErr r)
{
    return r == invalidStreamPtr || r == connectionDoesntExist || r == connectionClosing ||
           r == connectionTerminated;
}

void abandonnerFile()
{
    SInt32 n = 0;
    // Each handle leaves the list before it is freed, so the list never holds a dead one; the loop
    // ends when no first element remains.
    while (Handle h = static_cast<Handle>(ListePremier(g_file))) {
        EnleveElement(g_file, h);
        DisposeHandle(h);
        n++;
    }
    AfficheNb("# Cm VideFile:no connection, lines dropped: ", n);
}

} // namespace

SInt16 CmVideFile()
{
    // When RmPlein answers true the queue is left untouched and its lines wait for a later pass.
    if (!g_file || !ListePremier(g_file) || RmPlein())
        return 0;
    // Lines not yet confirmed as sent are still in the queue and will be offered again from the
    // first, so leftovers in the buffer would go out twice.
    gTCPSend.TCPClearBuffer();
    SInt32 pris = 0;
    ParcoursListe(g_file, &CmAjouteTampon, reinterpret_cast<std::intptr_t>(&pris));
    const bool sansLiaison = TCPGetStream() == kTCPNoStream;
    const OSErr envoi = pris > 0 && !sansLiaison ? gTCPSend.TCPSendBuffer() : OSErr{noErr};
    // Without a stream nothing is sent, yet the queue is still dropped. Any other send error skips
    // both branches: the lines stay queued and the answer is 1.
    if (sansLiaison || liaisonPerdue(envoi)) {
        gTCPSend.TCPClearBuffer();
        abandonnerFile();
        CuEndWait(2);
        return 0;
    }
    if (pris > 0 && envoi == noErr) {
        /* Only lines that went out leave the queue. */
        for (SInt32 i = 0; i < pris; i++) {
            // The lines taken are the first pris elements, because the walk stops at the first
            // refusal; removing the head that many times removes just those.
            Handle h = static_cast<Handle>(ListePremier(g_file));
            // Read as unsigned, since a length above 127 would come out negative where char is
            // signed, and read before the handle is freed.
            g_octetsEnvoyes += static_cast<UInt8>((*h)[0]);
            EnleveElement(g_file, h);
            DisposeHandle(h);
        }
    }
    if (ListePremier(g_file))
        return 1;
    CuEndWait(2);
    return 0;
}

namespace {

// Runs during static initialisation and installs the two file-local senders in the hook table,
// through which other code reaches them.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.CaEmettre = caEmettre;
    h.CaEmettreBufferP = caEmettreBufferP;
});

} // namespace
