/* Model files on disk: the File record, opening, saving and the readers and
 * writers of the stored pages. See stockage.h for the file's layout. */
#include "editor/model/hooks.h"
#include "editor/model/stockage.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/shell/sq.h"
#include "toolbox/core/base.h"
#include "toolbox/core/memory.h"
#include "toolbox/files/files.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/gui.h"

#include <mac/Aliases.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cinttypes>
#include <initializer_list>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void flFree(File **file);

namespace {

enum : ResType {
    kTypeVers = 0x76657273, /* 'vers' */
    kTypePrec = 0x50524543, /* 'PREC' */
    kTypeDoma = 0x446F6D61, /* 'Doma' */
    kTypeWiwi = 0x57697769, /* 'Wiwi' */
    kTypeIntr = 0x496E7472, /* 'Intr' */
    kTypeEnon = 0x456E6F6E, /* 'Enon' */
};
/* A stored page's resources, in the order of FlPageEnLecture's entries. */
constexpr ResType kTypesPage[FlPageEnLecture::kRessources] = {kTypeWiwi, kTypeIntr, kTypeEnon};

enum : SInt16 {
    kStrMessages = 3, /* 'STR#' 3: "untitled", "root", the questions and alerts */
    kStrTitres = 4,   /* 'STR#' 4: "historic" */
    kPremierePage = 128,
    kDernierePage = 0x7FFF - 128, /* its resources' id must fit */
    kTailleVers = 520,
    kStationery = 0x0800,
};

constexpr UInt8 kCR = 0x0D;

/* The lines gathered for 'Doma' (one handle each) and their byte count. */
Liste *g_lignesDoma = nullptr;
SInt32 g_sizeFormalisme = 0;
/* The File being written, and its open resource fork (0 when none). */
File *g_FileEcritFichier = nullptr;
SInt16 g_curResRefNum = 0;
/* Set by any writer that failed during the save that runs it. */
bool g_echecEcriture = false;
/* The data fork's lines not yet handed to FSWrite: a model is a hundred
 * thousand lines, and one File Manager write per line cost the save more
 * than everything else it does. Written in blocks of kTailleBloc bytes and
 * at the end of the objects; the bytes are those of one write per line. */
std::string g_blocDonnees;
constexpr std::size_t kTailleBloc = 64 * 1024;
/* The file as it was before the save. */
FSSpec g_ancienSpec{};
/* The pages that the box lines written by the save name. A sub-page is
 * read only when its box is opened: the pages named here that are not in
 * memory exist only in the former file, and go from it into the new one. */
std::vector<SInt16> g_pagesNommees;
/* The pages the save wrote from memory: never replaced by a former version. */
std::set<SInt16> g_pagesEcrites;
/* The File being read. */
File *g_fileLu = nullptr;
SInt32 g_sansTitre = 0;

void enP(StringPtr destination, const char *texte, std::size_t max = 255)
{
    std::size_t n = std::strlen(texte);
    if (n > max)
        n = max;
    destination[0] = static_cast<UInt8>(n);
    std::memcpy(destination + 1, texte, n);
}

std::string enC(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

/* A string of the program's list, or the text given when the list lacks it. */
std::string chaine(SInt16 liste, SInt16 index, const char *defaut)
{
    Str255 s;
    s[0] = 0;
    GetIndString(s, liste, index);
    return s[0] ? enC(s) : std::string(defaut);
}

/* Appends to a Pascal string, cut at max characters. */
void ajoute(StringPtr s, const std::string &texte, std::size_t max)
{
    for (char c : texte) {
        if (s[0] >= max)
            break;
        s[++s[0]] = static_cast<UInt8>(c);
    }
}

void afficheErreur(const char *texte, SInt32 code)
{
    AfficheNb(texte, code);
}

bool memeNom(ConstStr255Param a, ConstStr255Param b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

UInt32 maintenant()
{
    UInt32 t = 0;
    GetDateTime(&t);
    return t;
}

/* The console follows the document by its name, "." and "historic", as an
 * open titles it: a new or renamed file's bare name would leave the user a
 * window that no longer says it is the console. */
void titreConsole(ConstStr255Param nom)
{
    FlSetHistoricName(nom);
}

/* ---- The File record -------------------------------------------------- */

/* A copy of a print record. A record loaded through its layout is native:
 * the copy keeps the layout, so that it is written back packed, field by
 * field, and never as the host's bytes. */
Handle copieImpression(Handle hPrint)
{
    Handle copie = hPrint;
    if (!hPrint || HandToHand(&copie) != noErr)
        return nullptr;
    lg_memory_set_align(copie, lg_memory_get_align(hPrint));
    return copie;
}

OSErr FlCreateStructFile(File **resultat, Boolean nouveau, Boolean stationery, const FSSpec *spec, Handle hPrint)
{
    *resultat = nullptr;
    if (!SqIsMemoryAvailable())
        return memFullErr;
    File *file = static_cast<File *>(std::calloc(1, sizeof(File)));
    if (!file) {
        TxPutErrorMessage("Fl CreateStructFile:MyCALLOC==NULL");
        return memFullErr;
    }
    if (nouveau) {
        enP(file->name, chaine(kStrMessages, 1, "untitled").c_str(), 63);
        if (++g_sansTitre > 1)
            ajoute(file->name, " " + std::to_string(g_sansTitre), 63);
    } else {
        std::memcpy(file->name, spec->name, std::min<std::size_t>(spec->name[0], 63) + 1);
        file->name[0] = std::min<UInt8>(spec->name[0], 63);
    }
    file->isNew = nouveau ? 1 : 0;
    file->fromStationery = stationery ? 1 : 0;
    file->spec = *spec;
    file->scriptCode = -1;
    file->hPrint = hPrint;
    titreConsole(file->name);
    *resultat = file;
    return noErr;
}

/* The duplicate of a File for a result document: the old name, a space and
 * the sheet's name, in the same folder. */
File *FlDupliqueFile(File *ancien, Feuille *feuille)
{
    if (!ancien) {
        TxPutErrorMessage("Fl DupliqueFile:pFile==NULL");
        return nullptr;
    }
    File *file = static_cast<File *>(std::calloc(1, sizeof(File)));
    if (!file) {
        TxPutErrorMessage("Fl DupliqueFile:MyCALLOC==NULL");
        return nullptr;
    }
    std::memcpy(file->name, ancien->name, sizeof file->name);
    Str255 nomFeuille;
    nomFeuille[0] = 0;
    if (feuille)
        FeGetName(nomFeuille, feuille);
    ajoute(file->name, " " + enC(nomFeuille), 63);
    FSMakeFSSpec(ancien->spec.vRefNum, ancien->spec.parID, file->name, &file->spec);
    file->hPrint = copieImpression(ancien->hPrint);
    /* It has never been written: its first save goes through the dialog. */
    file->isNew = 1;
    file->resRefNumOut = ancien->resRefNumOut;
    file->scriptCode = ancien->scriptCode;
    file->dateEsthe = file->dateSyntax = maintenant();
    return file;
}

/* ---- Reading ------------------------------------------------------------ */

/* Hands each CR-ended line of a handle's text to the callback; a last line
 * without its CR is handed over too. Answers the last line's result; -108
 * stops. */
OSErr FlInterpreteTexte(MContext *contexte, Handle h, FlLigneProc ligne)
{
    const Size taille = h ? GetHandleSize(h) : 0;
    if (taille <= 0) {
        afficheErreur("Fl InterpreteHandle:error in GetHandleSize   : ", MemError());
        return noErr;
    }
    HLock(h);
    /* A platform's request reads stored pages too: the lines after it
     * keep the origin they had. */
    const SInt16 origine = g_CommandFrom;
    OSErr resultat = noErr;
    const char *texte = *h;
    Size debut = 0;
    while (debut < taille) {
        const void *fin = std::memchr(texte + debut, kCR, static_cast<std::size_t>(taille - debut));
        const Size longueur = fin ? static_cast<const char *>(fin) - (texte + debut) : taille - debut;
        g_CommandFrom = kFromFile;
        CuWait(0);
        /* A long text does not go back to the event loop between its
         * lines: an end signal is answered here. */
        gui_app_end_if_signalled();
        resultat = ligne(contexte, texte + debut, static_cast<SInt32>(longueur));
        debut += longueur + 1;
        if (resultat == memFullErr)
            break;
    }
    g_CommandFrom = origine;
    HUnlock(h);
    return resultat;
}

/* The data fork, one line per read in newline mode. A line fills at most
 * 255 characters and its CR; the last line may lack its CR. Lines are read
 * kDaLignesAnnoncees ahead of the one handed to the reception, and each is
 * announced to it once read: the reception asks the caches for what a line
 * will need while the lines before it are handled. What is handed, and
 * when reading stops, is as if each line were read just before it is
 * handed: a line that ends the reading (the end of the file, an error, a
 * line too long) takes effect only once every line before it was handed. */
OSErr FlLitDonnees(MContext *contexte, const FSSpec *spec, OSErr *resultatLigne)
{
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(spec, fsRdPerm, &ref);
    if (err != noErr) {
        afficheErreur("Fl OpenFile:FSpOpenDF = ", err);
        return err;
    }
    /* A ring of the lines read and not yet handed, the first handed next. */
    struct Lue {
        char texte[kFlLigneMax + 1];
        SInt32 lu;
        OSErr lecture;
    };
    constexpr int kLues = kDaLignesAnnoncees + 1;
    Lue lues[kLues];
    int premiere = 0, nbLues = 0;
    bool finie = false;
    OSErr resultat = noErr;
    OSErr lecture = noErr;
    for (;;) {
        while (!finie && nbLues < kLues) {
            Lue &l = lues[(premiere + nbLues++) % kLues];
            ParamBlockRec pb{};
            pb.ioParam.ioRefNum = ref;
            pb.ioParam.ioBuffer = l.texte;
            pb.ioParam.ioReqCount = sizeof l.texte;
            pb.ioParam.ioPosMode = static_cast<SInt16>(fsAtMark | 0x80 | (kCR << 8));
            CuWait(0);
            l.lecture = PBReadSync(&pb);
            l.lu = pb.ioParam.ioActCount;
            const bool complete = l.lu > 0 && l.texte[l.lu - 1] == static_cast<char>(kCR);
            /* Nothing is read after the end, an error or a line too long. */
            finie = l.lu <= 0 || l.lecture != noErr || !complete;
            if (l.lu > 0 && (complete || l.lecture != noErr))
                DaAnnonceLigne(contexte, l.texte, complete ? l.lu - 1 : l.lu);
        }
        Lue &l = lues[premiere];
        premiere = (premiere + 1) % kLues;
        nbLues--;
        lecture = l.lecture;
        const SInt32 lu = l.lu;
        if (lu <= 0)
            break;
        SInt32 longueur = lu;
        if (l.texte[lu - 1] == static_cast<char>(kCR))
            longueur = lu - 1;
        else if (lecture == noErr) {
            TxPutErrorMessage("Fl OpenFile:a line of the file is longer than 255 characters");
            lecture = paramErr;
            break;
        }
        g_CommandFrom = kFromFile;
        /* A long file does not go back to the event loop between its
         * lines: an end signal is answered here. */
        gui_app_end_if_signalled();
        resultat = DaReceptionMessage(contexte, l.texte, longueur);
        if (resultat == memFullErr) {
            Str255 texte;
            StrPCCpy(texte, "Not enough memory, could not complete the operation. (Fl OpenFile)");
            SqAlert(texte);
            break;
        }
        if (resultat == -4 || lecture != noErr)
            break;
    }
    FSClose(ref);
    g_CommandFrom = kFromUser;
    *resultatLigne = resultat;
    if (lecture != noErr && lecture != eofErr) {
        afficheErreur("Fl OpenFile:PBRead = ", lecture);
        return lecture;
    }
    return noErr;
}

/* The highest stored page: the highest 'Wiwi' id less 128, at least 1. */
/* The numbers (id - 128) of the pages a model file stores under the given
 * types, read from its map alone: nothing of a page is loaded to learn that
 * it is there. False when the file's resources cannot be opened. */
static bool numerosStockes(const FSSpec *spec, std::initializer_list<ResType> types, const char *messageManquant,
                           std::vector<SInt16> *numeros)
{
    const SInt16 courant = CurResFile();
    const SInt16 ref = FSpOpenResFile(spec, fsRdPerm);
    if (ref == -1) {
        UseResFile(courant);
        return false;
    }
    SetResLoad(false);
    for (ResType type : types) {
        const SInt16 n = Count1Resources(type);
        for (SInt16 i = 1; i <= n; ++i) {
            Handle h = Get1IndResource(type, i);
            if (!h) {
                if (messageManquant)
                    TxPutErrorMessage(messageManquant);
                break;
            }
            SInt16 id = 0;
            ResType t = 0;
            Str255 nom;
            GetResInfo(h, &id, &t, nom);
            numeros->push_back(static_cast<SInt16>(id - kPremierePage));
        }
    }
    SetResLoad(true);
    CloseResFile(ref);
    UseResFile(courant);
    return true;
}

SInt16 FlCalculateLastPage(const FSSpec *spec)
{
    SInt16 derniere = 1;
    std::vector<SInt16> numeros;
    numerosStockes(spec, {kTypeWiwi}, "FlCalculateLastPage:Pb GetIndResource", &numeros);
    for (SInt16 numero : numeros)
        if (numero > derniere)
            derniere = numero;
    return derniere;
}

std::intptr_t compareFile(File *file, Fichier *fichier, std::intptr_t a1, std::intptr_t, std::intptr_t, std::intptr_t)
{
    const FSSpec *spec = reinterpret_cast<const FSSpec *>(a1);
    if (!file || !memeNom(file->name, spec->name))
        return 0;
    if (file->spec.vRefNum == spec->vRefNum && file->spec.parID == spec->parID) {
        FiSelectLastWindow(fichier);
        return 1;
    }
    return 2;
}

/* Loads and detaches a resource of the current file; nil when missing. */
Handle chargeDetache(ResType type, SInt16 id, const char *messageGet, const char *messageDetach)
{
    Handle h = Get1Resource(type, id);
    if (!h) {
        if (messageGet)
            afficheErreur(messageGet, ResError());
        return nullptr;
    }
    DetachResource(h);
    const OSErr err = ResError();
    if (err != noErr) {
        if (messageDetach)
            afficheErreur(messageDetach, err);
        ReleaseResource(h);
        return nullptr;
    }
    return h;
}

/* ---- Writing ------------------------------------------------------------ */

/* What a save says when a resource or the map cannot be written. */
constexpr const char *kMessageEcriture = "Fl CreateResource:UpdateResFile = ";

/* Adds a resource to the file being written, in place of one of the same
 * type and id in it, and writes its data at once, so that the caller may
 * let the handle go. The map is written once, when the file is complete
 * (FlEcritCarte): written after each resource, the save's time would grow
 * with the square of its pages. The handle is the Resource Manager's on
 * success and disposed of otherwise. */
bool FlAjouteResource(Handle h, ResType type, SInt16 id, const char *message, SInt16 page = -1)
{
    const SInt16 courant = CurResFile();
    UseResFile(g_curResRefNum);
    SetResLoad(false);
    Handle ancien = Get1Resource(type, id);
    SetResLoad(true);
    bool ok = true;
    if (ancien) {
        RemoveResource(ancien);
        const OSErr err = ResError();
        if (err != noErr) {
            afficheErreur("Fl AddResource:RemoveResource error = ", err);
            ok = false;
        } else {
            DisposeHandle(ancien);
        }
    }
    if (ok) {
        Str255 vide;
        vide[0] = 0;
        AddResource(h, type, id, vide);
        const OSErr err = ResError();
        if (err != noErr) {
            if (page >= 0) {
                char ligne[160];
                std::snprintf(ligne, sizeof ligne, "%s%d page %d", message, err, page);
                TxPutErrorMessage(ligne);
            } else {
                afficheErreur(message, err);
            }
            ok = false;
        }
    }
    if (!ok) {
        DisposeHandle(h);
        UseResFile(courant);
        return false;
    }
    WriteResource(h);
    const OSErr err = ResError();
    UseResFile(courant);
    if (err != noErr) {
        afficheErreur(kMessageEcriture, err);
        return false;
    }
    return true;
}

/* The map of the file being written, with what is still unwritten: the
 * file is complete once this answers true. */
bool FlEcritCarte(SInt16 ressources)
{
    UpdateResFile(ressources);
    const OSErr err = ResError();
    if (err != noErr) {
        afficheErreur(kMessageEcriture, err);
        return false;
    }
    return true;
}

/* A version record: 02 06 80 00, country 1, an empty short version, the
 * long version as a Pascal string, zeros to the end. */
Handle FlVersion(ConstStr255Param longue)
{
    Handle h = NewHandleClear(kTailleVers);
    if (!h) {
        TxPutErrorMessage("Fl CreateResource:NewHandle(sizeof(VersRec))==NULL");
        return nullptr;
    }
    UInt8 *p = reinterpret_cast<UInt8 *>(*h);
    p[0] = 0x02;
    p[1] = 0x06;
    p[2] = 0x80;
    p[3] = 0x00;
    p[4] = 0;
    p[5] = 1;
    p[6] = 0;
    std::memcpy(p + 7, longue, longue[0] + 1u);
    return h;
}

std::intptr_t chercheVersion(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet label = static_cast<Objet>(donnee);
    return AtIsVersion(ObTEGetAttribT(label)) ? reinterpret_cast<std::intptr_t>(label) : 0;
}

/* The long version of 'vers' 1: the model's version label, else the
 * program's own name, version and user. */
void FlVersionModele(StringPtr texte, Feuille *feuille)
{
    texte[0] = 0;
    Objet objet = feuille ? FeGetObjet(feuille, 1) : nullptr;
    if (objet) {
        if (Objet label = reinterpret_cast<Objet>(ParcoursListe(ObGetListText(objet), chercheVersion)))
            ObTEGetLibActuel(texte, label);
    }
    if (texte[0] == 0) {
        enP(texte, "From ");
        ajoute(texte, enC(g_lorvo) + " " + enC(g_versionLorvo) + " (" + enC(g_nomUtilisateur) + ")", 255);
    }
}

std::intptr_t libereLigne(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    DisposeHandle(static_cast<Handle>(donnee));
    return 0;
}

void videLignesDoma()
{
    if (g_lignesDoma) {
        ParcoursListe(g_lignesDoma, libereLigne);
        ViderListe(g_lignesDoma);
    }
    g_sizeFormalisme = 0;
}

struct Jonction {
    char *destination;
    SInt32 position;
};

std::intptr_t joinsLigne(void *donnee, std::intptr_t a1, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Jonction *j = reinterpret_cast<Jonction *>(a1);
    Handle h = static_cast<Handle>(donnee);
    const Size n = GetHandleSize(h);
    std::memcpy(j->destination + j->position, *h, static_cast<std::size_t>(n));
    j->position += static_cast<SInt32>(n);
    return 0;
}

void FlTransDate(MContext *contexte, File *file)
{
    if (!file) {
        TxPutErrorMessage("FlTransDate:pFile==NULL");
        return;
    }
    if (file->dateSyntax == 0) {
        TxPutErrorMessage("dateSyntax==0 !");
        return;
    }
    /* Signed, as the other date lines: every date after 1972 is above
     * 2^31, which the chain's integer reader refuses in its unsigned form. */
    const std::string ligne = "DA(" + std::to_string(static_cast<SInt32>(file->dateSyntax)) + ")";
    FlEcritResource(contexte, ligne.data(), static_cast<SInt32>(ligne.size()));
}

/* The resources of a save, in their order. */
bool FlCreateResource(MContext *contexte, File *file, Fichier *fichier)
{
    Str255 texte;
    FlVersionModele(texte, McGetFeuille(contexte) ? McGetFeuille(contexte) : FiGetMainPage(fichier));
    Handle h = FlVersion(texte);
    if (!h || !FlAjouteResource(h, kTypeVers, 1, "Fl CreateResource:AddResource vers 1:"))
        return false;
    texte[0] = 0;
    FiGetFormalismExtName(texte, fichier);
    h = FlVersion(texte);
    if (!h || !FlAjouteResource(h, kTypeVers, 2, "Fl CreateResource:AddResource vers 2:"))
        return false;
    if (file->hPrint) {
        /* A copy: the record stays the File's. */
        Handle copie = copieImpression(file->hPrint);
        if (!copie) {
            TxPutErrorMessage("Fl CreateResource:HandToHand(hPrint)");
            return false;
        }
        if (!FlAjouteResource(copie, kTypePrec, 0, "Fl CreateResource:AddResource hPrint:"))
            return false;
    }
    h = NewHandle(6);
    if (!h) {
        TxPutErrorMessage("Fl CreateResource:NewHandle(lvf1)==NULL");
        return false;
    }
    std::memcpy(*h, "\005hello", 6);
    if (!FlAjouteResource(h, kFlTypeModele, 0, "Fl CreateResource:AddResource lvf1 0:"))
        return false;

    videLignesDoma();
    UtTransVersion(contexte, FlEcritResource);
    /* A refused line never reaches the writer: the save fails rather than
     * storing a formalism without it. */
    const bool formalisme = FiTransFormalism(contexte, FlEcritResource, fichier) == noErr;
    FlTransDate(contexte, file);
    FiTransWindow(contexte, FlEcritResource, fichier);
    if (g_echecEcriture || !formalisme) {
        videLignesDoma();
        return false;
    }
    if (g_sizeFormalisme == 0)
        return true;
    h = NewHandle(g_sizeFormalisme);
    if (!h) {
        TxPutErrorMessage("Fl CreateResource:NewHandle(g_sizeFormalisme)==NULL");
        videLignesDoma();
        return false;
    }
    Jonction j{*h, 0};
    ParcoursListe(g_lignesDoma, joinsLigne, reinterpret_cast<std::intptr_t>(&j));
    videLignesDoma();
    return FlAjouteResource(h, kTypeDoma, 1, "Fl CreateResource:AddResource Doma:1 ");
}

/* The n-th name of a new file beside the target: the target's name, cut,
 * then " saving n". */
OSErr nomTemporaire(const FSSpec *cible, int n, FSSpec *temporaire)
{
    Str63 nom;
    std::memcpy(nom, cible->name, sizeof nom);
    if (nom[0] > 20)
        nom[0] = 20;
    ajoute(nom, " saving " + std::to_string(n), 31);
    return FSMakeFSSpec(cible->vRefNum, cible->parID, nom, temporaire);
}

/* A name for the new file beside the target that no item of the folder
 * holds, the n-th or one after it (n says which). */
OSErr FlNomTemporaire(const FSSpec *cible, FSSpec *temporaire, int *n)
{
    for (; *n < 1000; ++*n) {
        const OSErr err = nomTemporaire(cible, *n, temporaire);
        if (err == fnfErr)
            return noErr;
        if (err != noErr)
            return err;
    }
    return dupFNErr;
}

/* The saves in progress. A save notes its new file here (by native path,
 * in the Preferences folder of the boot volume) before it makes it, and
 * forgets it once the file is gone; a save cut short (the program killed,
 * the machine stopped) leaves the note, and the next start removes what it
 * names. Nothing else is ever removed for its name: a file under a name
 * of the save that no note names (a user's own "m saving 1") is not
 * ours. */
constexpr unsigned char kNomJournal[] = "\x11Lorvo temporaries";
constexpr OSType kTypeTexte = 0x54455854; /* 'TEXT' */

bool specJournal(FSSpec *journal)
{
    SInt16 volume = 0;
    SInt32 dossier = 0;
    if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &volume, &dossier) != noErr)
        return false;
    const OSErr err = FSMakeFSSpec(volume, dossier, kNomJournal, journal);
    return err == noErr || err == fnfErr;
}

std::vector<std::string> litJournal()
{
    std::vector<std::string> lignes;
    FSSpec journal{};
    SInt16 ref = 0;
    if (!specJournal(&journal) || FSpOpenDF(&journal, fsRdPerm, &ref) != noErr)
        return lignes;
    SInt32 taille = 0;
    std::string texte;
    if (GetEOF(ref, &taille) == noErr && taille > 0 && taille < (1 << 20)) {
        texte.resize(static_cast<std::size_t>(taille));
        if (FSRead(ref, &taille, texte.data()) != noErr)
            taille = 0;
        texte.resize(static_cast<std::size_t>(taille));
    }
    FSClose(ref);
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        if (fin == std::string::npos)
            break; /* a line cut by a crash names nothing whole */
        if (fin > debut)
            lignes.push_back(texte.substr(debut, fin - debut));
        debut = fin + 1;
    }
    return lignes;
}

