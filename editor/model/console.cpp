/* The console of messages and the text windows: message functions, the cap
 * of a text window and its autoflush, and the text-window records. */
#include "editor/model/console.h"

#include "editor/model/liste.h"
#include "editor/model/pstring.h"

#include <mac/TextUtils.h>
#include <mac/Memory.h>
#include <mac/Events.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char kAutoflush[] = "\n(autoflush occurred)\n";

/* A text window does not hold more than TextEdit's selection limit. */
constexpr SInt32 kTxFin = 32767;

/* While messages keep coming, a text window is drawn at most once in this
 * many ticks (half a second): a window drawn at each line costs the X
 * server a copy and a fill per line, which a model file of thousands of
 * refused lines turns into seconds. Between two drawings the text goes into
 * the field at once, in order and under the cap, undrawn; its view waits
 * for the window's update, which the event loop gives on its next pass. */
constexpr UInt32 kTxIntervalleDessin = 30;

/* Insertions reach the console again only for the autoflush notice; a
 * deeper nesting means the field keeps reporting on the console. */
constexpr int kProfondeurMax = 4;

TextStruct g_curTextStruct = nullptr;
TextStruct g_console = nullptr;
Liste *g_textWindows = nullptr;
SInt16 g_niveau = kTxNiveauNormal;
int g_profondeur = 0;

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWarningColor = {0, 26214, 26214};
constexpr RGBColor kErrorColor = {65535, 0, 0};
constexpr RGBColor kBlue = {0, 0, 65535};

RGBColor couleurDuNiveau(SInt16 niveau)
{
    switch (niveau) {
    case kTxNiveauWarning:
        return kWarningColor;
    case kTxNiveauError:
        return kErrorColor;
    case kTxNiveauService:
        return kBlue;
    default:
        return kBlack;
    }
}

TEHandle teDe(TextStruct ts)
{
    return ts ? DiTEGetTE((*ts)->champ) : nullptr;
}

/* A rectangular region is its size word and its bounding box alone. */
static_assert(sizeof(Region) == 10, "a rectangular region's size");

/* Whether the field's view still waits for its window's update: lines went
 * into it undrawn. The window's update region is in global coordinates. */
bool vueEnAttente(WindowPtr fenetre, const Rect &vue)
{
    RgnHandle attente = reinterpret_cast<WindowPeek>(fenetre)->updateRgn;
    /* Asked at every line, the report that memory ran out among them: an
     * empty or rectangular region is read without making one. */
    if (!attente || !*attente || EmptyRgn(attente))
        return false;
    Point hautGauche = {vue.top, vue.left};
    Point basDroite = {vue.bottom, vue.right};
    LocalToGlobal(&hautGauche);
    LocalToGlobal(&basDroite);
    const Rect globale = {hautGauche.v, hautGauche.h, basDroite.v, basDroite.h};
    if ((**attente).rgnSize == sizeof(Region)) {
        Rect commun;
        return SectRect(&globale, &(**attente).rgnBBox, &commun);
    }
    return RectInRgn(&globale, attente);
}

/* Prints on the console at a level, then back to the normal level. */
void afficherAuNiveau(SInt16 niveau, const char *texte, SInt32 longueur)
{
    g_niveau = niveau;
    TxPutText(g_console, texte, longueur);
    g_niveau = kTxNiveauNormal;
}

/* Formats one line into the 256-byte line buffer. A line that does not fit
 * is cut to 255 characters and keeps its new line. */
SInt32 formaterLigne(char (&ligne)[kTxLigneMax], const char *format, ...) __attribute__((format(printf, 2, 3)));
SInt32 formaterLigne(char (&ligne)[kTxLigneMax], const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(ligne, sizeof ligne, format, args);
    va_end(args);
    if (n < 0)
        return 0;
    if (n >= kTxLigneMax) {
        n = kTxLigneMax - 1;
        ligne[n - 1] = '\n';
    }
    return n;
}

const char *texteOuVide(const char *s)
{
    return s ? s : "";
}

void afficherPascal(ConstStr255Param s)
{
    TxPutText(g_console, reinterpret_cast<const char *>(s + 1), s[0]);
}

