/* The preferences file: "Lorvo Prefs" in the Preferences folder, one
 * resource PREF 128 "Register" holding command lines of the editor's own
 * language, each ended by CR. Reading feeds them to the reception chain,
 * whose last link below takes PF and PG; saving rewrites them from the
 * values kept here.
 *
 * The file's data come first: a save that cannot compose or add its new
 * record leaves the old one in place, on disk and in the open map. */
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"

#include "editor/model/console.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"

#include <mac/Aliases.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr OSType kTypePref = 0x70726566;    /* 'pref' */
constexpr OSType kCreateurPref = 0x575A4B4D; /* 'WZKM' */
constexpr ResType kResPref = 0x50524546;    /* 'PREF' */
constexpr SInt16 kIdPref = 128;
constexpr OSType kGestaltDossiers = 0x666F6C64; /* 'fold' */
constexpr SInt16 kNomProprietaire = -16096;
constexpr ScriptCode kScriptSysteme = -1;
constexpr SInt16 kListeNoms = 4;      /* item 1: the file's name */
constexpr SInt16 kListeMots = 5;      /* item 5: "unnamed" */
constexpr SInt16 kNonNomme = 5;
constexpr SInt16 kPasDeFichier = -193;
constexpr SInt16 kPasDeRessource = -192;
constexpr SInt16 kPasDeMemoire = -194;
constexpr SInt16 kMarge = 16;
constexpr UInt8 kCR = 13;

const unsigned char kNomRegistre[] = "\x08Register";

struct Etat {
    Str255 pref[4];
    SInt32 frameWork = 2;
    UInt8 printLogo = 0;
    UInt8 copyLogo = 0;
    UInt8 logActivity = 0;
    UInt8 lectureSeule = 0;
    SInt16 refNum = 0;
    SInt16 vRefNum = 0;
    SInt32 dirID = 0;
};
Etat g_pf;

void console_erreur(const char *texte, OSErr err)
{
    char ligne[kTxLigneMax];
    std::snprintf(ligne, sizeof ligne, "%s%" PRId32, texte, static_cast<SInt32>(err));
    TxPutErrorMessage(ligne);
}

void alerte(const char *texte)
{
    Str255 p;
    const std::size_t n = std::strlen(texte);
    p[0] = static_cast<UInt8>(n);
    std::memcpy(p + 1, texte, n);
    SqAlert(p);
}

/* A composed line that would pass 255 bytes is refused, never cut. */
struct Ligne {
    Str255 octets{};
    bool trop_longue = false;
    void texte(const char *t) { octets_(reinterpret_cast<const UInt8 *>(t), std::strlen(t)); }
    void nombre(SInt32 v)
    {
        char t[16];
        std::snprintf(t, sizeof t, "%" PRId32, v);
        texte(t);
    }
    void compte(ConstStr255Param s)
    {
        nombre(s[0]);
        texte(":");
        octets_(s + 1, s[0]);
    }
    void octets_(const UInt8 *p, std::size_t n)
    {
        if (trop_longue || octets[0] + n > static_cast<std::size_t>(kCaLigneMax)) {
            trop_longue = true;
            return;
        }
        std::memcpy(octets + 1 + octets[0], p, n);
        octets[0] = static_cast<UInt8>(octets[0] + n);
    }
};

void ligne_pf(Ligne &l, ConstStr255Param a, ConstStr255Param b, ConstStr255Param c, ConstStr255Param d)
{
    l.texte("PF(");
    l.compte(a);
    l.texte(",");
    l.compte(b);
    l.texte(",");
    l.compte(c);
    l.texte(",");
    l.compte(d);
    l.texte(")");
}