/* The notes replaced by these, flushed to the disk before the caller goes
 * on. */
bool ecritJournal(const std::vector<std::string> &lignes)
{
    FSSpec journal{};
    if (!specJournal(&journal))
        return false;
    std::string texte;
    for (const std::string &l : lignes)
        texte += l + "\n";
    OSErr err = FSpCreate(&journal, kFlCreateur, kTypeTexte, 0);
    if (err != noErr && err != dupFNErr)
        return false;
    SInt16 ref = 0;
    if (FSpOpenDF(&journal, fsRdWrPerm, &ref) != noErr)
        return false;
    SInt32 n = static_cast<SInt32>(texte.size());
    err = SetEOF(ref, 0);
    if (err == noErr && n > 0)
        err = FSWrite(ref, &n, texte.data());
    if (err == noErr)
        err = SetEOF(ref, static_cast<SInt32>(texte.size()));
    const OSErr fermeture = FSClose(ref);
    if (err == noErr)
        err = fermeture;
    if (err == noErr)
        err = FlushVol(nullptr, journal.vRefNum);
    return err == noErr;
}

bool cheminNatif(const FSSpec *spec, std::string *chemin)
{
    /* A file not made yet has its path too, answered with fnfErr. */
    char natif[kLgPathMax];
    natif[0] = '\0';
    const OSErr err = lg_darudivo_fsspec_to_native(spec, natif);
    if ((err != noErr && err != fnfErr) || !natif[0] || std::strchr(natif, '\n'))
        return false;
    *chemin = natif;
    return true;
}