/* Offsets and text of the current window's field, read afresh: the handles
 * may move at every Toolbox call. */
struct Champ {
    TEHandle te;
    SInt32 debut;
    SInt32 fin;
    SInt32 longueur;
};

bool champCourant(Champ *c)
{
    TEHandle te = teDe(g_curTextStruct);
    if (!te)
        return false;
    SInt32 longueur = (*te)->teLength;
    if (longueur < 0)
        longueur = 0;
    SInt32 debut = (*te)->selStart;
    SInt32 fin = (*te)->selEnd;
    debut = debut < 0 ? 0 : (debut > longueur ? longueur : debut);
    fin = fin < debut ? debut : (fin > longueur ? longueur : fin);
    *c = {te, debut, fin, longueur};
    return true;
}

const char *texteDe(TEHandle te)
{
    Handle h = (*te)->hText;
    return h ? *h : nullptr;
}

SInt32 copierBorne(char *tampon, SInt32 taille, const char *source, SInt32 n)
{
    if (n > taille)
        n = taille;
    if (n > 0)
        std::memcpy(tampon, source, static_cast<std::size_t>(n));
    return n < 0 ? 0 : n;
}

std::intptr_t estSaFenetre(void *donnee, std::intptr_t fenetre, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    TextStruct ts = static_cast<TextStruct>(donnee);
    return reinterpret_cast<std::intptr_t>((*ts)->fenetre) == fenetre ? 1 : 0;
}

std::intptr_t trouveSaFenetre(void *donnee, std::intptr_t fenetre, std::intptr_t, std::intptr_t, std::intptr_t,
                              std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    TextStruct ts = static_cast<TextStruct>(donnee);
    return reinterpret_cast<std::intptr_t>((*ts)->fenetre) == fenetre ? reinterpret_cast<std::intptr_t>(ts) : 0;
}

} // namespace

RGBColor TxGetCouleurNiveau(SInt16 niveau)
{
    return couleurDuNiveau(niveau);
}

/* ---- Inserting into a text window ------------------------------------- */

void TxPutText(TextStruct ts, const char *texte, SInt32 longueur)
{
    if (!ts || !texte || longueur <= 0 || g_profondeur >= kProfondeurMax)
        return;
    TEHandle te = teDe(ts);
    if (!te)
        return;
    g_profondeur++;
    TextStruct courante = g_curTextStruct;
    g_curTextStruct = ts;
    WindowPtr fenetre = (*ts)->fenetre;
    GrafPtr port = nullptr;
    /* Drawn now: the first lines after a pause, as they come, and lines
     * already owed to the view once the interval has passed (the whole
     * view then). Otherwise the text goes in behind an empty clip and the
     * view is owed to the window's next update. */
    Rect clipRect = {};
    bool clipRectangle = false;
    bool dessiner = true, toutLeChamp = false;
    Rect vue = {};
    if (fenetre) {
        GetPort(&port);
        SetPort(fenetre);
        vue = (*te)->viewRect;
        const UInt32 maintenant = TickCount();
        const bool enRetard = vueEnAttente(fenetre, vue);
        dessiner = maintenant - (*ts)->dernierDessin >= kTxIntervalleDessin;
        toutLeChamp = dessiner && enRetard;
        if (!dessiner || toutLeChamp) {
            /* A console line can be the report that memory ran out: a
             * rectangular clip (the usual one) is kept and put back with no
             * region made for it. */
            RgnHandle actuel = fenetre->clipRgn;
            if (actuel && *actuel && (**actuel).rgnSize == sizeof(Region)) {
                clipRect = (**actuel).rgnBBox;
                clipRectangle = true;
                Rect vide = {0, 0, 0, 0};
                ClipRect(&vide);
            } else {
                /* Any other clip: the line is drawn as it comes (what is
                 * owed stays in the update region). */
                dessiner = true;
                toutLeChamp = false;
            }
        }
        if (dessiner)
            (*ts)->dernierDessin = maintenant;
    }

    /* The cap: drop the oldest characters, at least kTxAutoflush and as
     * many as a long text needs, then say so. The notice goes to the console,
     * which may be this very window: room is kept for it. */
    SInt32 present = (*te)->teLength;
    if (present + longueur > kTxCapacite) {
        SInt32 avis = static_cast<SInt32>(sizeof kAutoflush - 1) + 1;
        SInt32 retrait = present + longueur + avis - kTxCapacite;
        if (retrait < kTxAutoflush)
            retrait = kTxAutoflush;
        if (retrait > present)
            retrait = present;
        TESetSelect(0, retrait, te);
        TEDelete(te);
        AfficheC(kAutoflush);
        /* A text longer than a whole window keeps its end. */
        present = (*te)->teLength;
        if (present + longueur > kTxCapacite) {
            SInt32 coupe = present + longueur - kTxCapacite;
            texte += coupe;
            longueur -= coupe;
        }
    }
    if (longueur > 0) {
        TESetSelect(kTxFin, kTxFin, te);
        std::vector<char> copie(texte, texte + longueur);
        for (char &c : copie)
            if (c == '\n')
                c = '\r';
        TextStyle style = {};
        style.tsColor = couleurDuNiveau(g_niveau);
        TESetStyle(doColor, &style, false, te);
        TEInsert(copie.data(), longueur, te);
    }

    if (fenetre) {
        if (clipRectangle)
            ClipRect(&clipRect);
        /* The handles may have moved: the record is read again. */
        te = teDe(ts);
        if (te)
            vue = (*te)->viewRect;
        if (toutLeChamp && te) {
            TEUpdate(&vue, te);
            ValidRect(&vue);
        } else if (!dessiner) {
            InvalRect(&vue);
        }
        SetPort(port);
    }
    g_curTextStruct = courante;
    g_profondeur--;
}

