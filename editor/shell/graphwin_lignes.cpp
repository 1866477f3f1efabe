/* The command lines of the graph windows: WI, the geometry of a window in
 * model files and in the command stream, written and read, with the
 * geometry a sub-page's opening announces for the next window; and DA, the
 * dates of the model being read. */
#include "editor/shell/graphwin_internal.h"

#include "editor/model/fenetre.h"
#include "editor/model/hooks.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/shell.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void wiSetNextWI(SInt16 echelle, const Rect *rect, Point *position, Point *pas);
static void wiResetNextWI();
static void wiTransFenetre(MContext *contexte, McWriterProc ecrivain, WindowPtr fenetre);
static OSErr wiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);

namespace {

/* The geometry announced for the next WI line: none while the scale is 0. */
struct Suivante {
    UInt16 echelle = 0;
    Rect rect{0, 0, 0, 0};
    Point position{0, 0};
    Point pas{0, 0};
};
Suivante g_suivante;

McWriterProc g_ecrivain = nullptr;

constexpr OSErr kRefus = paramErr;

bool nombre(const char **c, SInt32 *v, bool virgule)
{
    if (virgule && !CaSauteVirgule(c))
        return false;
    return CaGetNumerique(c, v);
}

// Takes 64 bits so that the sum of 32-bit numbers can be tested before it is narrowed: 32767
// passes, 32768 does not.
bool tient16(std::int64_t v)
{
    return v >= -32768 && v <= 32767;
}

OSErr lireDA(MContext *contexte, const char *texte, SInt32 longueur)
{
    (void)contexte;
    const char *c = texte + 2;
    SInt32 date = 0;
    // The length is tested first, so that a line ending after its two letters is refused before
    // the bracket is looked for.
    if (longueur < 3 || !CaSauteOuvrante(&c) || !nombre(&c, &date, false) || !CaSauteFermante(&c))
        return kRefus;
    return gCommandHandlers.CcDA(static_cast<UInt32>(date)) ? OSErr{noErr} : kRefus;
}

// Each check comes before FnCreerRacine, so a refused line creates nothing and leaves the
// announced geometry as it was.
OSErr lireWI(MContext *contexte, const char *texte, SInt32 longueur)
{
    const char *c = texte + 2;
    if (longueur < 3 || !CaSauteOuvrante(&c))
        return kRefus;
    SInt32 n[10] = {};
    for (int i = 0; i < 7; ++i)
        if (!nombre(&c, &n[i], i > 0))
            return kRefus;
    // A first number of -1 marks the ten-number form that wiTransFenetre writes, with the scale in
    // second place; another value is itself the scale of the seven-number form.
    const bool dix = n[0] == -1;
    if (dix)
        for (int i = 7; i < 10; ++i)
            if (!nombre(&c, &n[i], true))
                return kRefus;
    if (!CaSauteFermante(&c))
        return kRefus;
    SInt32 echelle, t, l, h, w;
    // The seven-number form carries neither position nor steps and keeps these values; 5,5 is also
    // what wiTransFenetre writes.
    Point position{0, 0}, pas{5, 5};
    if (dix) {
        echelle = n[1];
        t = n[2];
        l = n[3];
        h = n[4];
        w = n[5];
        if (!tient16(n[6]) || !tient16(n[7]) || !tient16(n[8]) || !tient16(n[9]))
            return kRefus;
        // The line gives horizontal before vertical while a Point takes vertical first, hence the
        // crossed indices: a line ending in 30,20,5,5 gives v = 20 and h = 30.
        position = Point{static_cast<SInt16>(n[7]), static_cast<SInt16>(n[6])};
        pas = Point{static_cast<SInt16>(n[9]), static_cast<SInt16>(n[8])};
    } else {
        echelle = n[0];
        h = n[3];
        w = n[4];
        l = n[5];
        t = n[6];
    }
    /* A rectangle whose sides do not fit in 16 bits would wrap onto
     * another place of the screen. */
    const std::int64_t bas = static_cast<std::int64_t>(t) + h + 19;
    // The line holds sizes less one; 19 restores that one and adds the 18 pixels of the bar. A
    // content 400 wide is written 399, and at left 10 its right edge is 10 + 399 + 19 = 428.
    const std::int64_t droite = static_cast<std::int64_t>(l) + w + 19;
    if (!tient16(t) || !tient16(l) || !tient16(bas) || !tient16(droite) || !tient16(echelle))
        return kRefus;
    Rect rect{static_cast<SInt16>(t), static_cast<SInt16>(l), static_cast<SInt16>(bas), static_cast<SInt16>(droite)};
    // Tested on the line's own number, before an announcement can replace it: a scale of 0 is
    // refused even when a geometry is announced.
    if (echelle == 0) {
        TxPutErrorMessage("CcWI:echelle==0");
        return kRefus;
    }
    // The announced geometry wins over the line's. It is not cleared here, so it also applies to
    // later WI lines until wiResetNextWI.
    if (g_suivante.echelle) {
        echelle = g_suivante.echelle;
        // An empty announced rectangle keeps the line's own bounds, while the scale, position and
        // steps still come from the announcement.
        if (!EmptyRect(&g_suivante.rect))
            rect = g_suivante.rect;
        position = g_suivante.position;
        pas = g_suivante.pas;
    }
    SqResizeWithinBoundsRect(&rect);
    (void)FnCreerRacine(contexte, static_cast<SInt16>(echelle), &rect, &position, &pas);
    return noErr;
}

/* Appends the decimal number and the separator to the Pascal string. */
void ajoute(Str255 ligne, SInt32 valeur, const char *apres)
{
    char tampon[32];
    const int n = std::snprintf(tampon, sizeof tampon, "%d%s", static_cast<int>(valeur), apres);
    // Stops at 255 characters, since the length byte would otherwise wrap to 0.
    for (int i = 0; i < n && ligne[0] < 255; ++i)
        ligne[++ligne[0]] = static_cast<unsigned char>(tampon[i]);
}

} // namespace