/* The Preferences folder, or the System folder where the system has none. */
OSErr trouve_dossier(SInt16 *vRefNum, SInt32 *dirID)
{
    std::intptr_t reponse = 0;
    if (Gestalt(kGestaltDossiers, &reponse) == noErr && (reponse & 1))
        return FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, vRefNum, dirID);
    SysEnvRec env{};
    OSErr err = SysEnvirons(1, &env);
    if (err != noErr)
        return err;
    WDPBRec pb{};
    pb.ioVRefNum = env.sysVRefNum;
    err = PBGetWDInfoSync(&pb);
    if (err != noErr)
        return err;
    *vRefNum = pb.ioWDVRefNum;
    *dirID = pb.ioWDDirID;
    return noErr;
}

/* Opens the resource fork for writing, or for reading only when the file is
 * already held for writing: the preferences are then not saved. */
SInt16 ouvre(const FSSpec &spec)
{
    const SInt16 courant = CurResFile();
    SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    if (ref == -1 && ResError() == opWrErr) {
        ref = FSpOpenResFile(&spec, fsRdPerm);
        if (ref != -1) {
            g_pf.lectureSeule = 1;
            alerte("Another Lorvo is running, preferences will not be saved.");
        }
    }
    UseResFile(courant);
    return ref == -1 ? 0 : ref;
}

/* The first record of a new file: the owner's name and three empty
 * strings, with no PG line. */
Boolean remplit_defaut()
{
    Str255 nom{};
    if (StringHandle h = GetString(kNomProprietaire); h && **h > 0)
        std::memcpy(nom, *h, 1 + std::size_t{**h});
    else
        GetIndString(nom, kListeMots, kNonNomme);
    static const unsigned char vide[1] = {0};
    Ligne l;
    ligne_pf(l, nom, vide, vide, vide);
    if (l.trop_longue) {
        TxPutErrorMessage("PfFillDefaultOpenPref:line too long");
        return false;
    }
    Handle donnees = NewHandle(l.octets[0] + 1);
    if (!donnees) {
        TxPutErrorMessage("PfFillDefaultOpenPref:NewHandle(StrPLen(bufferP)+1)==NULL");
        return false;
    }
    std::memcpy(*donnees, l.octets + 1, l.octets[0]);
    (*donnees)[l.octets[0]] = static_cast<char>(kCR);
    const SInt16 courant = CurResFile();
    UseResFile(g_pf.refNum);
    AddResource(donnees, kResPref, kIdPref, kNomRegistre);
    OSErr err = ResError();
    Boolean ok = err == noErr;
    if (!ok) {
        console_erreur("PfFillDefaultOpenPref:AddResource PREF_ResType ", err);
        DisposeHandle(donnees);
    } else {
        UpdateResFile(g_pf.refNum);
        if ((err = ResError()) != noErr) {
            console_erreur("PfFillDefaultOpenPref:UpdateResFile PREF_ResType ", err);
            ok = false;
        }
        ReleaseResource(donnees);
        if ((err = ResError()) != noErr)
            console_erreur("PfFillDefaultOpenPref:ReleaseResource PREF_ResType ", err);
    }
    UseResFile(courant);
    return ok;
}

/* Each line goes to the reception chain whole. A last line without CR
 * keeps every byte, and a line longer than a command line is refused with
 * a message rather than cut into pieces that would each be read as a
 * command. */
OSErr lit_pref()
{
    if (g_pf.refNum == 0) {
        AfficheC("Pf ReadPrefsFile:gPrefFileRefNum=0");
        return kPasDeFichier;
    }
    const SInt16 courant = CurResFile();
    UseResFile(g_pf.refNum);
    Handle h = Get1Resource(kResPref, kIdPref);
    OSErr err = ResError();
    UseResFile(courant);
    if (err != noErr)
        return err;
    if (!h || GetHandleSize(h) == 0)
        return kPasDeRessource;
    DetachResource(h);
    const Size taille = GetHandleSize(h);
    HLock(h);
    const char *octets = *h;
    Size debut = 0;
    while (debut < taille) {
        Size fin = debut;
        while (fin < taille && static_cast<UInt8>(octets[fin]) != kCR)
            ++fin;
        const Size longueur = fin - debut;
        MContext contexte;
        McInitMContext(&contexte);
        if (longueur > kCaLigneMax) {
            char ligne[kTxLigneMax];
            std::snprintf(ligne, sizeof ligne, "Pf ReadPrefsFile:line of %" PRId32 " characters ignored",
                          static_cast<SInt32>(longueur));
            TxPutErrorMessage(ligne);
        } else if (longueur > 0) {
            (void)DaReceptionMessage(&contexte, octets + debut, static_cast<SInt32>(longueur));
        }
        if (McGetDisplayConsole(&contexte))
            AfficheC("");
        debut = fin + 1;
    }
    DisposeHandle(h);
    return noErr;
}