/* The new file of a save noted before it is made; false when it cannot
 * be. */
bool noteTemporaire(const FSSpec *temporaire, std::string *chemin)
{
    if (!cheminNatif(temporaire, chemin))
        return false;
    std::vector<std::string> lignes = litJournal();
    lignes.push_back(*chemin);
    return ecritJournal(lignes);
}

void oublieTemporaire(const std::string &chemin)
{
    std::vector<std::string> lignes = litJournal();
    for (auto it = lignes.begin(); it != lignes.end(); ++it)
        if (*it == chemin) {
            lignes.erase(it);
            break;
        }
    ecritJournal(lignes);
}

/* The file a note names, when it is what a cut save leaves there: a model
 * file of ours (the new one being written, or the former contents the
 * exchange put there), or a file with nothing in it yet. */
bool temporaireLaisse(const FSSpec *spec)
{
    CInfoPBRec pb{};
    Str255 nom;
    std::memcpy(nom, spec->name, sizeof spec->name);
    pb.hFileInfo.ioNamePtr = nom;
    pb.hFileInfo.ioVRefNum = spec->vRefNum;
    pb.hFileInfo.ioDirID = spec->parID;
    if (PBGetCatInfoSync(&pb) != noErr || (pb.hFileInfo.ioFlAttrib & 0x10))
        return false;
    const FInfo &info = pb.hFileInfo.ioFlFndrInfo;
    const bool vide = pb.hFileInfo.ioFlLgLen == 0 && pb.hFileInfo.ioFlRLgLen == 0;
    return (info.fdType == kFlTypeModele && info.fdCreator == kFlCreateur) || vide;
}

} // namespace