static void wiSetNextWI(SInt16 echelle, const Rect *rect, Point *position, Point *pas)
{
    g_suivante.echelle = static_cast<UInt16>(echelle);
    g_suivante.rect = rect ? *rect : Rect{0, 0, 0, 0};
    // A null position or step is stored as (0, 0), and lireWI then uses those zeros in place of
    // the line's values; only the rectangle has a fallback.
    g_suivante.position = position ? *position : Point{0, 0};
    g_suivante.pas = pas ? *pas : Point{0, 0};
}

static void wiResetNextWI()
{
    g_suivante = Suivante{};
}

// Writes the form lireWI reads back: scale 100, bounds at top 40 and left 10, content 300 high by
// 400 wide and origin 0 give WI(-1,100,40,10,299,399,0,0,5,5).
static void wiTransFenetre(MContext *contexte, McWriterProc ecrivain, WindowPtr fenetre)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec) {
        TxPutErrorMessage("Wi TransFenetre:CG==NULL");
        return;
    }
    g_ecrivain = ecrivain;
    Rect bornes{0, 0, 0, 0};
    SqGetWindowBoundsRect(&bornes, rec->window);
    Str255 ligne = {0};
    ajoute(ligne, -1, ",");
    ajoute(ligne, rec->echelle, ",");
    ajoute(ligne, bornes.top, ",");
    ajoute(ligne, bornes.left, ",");
    ajoute(ligne, rec->hauteur - 1, ",");
    ajoute(ligne, rec->largeur - 1, ",");
    ajoute(ligne, rec->origineH, ",");
    ajoute(ligne, rec->origineV, ",5,5)");
    Str255 complete = {3, 'W', 'I', '('};
    std::memcpy(complete + 4, ligne + 1, ligne[0]);
    // Seven 16-bit numbers with their separators stay under 60 characters, prefix included, so the
    // sum fits the length byte.
    complete[0] = static_cast<unsigned char>(3 + ligne[0]);
    if (g_ecrivain)
        g_ecrivain(contexte, reinterpret_cast<const char *>(complete + 1), complete[0]);
    if (McGetDisplayConsole(contexte))
        TxDisplayText("\n", 1);
}

static OSErr wiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    // A DA or WI line is answered here, refusal included, and does not go on to
    // PfReceptionMessage.
    if (texte && longueur >= 2) {
        if (texte[0] == 'D' && texte[1] == 'A')
            return lireDA(contexte, texte, longueur);
        if (texte[0] == 'W' && texte[1] == 'I')
            return lireWI(contexte, texte, longueur);
    }
    const char *t = texte;
    SInt32 n = longueur;
    // Receives the addresses of copies, so PfReceptionMessage must be given t and n as this call
    // leaves them, not the original arguments.
    CaRestoreCommande(&t, &n);
    return PfReceptionMessage(contexte, t, n);
}

// Sets these four slots and leaves the rest of h as it was.
void WiLignesFillHooks(ModelHooks &h)
{
    h.WiSetNextWI = wiSetNextWI;
    h.WiResetNextWI = wiResetNextWI;
    h.WiTransFenetre = wiTransFenetre;
    h.WiReceptionMessage = wiReceptionMessage;
}