Boolean ouvre_et_lit()
{
    if (trouve_dossier(&g_pf.vRefNum, &g_pf.dirID) != noErr)
        return false;
    Str255 nom;
    GetIndString(nom, kListeNoms, 1);
    if (nom[0] == 0)
        return false;
    HParamBlockRec pb{};
    pb.fileParam.ioNamePtr = nom;
    pb.fileParam.ioVRefNum = g_pf.vRefNum;
    pb.fileParam.ioDirID = g_pf.dirID;
    const OSErr info = PBHGetFInfoSync(&pb);
    FSSpec spec{};
    if (info == noErr && pb.fileParam.ioFlFndrInfo.fdType == kTypePref) {
        if (FSMakeFSSpec(g_pf.vRefNum, g_pf.dirID, nom, &spec) != noErr)
            return false;
        Boolean dossier = false;
        Boolean alias = false;
        (void)ResolveAliasFile(&spec, true, &dossier, &alias);
        g_pf.refNum = ouvre(spec);
        if (g_pf.refNum == 0)
            return false;
    } else if (info == noErr) {
        return false;
    } else if (FSMakeFSSpec(g_pf.vRefNum, g_pf.dirID, nom, &spec) == fnfErr) {
        FSpCreateResFile(&spec, kCreateurPref, kTypePref, kScriptSysteme);
        if (ResError() != noErr)
            return false;
        g_pf.refNum = ouvre(spec);
        if (g_pf.refNum == 0 || !remplit_defaut())
            return false;
    } else {
        return false;
    }
    g_CommandFrom = kFromFile;
    OSErr err = lit_pref();
    /* A record lost or emptied by hand is made anew rather than keeping the
     * editor from starting. */
    if (err == kPasDeRessource && !g_pf.lectureSeule) {
        const SInt16 courant = CurResFile();
        UseResFile(g_pf.refNum);
        if (Handle vieux = Get1Resource(kResPref, kIdPref)) {
            RemoveResource(vieux);
            DisposeHandle(vieux);
        }
        UseResFile(courant);
        TxPutErrorMessage("Pf ReadPrefsFile:empty PREF 128, default preferences written");
        err = remplit_defaut() ? lit_pref() : kPasDeRessource;
    }
    g_CommandFrom = kFromUser;
    if (err != noErr) {
        alerte("Error while reading the pref file");
        return false;
    }
    return true;
}

void copie(StringPtr dest, ConstStr255Param src)
{
    if (dest)
        std::memcpy(dest, src, 1 + std::size_t{src[0]});
}

/* ---- The two preference commands -------------------------------------- */

bool lit_pf(const char **c)
{
    Str255 s[4];
    for (int i = 0; i < 4; ++i) {
        const char *texte = nullptr;
        SInt32 n = 0;
        if (i > 0 && !CaSauteVirgule(c))
            return false;
        if (!CaGetChaine(c, &texte, &n) || n > 255)
            return false;
        s[i][0] = static_cast<UInt8>(n);
        if (n > 0)
            std::memcpy(s[i] + 1, texte, static_cast<std::size_t>(n));
    }
    if (!CaSauteFermante(c))
        return false;
    for (int i = 0; i < 4; ++i)
        copie(g_pf.pref[i], s[i]);
    return true;
}