/* ---- Messages ------------------------------------------------------------ */

void TxPutErrorMessage(const char *message)
{
    char ligne[kTxLigneMax];
    afficherAuNiveau(kTxNiveauError, ligne, formaterLigne(ligne, "### %s\n", texteOuVide(message)));
}

void TxPutResErrorMessage(SInt16 liste, SInt16 index)
{
    Str255 item;
    GetIndString(item, liste, index);
    char texte[256];
    std::memcpy(texte, item + 1, item[0]);
    texte[item[0]] = '\0';
    TxPutErrorMessage(texte);
}

void TxPutWarningMessage(const char *message)
{
    char ligne[kTxLigneMax];
    afficherAuNiveau(kTxNiveauWarning, ligne, formaterLigne(ligne, "%s\n", texteOuVide(message)));
}

void TxPutServiceMessage(const char *message)
{
    Str255 s;
    StrPCCpy(s, texteOuVide(message));
    char ligne[kTxLigneMax + 1];
    std::memcpy(ligne, s + 1, s[0]);
    ligne[s[0]] = '\n';
    afficherAuNiveau(kTxNiveauService, ligne, s[0] + 1);
}

void AfficheC(const char *message)
{
    Str255 s;
    EmptyPStr(s);
    StrPCCat(s, texteOuVide(message));
    StrPCCat(s, "\n");
    afficherPascal(s);
}

void AfficheP(ConstStr255Param message)
{
    Str255 s;
    EmptyPStr(s);
    if (message)
        StrPCpy(s, message);
    StrPCCat(s, "\n");
    afficherPascal(s);
}

void AfficheNb(const char *libelle, SInt32 nombre)
{
    char ligne[kTxLigneMax];
    TxPutText(g_console, ligne, formaterLigne(ligne, "%s%" PRId32 "\n", texteOuVide(libelle), nombre));
}

void AffichePt(const char *libelle, Point pt)
{
    char ligne[kTxLigneMax];
    TxPutText(g_console, ligne, formaterLigne(ligne, "%s x=%6d, y=%6d\n", texteOuVide(libelle), pt.h, pt.v));
}