void FlOteTemporairesLaisses()
{
    const std::vector<std::string> lignes = litJournal();
    if (lignes.empty())
        return;
    std::vector<std::string> restent;
    for (const std::string &chemin : lignes) {
        FSSpec spec{};
        const OSErr err = lg_darudivo_native_to_fsspec(chemin.c_str(), &spec);
        if (err == fnfErr)
            continue;
        if (err != noErr) {
            restent.push_back(chemin); /* its volume is not here today */
            continue;
        }
        if (temporaireLaisse(&spec) && FSpDelete(&spec) != noErr)
            restent.push_back(chemin);
    }
    ecritJournal(restent);
}

namespace {

/* Notes the page that a box line names. */
void notePageNommee(const char *texte, SInt32 longueur)
{
    if (longueur < 4 || texte[0] != 'C' || texte[1] != 'B' || texte[2] != '(')
        return;
    SInt32 ident = 0, page = 0;
    const bool lue = PrLigneBoite(texte, longueur, &ident, &page);
    if (page < 0)
        page = -page;
    if (lue && page > 0 && page <= kDernierePage)
        g_pagesNommees.push_back(static_cast<SInt16>(page));
}

/* Notes the pages named by the box lines of a page's CR-ended text. */
void notePagesNommees(const char *texte, Size taille)
{
    Size debut = 0;
    while (debut < taille) {
        const void *fin = std::memchr(texte + debut, kCR, static_cast<std::size_t>(taille - debut));
        const Size longueur = fin ? static_cast<const char *>(fin) - (texte + debut) : taille - debut;
        notePageNommee(texte + debut, static_cast<SInt32>(longueur));
        debut += longueur + 1;
    }
}

std::intptr_t pageEnMemoire(void *donnee, std::intptr_t a1, std::intptr_t, std::intptr_t, std::intptr_t,
                            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::set<SInt16> *>(a1)->insert(static_cast<SInt16>(FeGetNoPage(static_cast<Feuille *>(donnee))));
    return 0;
}

/* Errors of the former file that leave nothing to carry: it is gone, or
 * has no resource map that can be read. */
bool sansPagesLisibles(OSErr err)
{
    return err == fnfErr || err == eofErr || err == mapReadErr || err == resNotFound;
}

/* Copies into the file being written the pages of the former file that the
 * new file names but that were not read in this session (their boxes were
 * not opened), and the pages those name in turn. Without a former file
 * (a new document) no page was ever stored. The pages in memory were
 * just written; a page that nothing names any more (its box was deleted)
 * is left behind. False when a page that is there could not be copied:
 * the save must not replace a file whose pages it would lose. */
bool FlReprendPages(Fichier *fichier, const FSSpec *ancien)
{
    std::set<SInt16> faites = g_pagesEcrites;
    FiParcoursHierachicalPage(fichier, pageEnMemoire, reinterpret_cast<std::intptr_t>(&faites));
    faites.insert(1);
    std::vector<SInt16> aFaire;
    for (SInt16 page : g_pagesNommees)
        if (faites.insert(page).second)
            aFaire.push_back(page);
    g_pagesNommees.clear();
    if (aFaire.empty() || !ancien)
        return true;
    const SInt16 courant = CurResFile();
    const SInt16 ref = FSpOpenResFile(ancien, fsRdPerm);
    if (ref == -1) {
        const OSErr err = ResError();
        UseResFile(courant);
        if (sansPagesLisibles(err)) {
            afficheErreur("Fl SaveFile:the former file's pages cannot be read, they are not saved = ", err);
            return true;
        }
        afficheErreur("Fl SaveFile:FSpOpenResFile of the former file = ", err);
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < aFaire.size() && ok; ++i) {
        const SInt16 page = aFaire[i];
        const SInt16 id = static_cast<SInt16>(kPremierePage + page);
        for (ResType type : kTypesPage) {
            UseResFile(ref);
            Handle h = Get1Resource(type, id);
            OSErr err = ResError();
            if (h) {
                DetachResource(h);
                err = ResError();
                if (err != noErr) {
                    ReleaseResource(h);
                    h = nullptr;
                }
            }
            if (!h) {
                if (err == noErr || err == resNotFound)
                    continue;
                char ligne[160];
                std::snprintf(ligne, sizeof ligne, "Fl SaveFile:page %d of the former file cannot be read = %d",
                              page, err);
                TxPutErrorMessage(ligne);
                ok = false;
                break;
            }
            if (type == kTypeEnon) {
                HLock(h);
                notePagesNommees(*h, GetHandleSize(h));
                HUnlock(h);
                for (SInt16 suivante : g_pagesNommees)
                    if (faites.insert(suivante).second)
                        aFaire.push_back(suivante);
                g_pagesNommees.clear();
            }
            if (!FlAjouteResource(h, type, id, "Fl SaveFile:AddResource of a former page = ", page)) {
                ok = false;
                break;
            }
        }
    }
    CloseResFile(ref);
    UseResFile(courant);
    return ok;
}

/* The data fork's waiting lines to the file; false when the save has
 * failed. Whatever happens, nothing waits any more. */
bool ecritBlocDonnees(File *file)
{
    const std::size_t taille = g_blocDonnees.size();
    if (taille && !g_echecEcriture) {
        SInt32 n = static_cast<SInt32>(taille);
        const OSErr err = FSWrite(file->refNumData, &n, g_blocDonnees.data());
        if (err != noErr) {
            afficheErreur("FlEcritFichier:FSWrite", err);
            g_echecEcriture = true;
        } else if (n != static_cast<SInt32>(taille)) {
            TxPutErrorMessage("FlEcritFichier:Pb nb car e'cris");
            g_echecEcriture = true;
        }
    }
    g_blocDonnees.clear();
    return !g_echecEcriture;
}

/* Writes the File's document to a new file beside its target, then puts it
 * in the target's place. Nothing of the target changes before that. */
SInt16 FlSaveFile(MContext *contexte)
{
    File *file = McGetFile(contexte);
    Fichier *fichier = McGetFichier(contexte);
    if (!file) {
        TxPutErrorMessage("Fl SaveFile:pFile==NULL");
        return 0;
    }
    const FSSpec cible = file->spec;
    FInfo info{};
    const bool existe = FSpGetFInfo(&cible, &info) == noErr;
    if (existe && info.fdType == kFlTypeFormalisme) {
        TxPutErrorMessage("Fl SaveFile:try to copy a formalisme !");
        return 0;
    }
    if (!existe) {
        /* The stationery pad or the former file is not the target. */
        FInfo ancienne{};
        if (FSpGetFInfo(&g_ancienSpec, &ancienne) == noErr && ancienne.fdType == kFlTypeFormalisme &&
            !file->isNew) {
            TxPutErrorMessage("Fl SaveFile:try to copy a formalisme !");
            return 0;
        }
    }
    /* Without a note (no Preferences folder to write in) the save still
     * goes on: the user's work comes first, and a cut would then leave its
     * new file for the user to see, as nothing could recognise it. A name
     * taken meanwhile by a file the catalog had not seen yet is not ours:
     * its note goes at once, and the next name is tried. */
    FSSpec temporaire{};
    std::string note;
    OSErr err = noErr;
    for (int n = 1;; ++n) {
        err = FlNomTemporaire(&cible, &temporaire, &n);
        if (err != noErr) {
            afficheErreur("Fl SaveFile:FSMakeFSSpec = ", err);
            SqSysBeep(2);
            return 0;
        }
        if (!noteTemporaire(&temporaire, &note))
            note.clear();
        err = FSpCreate(&temporaire, kFlCreateur, kFlTypeModele, file->scriptCode);
        if (err == noErr)
            break;
        if (!note.empty())
            oublieTemporaire(note);
        if (err != dupFNErr) {
            afficheErreur("Fl SaveFile:I can't create this file = ", err);
            SqSysBeep(2);
            return 0;
        }
    }
    /* Whatever way the save ends, its new file is gone and so is its
     * note. */
    struct Oubli {
        const std::string &chemin;
        const FSSpec &spec;
        ~Oubli()
        {
            FInfo reste{};
            if (!chemin.empty() && FSpGetFInfo(&spec, &reste) == fnfErr)
                oublieTemporaire(chemin);
        }
    } oubli{note, temporaire};

    SInt16 donnees = 0;
    bool ok = false;
    g_echecEcriture = false;
    FSpCreateResFile(&temporaire, kFlCreateur, kFlTypeModele, file->scriptCode);
    err = ResError();
    if (err != noErr && err != dupFNErr) {
        afficheErreur("Fl FSCreateResource:??:", err);
    } else {
        const SInt16 ressources = FSpOpenResFile(&temporaire, fsRdWrPerm);
        if (ressources == -1) {
            afficheErreur("Fl FSCreateResource:FSpOpenResFile = ", ResError());
        } else {
            g_curResRefNum = ressources;
            file->resRefNumOut = ressources;
            /* The file was just made and replaces the target only once
             * whole and flushed: each resource written needs no guard of
             * its own against a crash, and its map can wait for the end. */
            err = lg_file_fork_is_new(ressources);
            if (err != noErr)
                afficheErreur("Fl SaveFile:the new file's fork = ", err);
            ok = FlCreateResource(contexte, file, fichier);
            if (ok) {
                err = FSpOpenDF(&temporaire, fsRdWrPerm, &donnees);
                if (err != noErr) {
                    afficheErreur("#Fl SaveFile:FSpOpenDF = ", err);
                    donnees = 0;
                    ok = false;
                } else if ((err = SetFPos(donnees, fsFromStart, 0)) != noErr) {
                    afficheErreur("Fl SaveFile:SetFPos", err);
                    ok = false;
                }
            }
            if (ok) {
                file->refNumData = donnees;
                g_FileEcritFichier = file;
                g_blocDonnees.clear();
                g_pagesNommees.clear();
                g_pagesEcrites.clear();
                const bool objets = FiTransObjets(contexte, FlEcritFichier, fichier, 1) == noErr;
                ok = ecritBlocDonnees(file) && objets;
                g_FileEcritFichier = nullptr;
                /* A new document's pages are all in memory; one opened from
                 * a file or a stationery pad reads the rest from there. */
                if (ok)
                    ok = FlReprendPages(fichier, file->isNew && !file->fromStationery ? nullptr : &g_ancienSpec);
                if (ok)
                    ok = FlEcritCarte(ressources);
                g_pagesNommees.clear();
                g_pagesEcrites.clear();
            }
            CloseResFile(ressources);
            err = ResError();
            if (err != noErr) {
                afficheErreur("Fl SaveFile:CloseResFile = ", err);
                ok = false;
            }
            g_curResRefNum = 0;
        }
    }
    if (ok && donnees) {
        SInt32 position = 0;
        err = GetFPos(donnees, &position);
        if (err == noErr)
            err = SetEOF(donnees, position);
        if (err != noErr) {
            afficheErreur("Fl SaveFile:GetFpos", err);
            ok = false;
        }
    }
    if (donnees) {
        err = FSClose(donnees);
        if (err != noErr && ok) {
            afficheErreur("Fl SaveFile:FSClose", err);
            ok = false;
        }
        file->refNumData = 0;
    }
    if (ok) {
        err = FlushVol(nullptr, temporaire.vRefNum);
        if (err != noErr) {
            afficheErreur("Fl SaveFile:FlushVol", err);
            ok = false;
        }
    }
    if (ok) {
        FSSpec place = cible;
        if (FSpGetFInfo(&place, &info) == noErr) {
            err = FSpExchangeFiles(&temporaire, &place);
            if (err != noErr) {
                afficheErreur("Fl SaveFile:FSpExchangeFiles = ", err);
                ok = false;
            } else {
                /* The former contents now sit under the temporary name. */
                FInfo nouvelle{};
                if (FSpGetFInfo(&place, &nouvelle) == noErr) {
                    nouvelle.fdType = kFlTypeModele;
                    nouvelle.fdCreator = kFlCreateur;
                    nouvelle.fdFlags = static_cast<UInt16>(nouvelle.fdFlags & ~kStationery);
                    FSpSetFInfo(&place, &nouvelle);
                }
                err = FSpDelete(&temporaire);
                if (err != noErr)
                    afficheErreur("#Fl Save:FSpDelete = ", err);
                return 1;
            }
        } else {
            err = FSpRename(&temporaire, cible.name);
            if (err != noErr) {
                afficheErreur("Fl SaveFile:FSpRename = ", err);
                ok = false;
            } else {
                return 1;
            }
        }
    }
    /* Whatever failed, the target is as it was: only the new file goes. */
    err = FSpDelete(&temporaire);
    if (err != noErr)
        afficheErreur("#Fl SaveFile:FSpDelete = ", err);
    SqSysBeep(2);
    return 0;
}

void marquesEnregistrees(File *file)
{
    const UInt32 t = maintenant();
    if (file->modifSyntax) {
        file->modifSyntax = 0;
        file->dateSyntax = t;
    }
    if (file->modifEsthe) {
        file->modifEsthe = 0;
        file->dateEsthe = t;
    }
}

SInt16 sauve(File *file, Fichier *fichier)
{
    g_ancienSpec = file->spec;
    MContext contexte;
    McInitMContextFromFichier(&contexte, fichier);
    McSetFile(&contexte, file);
    return FlSaveFile(&contexte);
}

SInt16 pageEcrite(Handle texte, SInt16 page, ResType type, const char *nomFonction, bool videRefuse)
{
    std::string base = std::string("Fl ") + nomFonction;
    if (g_FileEcritFichier && g_curResRefNum)
        g_pagesEcrites.insert(page);
    if (!g_FileEcritFichier || !g_curResRefNum) {
        TxPutErrorMessage((base + (g_FileEcritFichier ? ":resRefNumOut==0" : ":g_FileEcritFichier==NULL")).c_str());
        if (texte)
            DisposeHandle(texte);
        g_echecEcriture = true;
        return 0;
    }
    if (!texte || GetHandleSize(texte) == 0) {
        if (texte)
            DisposeHandle(texte);
        if (videRefuse) {
            TxPutErrorMessage((base + ":GetHandleSize==0").c_str());
            g_echecEcriture = true;
            return 0;
        }
        return 1;
    }
    HLock(texte);
    if (type == kTypeEnon)
        notePagesNommees(*texte, GetHandleSize(texte));
    if (!FlAjouteResource(texte, type, static_cast<SInt16>(kPremierePage + page),
                          (base + ":AddResource erreur = ").c_str(), page)) {
        g_echecEcriture = true;
        return 0;
    }
    HUnlock(texte);
    /* Written and on disk: the handle is let go as a release does. */
    DetachResource(texte);
    OSErr err = ResError();
    if (err == noErr)
        DisposeHandle(texte);
    if (err != noErr && type == kTypeWiwi)
        afficheErreur("Fl EcritRessourceWindow:Release Resource erreur = ", err);
    return 1;
}

/* The innermost page being read whole (see FlPageEnLecture). */
FlPageEnLecture *g_pageEnLecture = nullptr;

bool memeSpec(const FSSpec &a, const FSSpec &b)
{
    return a.vRefNum == b.vRefNum && a.parID == b.parID && memeNom(a.name, b.name);
}

/* The page being read whole that serves a read of the File's page: the
 * innermost one of that File and page, unless its opening read another
 * place than the File's. */
FlPageEnLecture *pageEnLecture(File *file, SInt16 page)
{
    for (FlPageEnLecture *p = g_pageEnLecture; p; p = p->precedente)
        if (p->file == file && p->page == page)
            return !p->ouverte || memeSpec(p->spec, file->spec) ? p : nullptr;
    return nullptr;
}

/* Resources 128 + page of the given types from one opening of the file's
 * resources, each loaded and detached into its entry (or the error that
 * stands for it); the file is closed and the caller's file current again
 * before this answers. The opening's error when the file cannot be opened. */
OSErr litRessourcesPage(const FSSpec *spec, SInt16 page, const ResType *types, int n,
                        FlPageEnLecture::Ressource *lues)
{
    const SInt16 courant = CurResFile();
    const SInt16 ref = FSpOpenResFile(spec, fsRdPerm);
    if (ref == -1) {
        TxPutErrorMessage("Fl SimuleLecture:Pb ouverture ressource");
        UseResFile(courant);
        return ResError() ? ResError() : static_cast<OSErr>(resFNotFound);
    }
    for (int i = 0; i < n; ++i) {
        Handle h = Get1Resource(types[i], static_cast<SInt16>(kPremierePage + page));
        OSErr err = ResError();
        if (h) {
            DetachResource(h);
            if ((err = ResError()) != noErr) {
                afficheErreur("Fl SimuleLecture:error in DetachResource : ", err);
                ReleaseResource(h);
                h = nullptr;
            }
        } else if (err == noErr) {
            err = resNotFound;
        }
        lues[i] = {h, err, true};
    }
    CloseResFile(ref);
    const OSErr fermeture = ResError();
    UseResFile(courant);
    if (fermeture != noErr)
        afficheErreur("Fl SimuleLecture:error in CloseResFile   : ", fermeture);
    return noErr;
}

/* Reads resource 128 + page of the context's file, line by line: from the
 * page being read whole when one serves, else from an opening of its own. */
OSErr FlSimuleLecture(MContext *contexte, FlLigneProc ligne, ResType type, SInt16 page, const char *nom,
                      bool *absente)
{
    *absente = false;
    File *file = McGetFile(contexte);
    if (!file) {
        TxPutErrorMessage((std::string("Fl ") + nom + ":pFile from MContext==NULL").c_str());
        return paramErr;
    }
    FlPageEnLecture::Ressource r;
    if (FlPageEnLecture *lecture = pageEnLecture(file, page)) {
        if (!lecture->ouverte) {
            const int premiere = lecture->premiere;
            const OSErr err = litRessourcesPage(&file->spec, page, kTypesPage + premiere,
                                                FlPageEnLecture::kRessources - premiere,
                                                lecture->ressources + premiere);
            if (err != noErr)
                return err;
            lecture->ouverte = true;
            lecture->spec = file->spec;
        }
        for (int i = 0; i < FlPageEnLecture::kRessources; ++i)
            if (kTypesPage[i] == type && lecture->ressources[i].lue) {
                r = lecture->ressources[i];
                lecture->ressources[i] = {};
            }
    }
    if (!r.lue) {
        const OSErr err = litRessourcesPage(&file->spec, page, &type, 1, &r);
        if (err != noErr)
            return err;
    }
    if (!r.h) {
        *absente = r.err == resNotFound;
        return r.err;
    }
    const OSErr resultat = FlInterpreteTexte(contexte, r.h, ligne);
    DisposeHandle(r.h);
    return resultat;
}

bool contexteDeLecture(MContext *contexte, const char *nom)
{
    if (!contexte) {
        TxPutErrorMessage((std::string("Fl ") + nom + ":pMContext==NULL").c_str());
        return false;
    }
    if (!McGetFile(contexte)) {
        TxPutErrorMessage((std::string("Fl ") + nom + ":pFile from MContext==NULL").c_str());
        return false;
    }
    return true;
}

} // namespace