bool lit_pg(const char **c)
{
    SInt32 forme = 0;
    if (!CaGetNumerique(c, &forme) || !CaSauteVirgule(c))
        return false;
    if (forme != -2 && forme != -3) {
        TxPutErrorMessage("Unknown first PG parameter");
        return false;
    }
    SInt32 v[8] = {};
    const int nombre = forme == -2 ? 4 : 8;
    for (int i = 0; i < nombre; ++i) {
        if (i > 0 && !CaSauteVirgule(c))
            return false;
        if (!CaGetNumerique(c, &v[i]))
            return false;
    }
    if (!CaSauteFermante(c))
        return false;
    /* A place outside a coordinate's range, or a negative size, is no
     * window's: the console keeps its default place. Any other is fitted
     * on the screen, in a range where its far sides cannot wrap. */
    const auto coordonnee = [](SInt32 x) { return x >= INT16_MIN && x <= INT16_MAX; };
    if (!coordonnee(v[0]) || !coordonnee(v[1]) || !coordonnee(v[2]) || !coordonnee(v[3]) || v[2] < 0 || v[3] < 0) {
        TxPutErrorMessage("Pf PG:console placement out of range, the default one kept");
    } else {
        const Rect r = SqFitWithinBounds(v[0], v[1], std::int64_t{v[0]} + v[2] + kMarge,
                                         std::int64_t{v[1]} + v[3] + kMarge);
        TxSetDefaultBoundsRect(&r);
    }
    if (forme == -2) {
        g_pf.frameWork = 1;
        g_pf.printLogo = g_pf.copyLogo = g_pf.logActivity = 0;
    } else {
        g_pf.frameWork = v[4] == 1 ? 1 : 2;
        g_pf.printLogo = v[5] == 1;
        g_pf.copyLogo = v[6] == 1;
        g_pf.logActivity = v[7] == 1;
    }
    return true;
}

} // namespace

OSErr PfReceptionMessage(MContext *, const char *, SInt32)
{
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    if (n < 3 || t[0] != 'P' || (t[1] != 'F' && t[1] != 'G'))
        return paramErr;
    const char *c = t + 2;
    if (!CaSauteOuvrante(&c))
        return paramErr;
    const bool ok = t[1] == 'F' ? lit_pf(&c) : lit_pg(&c);
    return ok ? noErr : paramErr;
}

void PfInit()
{
    g_pf = Etat{};
}

OSErr PfOpenPrefFile()
{
    return ouvre_et_lit() ? OSErr{noErr} : OSErr{fnfErr};
}

/* The file is updated only once the new record is in the map; when it
 * cannot be added, the old one goes back and the file is not touched, so
 * that the preferences of the last run stay. */