void AfficheRect(const char *libelle, const Rect *r)
{
    if (!r) {
        TxPutErrorMessage("AfficheRect:pRect==NULL");
        return;
    }
    char ligne[kTxLigneMax];
    TxPutText(g_console, ligne,
              formaterLigne(ligne, "%s t:%6d l:%6d b:%6d r:%6d\n", texteOuVide(libelle), r->top, r->left,
                            r->bottom, r->right));
}

void TxDisplayText(const char *texte, SInt32 longueur)
{
    TxPutText(g_console, texte, longueur);
}

/* ---- Text-window records ------------------------------------------------ */

TextStruct TxNewTextStruct(WindowPtr fenetre, DiTE champ)
{
    if (!g_textWindows) {
        g_textWindows = CreerListe();
        if (!g_textWindows)
            return nullptr;
    }
    TextStruct ts = reinterpret_cast<TextStruct>(NewHandleClear(sizeof(TextStructRec)));
    if (!ts) {
        TxPutErrorMessage("Tx NewWindow:NewHandle==NULL");
        return nullptr;
    }
    (*ts)->fenetre = fenetre;
    (*ts)->champ = champ;
    (*ts)->drapeauTouche = 1;
    if (!AjoutListe(g_textWindows, ts)) {
        DisposeHandle(reinterpret_cast<Handle>(ts));
        return nullptr;
    }
    g_curTextStruct = ts;
    return ts;
}

void TxDisposeTextStruct(TextStruct ts)
{
    if (!ts) {
        TxPutErrorMessage("Tx DisposeTextStruct:hTextStruct==NULL");
        return;
    }
    if (g_textWindows)
        EnleveElementSiExiste(g_textWindows, ts);
    if (g_curTextStruct == ts)
        g_curTextStruct = nullptr;
    if (g_console == ts)
        g_console = nullptr;
    DisposeHandle(reinterpret_cast<Handle>(ts));
    if (g_textWindows && g_textWindows->nbCellules == 0) {
        ViderListe(g_textWindows);
        DetruireListe(g_textWindows);
        g_textWindows = nullptr;
    }
}

void TxSetConsole(TextStruct ts)
{
    g_console = ts;
}

TextStruct TxGetConsole()
{
    return g_console;
}

void TxSetWiTitle(ConstStr255Param titre)
{
    if (g_console && *g_console && (*g_console)->fenetre)
        SetWTitle((*g_console)->fenetre, titre);
}

TextStruct TxGetCurrent()
{
    return g_curTextStruct;
}

void TxSetCurrent(TextStruct ts)
{
    g_curTextStruct = ts;
}

SInt16 TxGetNiveau()
{
    return g_niveau;
}

void TxSetNiveau(SInt16 niveau)
{
    g_niveau = niveau;
}

void TxSetTKey(TextStruct ts, TxKeyHookProc crochet)
{
    if (!ts)
        ts = g_curTextStruct;
    if (ts)
        (*ts)->crochetTouche = crochet;
}

void TxSetActivate(TextStruct ts, TxActivateProc crochet)
{
    if (!ts)
        ts = g_curTextStruct;
    if (ts)
        (*ts)->crochetActivation = crochet;
}

void TxSetUpdate(TextStruct ts, TxUpdateProc crochet)
{
    if (!ts)
        ts = g_curTextStruct;
    if (ts)
        (*ts)->crochetMiseAJour = crochet;
}

TextStruct TxTrouve(WindowPtr fenetre)
{
    if (!g_textWindows || !fenetre)
        return nullptr;
    ListeParcours sauve;
    ParcoursSauve(&sauve);
    std::intptr_t trouve = ParcoursListe(g_textWindows, trouveSaFenetre, reinterpret_cast<std::intptr_t>(fenetre));
    ParcoursRestore(&sauve);
    return reinterpret_cast<TextStruct>(trouve);
}

SInt16 TxIsIt(WindowPtr fenetre)
{
    if (!g_textWindows || !fenetre)
        return 0;
    /* The walk moves the shared cursor: callers in the middle of their own
     * stepping keep theirs. */
    ListeParcours sauve;
    ParcoursSauve(&sauve);
    std::intptr_t trouve = ParcoursListe(g_textWindows, estSaFenetre, reinterpret_cast<std::intptr_t>(fenetre));
    ParcoursRestore(&sauve);
    return trouve ? 1 : 0;
}