/* ---- Interface ------------------------------------------------------------ */

void FlInit()
{
    /* The untitled documents are counted from the start of the run. */
    g_sansTitre = 0;
    if (!g_lignesDoma)
        g_lignesDoma = CreerListe();
}

OSErr FlOpenFile(MContext *contexte, std::intptr_t drapeau, FSSpec *spec)
{
    FInfo info{};
    OSErr err = FSpGetFInfo(spec, &info);
    if (err != noErr) {
        afficheErreur("Fl OpenFile:FSpGetFInfo = ", err);
        return err;
    }
    const bool formalisme = info.fdType == kFlTypeFormalisme && info.fdCreator == kFlCreateur;
    const bool stationery = !formalisme && (info.fdFlags & kStationery) != 0;
    if (!formalisme && !stationery) {
        const std::intptr_t trouve =
            FiParcoursFile(compareFile, reinterpret_cast<std::intptr_t>(spec), 0);
        if (trouve == 1)
            return noErr;
        if (trouve == 2) {
            SqSysBeep(2);
            return -49;
        }
    }

    Handle hPrint = nullptr, hDoma = nullptr;
    if (!formalisme) {
        const SInt16 courant = CurResFile();
        const SInt16 ref = FSpOpenResFile(spec, fsRdPerm);
        if (ref == -1) {
            err = ResError();
            afficheErreur("Fl OpenFile:FSpOpenResFile = ", err);
            UseResFile(courant);
            return err ? err : static_cast<OSErr>(resFNotFound);
        }
        hPrint = chargeDetache(kTypePrec, 0, nullptr, nullptr);
        if (!hPrint)
            TxPutWarningMessage("Warning: The printing resource is incorrect.");
        hDoma = chargeDetache(kTypeDoma, 1, "Fl OpenFile:GetResource = ", "Fl OpenFile:DetachResource = ");
        CloseResFile(ref);
        err = ResError();
        UseResFile(courant);
        if (err != noErr) {
            afficheErreur("Fl OpenFile:CloseResFile = ", err);
            if (hPrint)
                DisposeHandle(hPrint);
            if (hDoma)
                DisposeHandle(hDoma);
            return err;
        }
    }

    File *file = McGetFile(contexte);
    Fichier *fichier = nullptr;
    bool cree = false;
    if (file) {
        if (hPrint)
            DisposeHandle(hPrint);
        if (drapeau == 0) {
            File *copie = FlDupliqueFile(file, McGetFeuille(contexte));
            if (!copie) {
                TxPutErrorMessage("Fl OpenFile:Fl DupliqueFile= pFile==NULL");
                if (hDoma)
                    DisposeHandle(hDoma);
                DaFinLecture();
                return memFullErr;
            }
            file = copie;
            McSetFile(contexte, file);
            FiSetFile(McGetFichier(contexte), file);
        }
        fichier = McGetFichier(contexte);
    } else {
        if (!hPrint && (err = PriCreer(&hPrint)) != noErr) {
            if (hDoma)
                DisposeHandle(hDoma);
            return err;
        }
        err = FlCreateStructFile(&file, formalisme || stationery, stationery, spec, hPrint);
        if (err != noErr) {
            afficheErreur("Fl OpenFile:FlCreateStructFile = ", err);
            if (hPrint)
                DisposeHandle(hPrint);
            if (hDoma)
                DisposeHandle(hDoma);
            DaFinLecture();
            return err;
        }
        err = FiCreateStructFichier(&fichier, file, formalisme ? 1 : FlCalculateLastPage(spec));
        if (err != noErr) {
            afficheErreur("Fl OpenFile:Fi CreateStructFichier = ", err);
            flFree(&file);
            if (hDoma)
                DisposeHandle(hDoma);
            DaFinLecture();
            return err;
        }
        cree = true;
        McSetFile(contexte, file);
        McSetFichier(contexte, fichier);
    }

    Formalism *formalism = MFNewFormalism();
    McSetFormalism(contexte, formalism);
    g_fileLu = file;
    err = formalism ? noErr : memFullErr;
    if (err == noErr && !formalisme) {
        const OSErr r = FlInterpreteTexte(contexte, hDoma, DaReceptionMessage);
        if (r != noErr) {
            afficheErreur("Fl OpenFile:Fl InterpreteHandle = ", r);
            err = r;
        }
    }
    if (hDoma)
        DisposeHandle(hDoma);
    if (err == noErr) {
        OSErr derniere = noErr;
        err = FlLitDonnees(contexte, spec, &derniere);
        if (err == noErr && derniere != noErr) {
            if (derniere != memFullErr && derniere != -4)
                afficheErreur("Fl OpenFile:DaReceptionMessage = ", derniere);
            err = derniere;
        }
    }
    if (err == noErr) {
        DaFinLecture();
        Feuille *feuille = McGetFeuille(contexte);
        if (!feuille) {
            TxPutErrorMessage("Window not found in the opened file !");
            err = eofErr;
        } else {
            RtWaitEndRouting(feuille);
            if (cree) {
                file->modifSyntax = 0;
                file->modifEsthe = file->fromStationery;
            }
            FiFinRoutage(fichier, feuille);
            g_fileLu = nullptr;
            FnFinLectureFichier(0);
            DaSetExternalFile(0x78787878, 0, 0);
            return noErr;
        }
    }
    g_fileLu = nullptr;
    FnFinLectureFichier(1);
    DaSetExternalFile(0x78787878, 0, 0);
    if (cree) {
        /* The document made here goes whole, and nothing else: every page
         * of it, whichever the lines left the context on (a box's page, or
         * one of another document when the lines came before the window
         * line), so that no window is left on the document freed below.
         * Its main page takes the formalism with it. */
        Feuille *principale = FiGetMainPage(fichier);
        const bool pris = principale && FeGetFormalism(principale) == formalism;
        FiFreePages(fichier);
        if (!pris && formalism)
            MFDeleteFormalism(formalism);
        McSetFeuille(contexte, nullptr);
    } else if (Feuille *feuille = McGetFeuille(contexte)) {
        /* The main sheet takes its formalism with it. */
        FeFree(feuille);
        McSetFeuille(contexte, nullptr);
    } else if (McGetFormalism(contexte)) {
        MFDeleteFormalism(McGetFormalism(contexte));
    }
    McSetFormalism(contexte, nullptr);
    DaFinLecture();
    if (cree) {
        FiFreeStructFichier(fichier);
        McSetFichier(contexte, nullptr);
        McSetFile(contexte, nullptr);
    }
    return err;
}