OSErr PfSavePrefs()
{
    if (g_pf.lectureSeule || g_pf.refNum == 0)
        return noErr;
    Ligne pf;
    ligne_pf(pf, g_pf.pref[0], g_pf.pref[1], g_pf.pref[2], g_pf.pref[3]);
    if (pf.trop_longue) {
        TxPutErrorMessage("Pf SavePref:the PF line passes 255 characters, preferences not saved");
        return paramErr;
    }
    Rect r{};
    TxGetDefaultBoundsRect(&r);
    Ligne pg;
    pg.texte("PG(-3,");
    /* The console's placement is in the stored form already: top, left,
     * height and width less the margin. */
    const SInt32 valeurs[8] = {r.top, r.left, r.bottom, r.right,
                               g_pf.frameWork == 1 ? 1 : 2, g_pf.printLogo ? 1 : 2, g_pf.copyLogo ? 1 : 2,
                               g_pf.logActivity ? 1 : 2};
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            pg.texte(",");
        pg.nombre(valeurs[i]);
    }
    pg.texte(")");
    const Size total = pf.octets[0] + 1 + pg.octets[0] + 1;
    Handle donnees = NewHandleClear(total);
    if (!donnees) {
        AfficheC("Pf SavePref:NewHandleClear(g_sizePref)==NULL");
        return kPasDeMemoire;
    }
    std::memcpy(*donnees, pf.octets + 1, pf.octets[0]);
    (*donnees)[pf.octets[0]] = static_cast<char>(kCR);
    std::memcpy(*donnees + pf.octets[0] + 1, pg.octets + 1, pg.octets[0]);
    (*donnees)[total - 1] = static_cast<char>(kCR);

    const SInt16 courant = CurResFile();
    UseResFile(g_pf.refNum);
    OSErr err = ResError();
    if (err != noErr) {
        console_erreur("Pf SavePref:UseResFile", err);
        DisposeHandle(donnees);
        return err;
    }
    Handle vieux = Get1Resource(kResPref, kIdPref);
    if (!vieux) {
        AfficheC("Pf SavePref:Get1Resource==NULL");
        DisposeHandle(donnees);
        UseResFile(courant);
        return kPasDeRessource;
    }
    SInt16 id = 0;
    ResType type = 0;
    Str255 nom;
    GetResInfo(vieux, &id, &type, nom);
    RemoveResource(vieux);
    if ((err = ResError()) != noErr) {
        console_erreur("Pf SavePref:RemoveResource", err);
        DisposeHandle(donnees);
        UseResFile(courant);
        return err;
    }
    AddResource(donnees, kResPref, id, nom);
    if ((err = ResError()) != noErr) {
        console_erreur("Pf SavePref:AddResource", err);
        DisposeHandle(donnees);
        /* The old record goes back; when even that fails, the map is no
         * longer written, so that closing the file keeps the old one. */
        AddResource(vieux, kResPref, id, nom);
        if (ResError() != noErr) {
            DisposeHandle(vieux);
            SetResFileAttrs(g_pf.refNum, static_cast<SInt16>(GetResFileAttrs(g_pf.refNum) | mapReadOnly));
        }
        UseResFile(courant);
        return err;
    }
    DisposeHandle(vieux);
    UpdateResFile(g_pf.refNum);
    err = ResError();
    ReleaseResource(donnees);
    if (OSErr e = ResError(); e != noErr) {
        console_erreur("Pf SavePref:ReleaseResource", e);
        err = e;
    }
    UseResFile(courant);
    if (OSErr e = ResError(); e != noErr) {
        console_erreur("Pf SavePref:UseResFile 2", e);
        err = e;
    }
    return err;
}

void PfClosePrefFile()
{
    if (g_pf.refNum != 0)
        CloseResFile(g_pf.refNum);
    g_pf.refNum = 0;
}

SInt16 PfGetRefNum()
{
    return g_pf.refNum;
}

Boolean PfIsReadOnly()
{
    return g_pf.lectureSeule;
}

void PfCopyName(StringPtr nom)
{
    copie(nom, g_pf.pref[0]);
}

void PfGetPref1(StringPtr s1, StringPtr s2, StringPtr s3, StringPtr s4)
{
    copie(s1, g_pf.pref[0]);
    copie(s2, g_pf.pref[1]);
    copie(s3, g_pf.pref[2]);
    copie(s4, g_pf.pref[3]);
}

void PfSetPref1(ConstStr255Param s1, ConstStr255Param s2, ConstStr255Param s3, ConstStr255Param s4)
{
    copie(g_pf.pref[0], s1);
    copie(g_pf.pref[1], s2);
    copie(g_pf.pref[2], s3);
    copie(g_pf.pref[3], s4);
}

void PfGetPrefDir(SInt16 *vRefNum, SInt32 *dirID)
{
    *vRefNum = g_pf.vRefNum;
    *dirID = g_pf.dirID;
}

SInt16 PfGetFrameWork()
{
    return static_cast<SInt16>(g_pf.frameWork);
}

void PfSetFrameWork(SInt16 valeur)
{
    g_pf.frameWork = valeur;
}

Boolean PfGetPrintLogo()
{
    return g_pf.printLogo;
}

Boolean PfGetCopyLogo()
{
    return g_pf.copyLogo;
}

Boolean PfGetLogActivity()
{
    return g_pf.logActivity;
}

void PfSetLogActivity(Boolean on)
{
    g_pf.logActivity = on ? 1 : 0;
}