/* ---- The selection and the lines of a text window ---------------------- */

SInt16 TxSelectIsThere()
{
    Champ c;
    if (!champCourant(&c))
        return 0;
    return static_cast<SInt16>(c.fin - c.debut);
}

SInt32 TxCopySelect(char *tampon, SInt32 taille)
{
    Champ c;
    if (!tampon || taille <= 0 || !champCourant(&c))
        return 0;
    const char *texte = texteDe(c.te);
    if (!texte)
        return 0;
    return copierBorne(tampon, taille, texte + c.debut, c.fin - c.debut);
}

SInt16 TxGetLigneCourante(char *tampon, SInt32 taille, SInt32 *longueur)
{
    if (longueur)
        *longueur = 0;
    Champ c;
    if (!tampon || !longueur || taille <= 0 || !champCourant(&c) || c.longueur == 0)
        return 0;
    const char *texte = texteDe(c.te);
    if (!texte)
        return 0;
    SInt32 debut = c.debut;
    while (debut > 0 && texte[debut - 1] != '\r')
        debut--;
    SInt32 fin = c.debut;
    while (fin < c.longueur && texte[fin] != '\r')
        fin++;
    if (fin == debut)
        return 0;
    *longueur = copierBorne(tampon, taille, texte + debut, fin - debut);
    return 1;
}

SInt16 TxGetLigneSelect(SInt32 *position, SInt32 *fin, char *tampon, SInt32 taille, SInt32 *longueur)
{
    if (longueur)
        *longueur = 0;
    Champ c;
    if (!position || !fin || !tampon || !longueur || taille <= 0 || !champCourant(&c))
        return 0;
    if (*position == 0) {
        *position = c.debut;
        *fin = c.fin;
    }
    SInt32 limite = *fin < c.longueur ? *fin : c.longueur;
    if (*position < 0 || *position >= limite)
        return 0;
    const char *texte = texteDe(c.te);
    if (!texte)
        return 0;
    SInt32 bout = *position;
    while (bout < limite && texte[bout] != '\r')
        bout++;
    *longueur = copierBorne(tampon, taille, texte + *position, bout - *position);
    *position = bout < limite ? bout + 1 : bout;
    return 1;
}

SInt16 TxGetNLine(TextStruct ts)
{
    TEHandle te = teDe(ts);
    if (!te)
        return 0;
    SInt32 n = (*te)->nLines;
    SInt32 longueur = (*te)->teLength;
    const char *texte = texteDe(te);
    if (longueur <= 0 || (texte && texte[longueur - 1] == '\r'))
        n++;
    return static_cast<SInt16>(n);
}

SInt16 TxGetLigneNb(StringPtr ligne, TextStruct ts, SInt16 numero)
{
    if (!ligne)
        return 0;
    EmptyPStr(ligne);
    TEHandle te = teDe(ts);
    if (!te || numero < 1 || numero > TxGetNLine(ts))
        return 0;
    SInt32 nLines = (*te)->nLines;
    SInt32 longueur = (*te)->teLength;
    /* The empty line after a final CR has no entry of its own. */
    if (numero > nLines)
        return 1;
    SInt32 debut = (*te)->lineStarts[numero - 1];
    SInt32 fin = (*te)->lineStarts[numero];
    debut = debut < 0 ? 0 : (debut > longueur ? longueur : debut);
    fin = fin < debut ? debut : (fin > longueur ? longueur : fin);
    const char *texte = texteDe(te);
    if (!texte)
        return 1;
    if (fin > debut && texte[fin - 1] == '\r')
        fin--;
    TextPCpy(ligne, static_cast<SInt16>(fin - debut > 255 ? 255 : fin - debut), texte + debut);
    return 1;
}

OSErr TxInsertTE(TEHandle te, const char *texte, SInt32 longueur)
{
    if (!te || !texte || longueur < 0)
        return paramErr;
    if ((*te)->teLength + longueur > kTxCapacite)
        return memFullErr;
    TEInsert(texte, longueur, te);
    return noErr;
}