OSErr FlOpenNewFormalism(MContext *contexte, std::intptr_t drapeau, ConstStr255Param nom)
{
    if (!McGetFile(contexte)) {
        TxPutErrorMessage("Fl OpenNewFormalism:pFile==NULL");
        return paramErr;
    }
    SInt16 vRefNum = 0;
    SInt32 dirID = 0;
    PfGetPrefDir(&vRefNum, &dirID);
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(vRefNum, dirID, nom, &spec);
    const std::string n = enC(nom);
    auto alerte = [&](SInt16 index, const char *defaut) {
        const std::string modele = chaine(kStrMessages, index, defaut);
        std::string texte = modele;
        if (const char *at = std::strstr(modele.c_str(), "%s"))
            texte = std::string(modele.c_str(), at) + n + (at + 2);
        Str255 p;
        StrPCCpy(p, texte.c_str());
        SqAlert(p);
    };
    if (err == fnfErr) {
        alerte(7, "Could not find the formalism file \xD2%s\xD3 in System Preferences folder.");
        return fnfErr;
    }
    if (err != noErr) {
        afficheErreur("Fl OuvrirNewFormalism:FSMakeFSSpec = ", err);
        SqSysBeep(2);
        return noErr;
    }
    FInfo info{};
    if (FSpGetFInfo(&spec, &info) != noErr || info.fdType != kFlTypeFormalisme || info.fdCreator != kFlCreateur) {
        alerte(8, "The file \xD2%s\xD3 in System Preferences folder is not a formalism\xD5s file.");
        return fnfErr;
    }
    Boolean dossier = false, alias = false;
    err = ResolveAliasFile(&spec, true, &dossier, &alias);
    if (err != noErr) {
        alerte(9, "The original file \xD2%s\xD3 could not be found.");
        return err;
    }
    return FlOpenFile(contexte, drapeau, &spec);
}

SInt16 FlEnregistrer(File *file, Fichier *fichier)
{
    if (!file) {
        TxPutErrorMessage("Fl Enregistrer:pFile==NULL");
        return 0;
    }
    if (file->isNew) {
        TxPutErrorMessage("Fl Enregistrer and isNewFile (obsolete)");
        return 0;
    }
    if (!sauve(file, fichier))
        return 0;
    marquesEnregistrees(file);
    return 1;
}

SInt16 FlEnregistrerSous(File *file, Fichier *fichier)
{
    if (!file) {
        TxPutErrorMessage("Fl EnregistrerSous:pFile==NULL");
        return 0;
    }
    FSSpec choix{};
    ScriptCode script = -1;
    Str255 invite;
    invite[0] = 0;
    if (UFPutFile(invite, file->name, &choix, &script) != noErr)
        return 0;
    const FSSpec ancien = file->spec;
    const SInt16 ancienScript = file->scriptCode;
    Str63 ancienNom;
    std::memcpy(ancienNom, file->name, sizeof ancienNom);
    file->spec = choix;
    std::memcpy(file->name, choix.name, sizeof file->name);
    file->scriptCode = script;
    g_ancienSpec = ancien;
    MContext contexte;
    McInitMContextFromFichier(&contexte, fichier);
    McSetFile(&contexte, file);
    if (!FlSaveFile(&contexte)) {
        /* The document keeps the file it had. */
        file->spec = ancien;
        file->scriptCode = ancienScript;
        std::memcpy(file->name, ancienNom, sizeof file->name);
        return 0;
    }
    titreConsole(file->name);
    file->isNew = 0;
    file->fromStationery = 0;
    marquesEnregistrees(file);
    return 1;
}

SInt16 FlAskClose(File *file)
{
    if (!file) {
        TxPutErrorMessage("Fl AskClose:pFile==NULL");
        return 3;
    }
    return FlDialogClose(file);
}

SInt16 FlLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    if (!contexteDeLecture(contexte, "LectureWiWi"))
        return 0;
    bool absente = false;
    const OSErr err = FlSimuleLecture(contexte, ligne, kTypeWiwi, page, "LectureWiWi", &absente);
    if (err != noErr && !absente) {
        SqSysBeep(2);
        return 0;
    }
    return 1;
}

FlPageEnLecture::FlPageEnLecture(File *file_, SInt16 page_, bool fenetre)
    : file(file_), page(page_), premiere(fenetre ? 0 : 1), precedente(g_pageEnLecture)
{
    g_pageEnLecture = this;
}

FlPageEnLecture::~FlPageEnLecture()
{
    for (FlPageEnLecture **p = &g_pageEnLecture; *p; p = &(*p)->precedente)
        if (*p == this) {
            *p = precedente;
            break;
        }
    for (Ressource &r : ressources)
        if (r.h)
            DisposeHandle(r.h);
}

SInt16 FlLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    if (!contexteDeLecture(contexte, "LecturePage"))
        return 0;
    /* The interface and the statement from one opening, unless the page's
     * whole reading made one already. */
    std::optional<FlPageEnLecture> seule;
    if (!pageEnLecture(McGetFile(contexte), page))
        seule.emplace(McGetFile(contexte), page, false);
    bool absente = false;
    OSErr err = FlSimuleLecture(contexte, ligne, kTypeIntr, page, "LecturePage", &absente);
    if (err != noErr && !absente) {
        afficheErreur("# Error while readind the Interface resource ResError = ", err);
        SqSysBeep(2);
        return 0;
    }
    err = FlSimuleLecture(contexte, ligne, kTypeEnon, page, "LecturePage", &absente);
    if (err != noErr) {
        afficheErreur("# Error while readind the Model resource ResError = ", err);
        SqSysBeep(2);
        return 0;
    }
    return 1;
}

void FlEcritFichier(MContext *, const char *texte, SInt32 longueur)
{
    File *file = g_FileEcritFichier;
    if (!file) {
        TxPutErrorMessage("Fl EcritFichier:g_FileEcritFichier==NULL");
        g_echecEcriture = true;
        return;
    }
    if (g_echecEcriture)
        return;
    if (longueur < 0 || longueur > kFlLigneMax) {
        TxPutErrorMessage("FlEcritFichier:line longer than 255 characters");
        g_echecEcriture = true;
        return;
    }
    notePageNommee(texte, longueur);
    g_blocDonnees.append(texte, static_cast<std::size_t>(longueur));
    g_blocDonnees.push_back(static_cast<char>(kCR));
    if (g_blocDonnees.size() >= kTailleBloc)
        ecritBlocDonnees(file);
}

void FlEcritResource(MContext *, const char *texte, SInt32 longueur)
{
    if (longueur < 0) {
        g_echecEcriture = true;
        return;
    }
    OSErr err = noErr;
    Handle h = TempNewHandle(longueur + 1, &err);
    if (!h)
        h = NewHandle(longueur + 1);
    if (!h) {
        TxPutErrorMessage("Fl EcritResource Temp New Handle and New Handle not enought memory");
        g_echecEcriture = true;
        return;
    }
    std::memcpy(*h, texte, static_cast<std::size_t>(longueur));
    (*h)[longueur] = static_cast<char>(kCR);
    FlInit();
    AjoutFinListe(g_lignesDoma, h);
    g_sizeFormalisme += longueur + 1;
}

SInt16 FlEcritRessourceWindow(Handle texte, SInt16 page)
{
    return pageEcrite(texte, page, kTypeWiwi, "EcritRessourceWindow", true);
}

SInt16 FlEcritRessourceInterface(Handle texte, SInt16 page)
{
    return pageEcrite(texte, page, kTypeIntr, "EcritRessourceInterface", false);
}

SInt16 FlEcritRessourceEnonce(Handle texte, SInt16 page)
{
    return pageEcrite(texte, page, kTypeEnon, "EcritRessourceEnonce", false);
}

/* ---- Small operations ---------------------------------------------------- */

void FlGetNom(StringPtr nom, File *file)
{
    nom[0] = 0;
    if (!file) {
        TxPutErrorMessage("Fl GetNom:pFile==NULL");
        return;
    }
    std::memcpy(nom, file->name, file->name[0] + 1u);
}

UInt32 FlGetDateTime(File *file)
{
    if (!file) {
        TxPutErrorMessage("Fl GetDateTime:pFile==NULL");
        return 0;
    }
    return file->dateSyntax;
}

Handle FlGetHPrint(File *file)
{
    if (!file) {
        TxPutErrorMessage("Fl GetHPrint:pFile==NULL");
        return nullptr;
    }
    return file->hPrint;
}

UInt8 FlIsNewFile(File *file)
{
    return file ? file->isNew : 0;
}

void FlModifSyntax(File *file)
{
    if (!file)
        return;
    file->modifSyntax = 1;
    file->dateSyntax = maintenant();
}

void FlModifEsthe(File *file)
{
    if (!file)
        return;
    file->modifEsthe = 1;
    file->dateEsthe = maintenant();
}

UInt8 FlIsModifEsthe(File *file)
{
    if (!file) {
        TxPutErrorMessage("Fl IsModifEsthe:pFile==NULL");
        return 0;
    }
    return file->modifEsthe;
}

void FlResetModifSyntax(File *file)
{
    if (!file) {
        TxPutErrorMessage("ResetModifSyntax:pFile==NULL");
        return;
    }
    file->modifSyntax = 0;
}

UInt8 FlTestAndSendDateSyntax(File *file)
{
    if (!file) {
        TxPutErrorMessage("Fl TestAndSendDateSyntax:pFile==NULL");
        return 0;
    }
    const UInt8 etait = file->modifSyntax;
    file->modifSyntax = 0;
    return etait;
}

static void flFree(File **file)
{
    if (!file) {
        TxPutErrorMessage("Fl Close:ppFile==NULL");
        return;
    }
    if (!*file) {
        TxPutErrorMessage("Fl Close:pFile==NULL");
        return;
    }
    if (g_fileLu == *file)
        g_fileLu = nullptr;
    if ((*file)->hPrint)
        DisposeHandle((*file)->hPrint);
    std::memset(*file, 0, sizeof(File));
    std::free(*file);
    *file = nullptr;
}

Boolean FlFileBeingRead()
{
    return g_fileLu != nullptr;
}

Boolean FlInitDate(File *file, UInt32 date)
{
    if (!file) {
        TxPutErrorMessage("Fl InitDate:pFile==NULL");
        return false;
    }
    file->dateEsthe = file->dateSyntax = date;
    file->modifSyntax = 0;
    return true;
}

void FlSetHistoricName(ConstStr255Param nom)
{
    Str255 titre;
    titre[0] = 0;
    const std::string historic = chaine(kStrTitres, 2, "historic");
    if (nom) {
        std::memcpy(titre, nom, nom[0] + 1u);
        ajoute(titre, "." + historic, 255);
    } else {
        enP(titre, historic.c_str());
    }
    TxSetWiTitle(titre);
}

void FlRestore(File *file)
{
    if (!file) {
        TxPutErrorMessage("FlRestore:pFile==NULL");
        return;
    }
    titreConsole(file->name);
}

void FlPagesStockees(File *file, std::vector<SInt16> *pages)
{
    pages->clear();
    if (!file || file->isNew)
        return;
    std::vector<SInt16> numeros;
    numerosStockes(&file->spec, {kTypeWiwi, kTypeIntr, kTypeEnon}, nullptr, &numeros);
    for (SInt16 numero : numeros)
        if (numero > 0)
            pages->push_back(numero);
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.FlFree = flFree;
});

} // namespace
