/* The formalism: its records, its palette, its connection rules, the "DO",
 * "VM" and "WP" handlers and the writing of its definition lines. */
#include "editor/model/formalism.h"

#include "editor/model/console.h"
#include "editor/model/pstring.h"
#include "editor/shell/palette.h"
#include "editor/shell/sq.h"

#include <mac/TextUtils.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* The rule of a formalism that has none: every start is allowed. */
Autorisation *g_autorisationDefaut = nullptr;

/* The palette group of the two tools. */
constexpr UInt16 kGroupeOutils = 3;

/* The version alert: item 10 of 'STR#' 3. */
constexpr SInt16 kStrMessages = 3;
constexpr SInt16 kStrVersion = 10;

// Reports a missing pointer on the console and answers whether it was there, so a guard can test
// and report in one expression. In the callers' || chains evaluation stops at the first null, so
// one call reports at most one missing argument.
bool verifie(const void *p, const char *message)
{
    if (!p)
        TxPutErrorMessage(message);
    return p != nullptr;
}

// A null answer covers two cases: no formalism, which is reported with the given message, and a
// formalism without a palette, which is not. The palette forwarders below therefore do nothing, or
// answer null or 0, for a formalism whose palette is missing.
Palette *paletteDe(Formalism *formalism, const char *message)
{
    return verifie(formalism, message) ? formalism->palette : nullptr;
}

bool memesNoms(const Autorisation *a, ConstStr255Param c, ConstStr255Param d, ConstStr255Param ad,
               ConstStr255Param r, ConstStr255Param ar)
{
    // The chain relies on StrPCmp answering non-zero for equal names, the opposite of strcmp. All
    // five names must be equal: an empty attribute name is no wildcard and matches nothing but
    // another empty name.
    return StrPCmp(a->classeC, c) && StrPCmp(a->classeDep, d) && StrPCmp(a->classeAttDep, ad) &&
           StrPCmp(a->classeArr, r) && StrPCmp(a->classeAttArr, ar);
}

/* The five names of a rule, as the walks compare them. */
struct Noms {
    // These pointers are borrowed, so the strings must outlive the walk that compares them.
    // MFDepartOk leaves r and ar null, which is allowed because permetDepart never reads them;
    // such a Noms must not be given to estEgale.
    ConstStr255Param c, d, ad, r, ar;
};

// List callback: the Noms travels as a pointer-sized integer in the first argument. The answer is
// the matching rule's own address, so the walk's result serves both as a yes/no and as the rule
// itself, with 0 for no match.
std::intptr_t estEgale(void *donnee, std::intptr_t noms, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Autorisation *a = static_cast<Autorisation *>(donnee);
    const Noms *n = reinterpret_cast<const Noms *>(noms);
    return memesNoms(a, n->c, n->d, n->ad, n->r, n->ar) ? reinterpret_cast<std::intptr_t>(a) : 0;
}

// Compares the connector, the start class and the start attribute, and leaves the arrival out,
// because the arrival is not yet known when a connection is begun.
std::intptr_t permetDepart(void *donnee, std::intptr_t noms, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Autorisation *a = static_cast<Autorisation *>(donnee);
    const Noms *n = reinterpret_cast<const Noms *>(noms);
    return StrPCmp(a->classeC, n->c) && StrPCmp(a->classeDep, n->d) && StrPCmp(a->classeAttDep, n->ad)
               ? reinterpret_cast<std::intptr_t>(a)
               : 0;
}

std::intptr_t libererAutorisation(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    // The element is taken out of the list before its record is freed, so the list never holds a
    // pointer to freed memory. The walk in MFDeleteFormalism must be the one in progress, since it
    // is what makes this element the current one.
    EnleveElementCourant();
    std::free(donnee);
    return 0;
}

std::intptr_t noter(void *donnee, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<void *> *>(liste)->push_back(donnee);
    return 0;
}

// Copies the list's pointers into a vector, in walk order, so that a caller can loop over them
// while the list itself changes. The elements are not copied: they still belong to the list's
// owner. A null list gives an empty vector.
std::vector<void *> elements(Liste *liste)
{
    std::vector<void *> v;
    if (liste)
        ParcoursListe(liste, noter, reinterpret_cast<std::intptr_t>(&v));
    return v;
}

void nomDe(Str255 dst, TypeObjet *type)
{
    CfGetNomClasse(dst, type);
}

void nomAttribut(Str255 dst, AttributT *at)
{
    // An object without an attribute is given the empty name. That is what lets it match the rules
    // made by MFAddAutorisation, whose two attribute names are empty.
    if (at)
        AtGetNomClasse(dst, at);
    else
        dst[0] = 0;
}

/* The version alert's text: the item, whose "%u" and "%s" take the
 * arguments in order. Only those two conversions are honoured, so that a
 * resource text can never make the formatting read what it was not given. */
struct Argument {
    // Selects the member that formater reads: chaine when true, nombre when false. The string is
    // borrowed and must live until formater has returned.
    bool texte;
    unsigned nombre;
    const char *chaine;
};

// Builds the text from a Pascal string, whose characters run from 1 to modele[0]. With the
// arguments 3 and "Ab", "v%u %s 100%%" gives "v3 Ab 100%". The argument's own texte flag decides
// how it is printed, not the letter after the percent sign, so a %s that meets a number still
// prints a number.
std::string formater(ConstStr255Param modele, const std::vector<Argument> &arguments)
{
    std::string r;
    std::size_t suivant = 0;
    for (std::size_t i = 1; i <= modele[0]; i++) {
        char c = static_cast<char>(modele[i]);
        // The test i < modele[0] keeps the look-ahead inside the string: a percent sign in last
        // place is copied as it stands. So is one followed by another letter, or one met when the
        // arguments have run out.
        if (c == '%' && i < modele[0]) {
            char conv = static_cast<char>(modele[i + 1]);
            if (conv == '%') {
                r += '%';
                i++;
                continue;
            }
            if ((conv == 'u' || conv == 's') && suivant < arguments.size()) {
                const Argument &a = arguments[suivant++];
                if (a.texte)
                    r += a.chaine;
                else
                    r += std::to_string(a.nombre);
                i++;
                continue;
            }
        }
        r += c;
    }
    return r;
}

std::string enC(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// The single place that lays out a DO line. CcDO measures the line with it and ecrireNoms writes
// with it, so a name accepted at reading is judged by the same layout at saving. Callers must test
// tropLongue before they use the text.
void composerDO(LigneDefinition &ligne, ConstStr255Param interne, ConstStr255Param externe, UInt32 flags)
{
    ligne.ajoute("DO(");
    ligne.ajouteNom(interne);
    ligne.ajoute(",");
    ligne.ajouteNom(externe);
    ligne.ajoute(",%" PRIu32 ")", flags);
}

/* Names the formalism by the name the user sees, else by its own. */
void refuserDO(const char *fonction, ConstStr255Param interne, ConstStr255Param externe)
{
    ConstStr255Param nom = externe[0] ? externe : interne;
    FmErreur("%s:DO line longer than 255 bytes, formalism %s refused", fonction, NomMessage(nom).c_str());
}

} // namespace

/* ---- The formalism -------------------------------------------------------- */

void MFInit()
{
    MPInit();
    // The default rule is made once and shared by all formalisms; a later call leaves it in place.
    // If the allocation fails the pointer stays null, and MFDepartOk then refuses every start in a
    // formalism without rules.
    if (g_autorisationDefaut)
        return;
    g_autorisationDefaut = static_cast<Autorisation *>(FmCalloc(1, sizeof(Autorisation)));
    if (!g_autorisationDefaut)
        TxPutErrorMessage("FmInit:MyCALLOC=NULL");
}

// Makes a formalism that already holds its two tools, or answers null when the record or one of
// its lists cannot be made. The caller releases it with MFDeleteFormalism.
Formalism *MFNewFormalism()
{
    Formalism *f = static_cast<Formalism *>(FmCalloc(1, sizeof(Formalism)));
    if (!f) {
        TxPutErrorMessage("Fm NewFormalism:MyCALLOC==NULL");
        return nullptr;
    }
    f->typesObjet = CreerListe();
    f->autorisations = CreerListe();
    if (!f->typesObjet || !f->autorisations) {
        DetruireListe(f->typesObjet);
        DetruireListe(f->autorisations);
        std::free(f);
        return nullptr;
    }
    // The palette must exist before the tools are attached, because MFAttachToGroup puts them in
    // one of its groups. The version starts as the program's own and is replaced when CcVM accepts
    // another.
    f->palette = MPNewPalette(f);
    f->version[0] = kMFVersion[0];
    f->version[1] = kMFVersion[1];
    f->version[2] = kMFVersion[2];
    MFAttachToGroup(f, CfCreateSelectObject(), kGroupeOutils);
    MFAttachToGroup(f, CfCreateTextObject(), kGroupeOutils);
    return f;
}

namespace {
std::vector<MFOubliProc> &oublis()
{
    // A static inside the function is built at the first call, so a procedure can be registered
    // even from another file's static initialisation.
    static std::vector<MFOubliProc> procs;
    return procs;
}
} // namespace

void MFAjouteOubli(MFOubliProc proc)
{
    // A procedure already registered is ignored, so registering twice does not make it run twice
    // for one deletion.
    if (proc && std::find(oublis().begin(), oublis().end(), proc) == oublis().end())
        oublis().push_back(proc);
}

void MFDeleteFormalism(Formalism *formalism)
{
    if (!verifie(formalism, "MF DeleteFormalism:pFormalism==NULL"))
        return;
    // These procedures run first, while the formalism's lists, types and palette are still intact,
    // so they may read it to drop what they keep about it. None of them may register a new
    // procedure from here: the vector could grow and invalidate this loop.
    for (MFOubliProc proc : oublis())
        proc(formalism);
    ParcoursListe(formalism->autorisations, libererAutorisation);
    DetruireListe(formalism->autorisations);
    // The loop runs over a copy of the list, so it does not depend on typesObjet staying unchanged
    // while its types are destroyed. The list is emptied afterwards, and the formalism's own
    // record goes last because its fields are read up to that point.
    for (void *type : elements(formalism->typesObjet))
        CfDelTypeObjetAndAttributes(static_cast<TypeObjet *>(type));
    ViderListe(formalism->typesObjet);
    DetruireListe(formalism->typesObjet);
    formalism->flags = 0;
    if (formalism->palette)
        MPDeletePalette(formalism->palette);
    std::free(formalism);
}

// Adds the type to the formalism's list and, for a non-zero group, to the palette. From then on
// MFDeleteFormalism destroys the type. Group 0 makes a type that the formalism knows but that is
// not put in the palette here.
void MFAttachToGroup(Formalism *formalism, TypeObjet *type, UInt16 groupe)
{
    if (!verifie(formalism, "MF AttachToGroup:pFormalism==NULL") ||
        !verifie(type, "MF AttachToGroup:pTypeObjet==NULL"))
        return;
    /* A type listed twice would be deleted twice with its formalism. */
    if (ChercheElement(formalism->typesObjet, type)) {
        TxPutErrorMessage("MF AttachToGroup:pTypeObjet already attached");
        return;
    }
    if (!AjoutFinListe(formalism->typesObjet, type))
        return;
    if (groupe == 0)
        return;
    if (!verifie(formalism->palette, "MF AttachToGroup:pPalette==NULL"))
        return;
    MPAttachToGroup(formalism->palette, type, groupe);
}

void MFDetach(Formalism *formalism, TypeObjet *type)
{
    if (!verifie(formalism, "MF Detach:pFormalism==NULL") || !verifie(type, "MF Detach:pTypeObjet==NULL"))
        return;
    // The refusal comes before any change, so the selector stays both in the list and in the
    // palette.
    if (type->classe == kCfSelecteur) {
        TxPutErrorMessage("MF Detach:You must not delete the selector");
        return;
    }
    // Once out of this list the type is no longer among those MFDeleteFormalism destroys. An
    // unknown type stops here and the palette is not touched.
    if (!EnleveElementSiExiste(formalism->typesObjet, type)) {
        TxPutErrorMessage("MF Detach:unknown pTypeObjet");
        return;
    }
    if (verifie(formalism->palette, "MF Detach:pPalette==NULL"))
        MPDetach(formalism->palette, type);
}

Liste *MFGetListeTypeObjet(Formalism *formalism)
{
    return verifie(formalism, "MF GetListeTypeObjet:pFormalism==NULL") ? formalism->typesObjet : nullptr;
}

// Copies the name into the caller's buffer, which must have room for a full Str255. Without a
// formalism the buffer receives an empty name, so the caller can read it in either case; a null
// buffer is ignored.
void MFGetFormalismExtName(StringPtr dst, Formalism *formalism)
{
    if (!dst)
        return;
    if (verifie(formalism, "MF GetFormalismExtName:pFormalism==NULL"))
        StrPCpy(dst, formalism->nomExterne);
    else
        dst[0] = 0;
}

void MFGetFormalismIntName(StringPtr dst, Formalism *formalism)
{
    if (!dst)
        return;
    if (verifie(formalism, "MF GetFormalismIntName:pFormalism==NULL"))
        StrPCpy(dst, formalism->nomInterne);
    else
        dst[0] = 0;
}

SInt16 MFIsTextual(Formalism *formalism)
{
    // The && binds tighter than the conditional, so this reads as (formalism present and flag set)
    // ? 1 : 0. The flags are those given by the DO line, and a missing formalism answers 0.
    return verifie(formalism, "MF IsTextual:pFormalism==NULL") && (formalism->flags & kMFTextuel) ? 1 : 0;
}

SInt16 MFHasBorder(Formalism *formalism)
{
    return verifie(formalism, "MF HasBorder:pFormalism==NULL") && (formalism->flags & kMFBordure) ? 1 : 0;
}

TypeObjet *MFGetTypeCourant(Formalism *formalism)
{
    Palette *palette = paletteDe(formalism, "MF GetTypeCourant:pFormalism==NULL");
    return palette ? MPGetTypeCourant(palette) : nullptr;
}

SInt16 MFGetResIcon(Formalism *formalism)
{
    Palette *palette = paletteDe(formalism, "MF GetResIcon:pFormalism==NULL");
    return palette ? CfGetNoCurseur(MPGetTypeCourant(palette)) : 0;
}

void MFEnter(Formalism *formalism)
{
    if (Palette *palette = paletteDe(formalism, "MF Enter:pFormalism==NULL"))
        MPEnter(palette);
}

void MFActive(Formalism *formalism)
{
    if (Palette *palette = paletteDe(formalism, "MF Active:pFormalism==NULL"))
        MPActive(palette);
}

void MFDesactive(Formalism *formalism)
{
    if (Palette *palette = paletteDe(formalism, "MF Desactive:pFormalism==NULL"))
        MPDesactive(palette);
}

SInt16 MFIsVisible(Formalism *formalism)
{
    Palette *palette = paletteDe(formalism, "MF IsVisible:pFormalism==NULL");
    return palette ? MPIsVisible(palette) : 0;
}

void MFShowHide(Formalism *formalism, UInt8 montrer)
{
    if (Palette *palette = paletteDe(formalism, "MF ShowHide:pFormalism==NULL"))
        MPShowHide(palette, montrer);
}

void MFUpdateFormalism(Formalism *formalism)
{
    if (Palette *palette = paletteDe(formalism, "MF UpdateFormalism:pFormalism==NULL"))
        MPUpdateFormalism(palette);
}

void MFPutMessage(Formalism *formalism, const char *texte)
{
    if (Palette *palette = paletteDe(formalism, "MF PutMessage:pFormalism==NULL"))
        MPPutMessage(palette, texte);
}

/* ---- Connection rules ----------------------------------------------------- */

void MFAddAutorisation(Formalism *formalism, TypeObjet *connecteur, TypeObjet *depart, TypeObjet *arrivee)
{
    if (!verifie(formalism, "Fm AddAutorisation:pFormalism==NULL") ||
        !verifie(connecteur, "Fm AddAutorisation:pTypeObjetC==NULL") ||
        !verifie(depart, "Fm AddAutorisation:pTypeObjetDep==NULL") ||
        !verifie(arrivee, "Fm AddAutorisation:pTypeObjetArr==NULL"))
        return;
    Str255 c, d, r;
    // An empty Pascal string is its length byte alone, so one byte is enough. With both attribute
    // names empty and both modes 0, the rule applies to connections that involve no attribute at
    // either end.
    const unsigned char vide[1] = {0};
    CfGetNomClasse(c, connecteur);
    CfGetNomClasse(d, depart);
    CfGetNomClasse(r, arrivee);
    MFAdd2Autorisation(formalism, c, d, vide, 0, r, vide, 0);
}

void MFAdd2Autorisation(Formalism *formalism, ConstStr255Param classeC, ConstStr255Param classeDep,
                        ConstStr255Param classeAttDep, UInt32 modeDep, ConstStr255Param classeArr,
                        ConstStr255Param classeAttArr, UInt32 modeArr)
{
    if (!verifie(formalism, "Fm Add2Autorisation:pFormalism==NULL"))
        return;
    if (!classeC || !classeDep || !classeAttDep || !classeArr || !classeAttArr) {
        TxPutErrorMessage("MF Add2Autorisation:class name==NULL");
        return;
    }
    /* A rule naming a class that no type has could never match: it is
     * refused rather than kept and written back. */
    for (ConstStr255Param classe : {classeC, classeDep, classeArr})
        if (!CfGetNamedClasse(classe, formalism->typesObjet)) {
            FmErreur("MF Add2Autorisation:unknown class %s", NomMessage(classe).c_str());
            return;
        }
    Noms noms = {classeC, classeDep, classeAttDep, classeArr, classeAttArr};
    // The five names alone identify a rule; the modes are not compared. Adding the same names
    // again with other modes changes nothing: the first rule and its modes stay, and no message is
    // given.
    if (ParcoursListe(formalism->autorisations, estEgale, reinterpret_cast<std::intptr_t>(&noms)))
        return;
    Autorisation *a = static_cast<Autorisation *>(FmCalloc(1, sizeof(Autorisation)));
    if (!a) {
        TxPutErrorMessage("MF Add2Autorisation:MyCALLOC=NULL");
        return;
    }
    StrPCpy(a->classeC, classeC);
    StrPCpy(a->classeDep, classeDep);
    StrPCpy(a->classeAttDep, classeAttDep);
    a->modeDep = modeDep;
    StrPCpy(a->classeArr, classeArr);
    StrPCpy(a->classeAttArr, classeAttArr);
    a->modeArr = modeArr;
    if (!AjoutFinListe(formalism->autorisations, a))
        std::free(a);
}

// Answers the rule under which a connector may leave this object, or null when it may not. The
// caller can pass the answer to MFGetFromLineDep. It must not free it: it belongs to the formalism
// or is the shared default.
Autorisation *MFDepartOk(Formalism *formalism, TypeObjet *connecteur, TypeObjet *depart, AttributT *attDepart)
{
    if (!verifie(formalism, "MFDepartOk:pFormalism==NULL") || !verifie(connecteur, "MFDepartOk:pTypeObjetC==NULL") ||
        !verifie(depart, "MFDepartOk:pTypeObjetDep==NULL"))
        return nullptr;
    // A formalism with no rules at all accepts every start. Adding a single rule ends that: from
    // then on whatever no rule names is refused.
    if (NbElementListe(formalism->autorisations) == 0)
        return g_autorisationDefaut;
    Str255 c, d, ad;
    nomDe(c, connecteur);
    nomDe(d, depart);
    nomAttribut(ad, attDepart);
    // Several rules may share these three names and differ in their arrival, so a rule found here
    // says that the start is possible, not which arrival will be accepted. MFArriveeOk settles
    // that by comparing all five names.
    Noms noms = {c, d, ad, nullptr, nullptr};
    return reinterpret_cast<Autorisation *>(
        ParcoursListe(formalism->autorisations, permetDepart, reinterpret_cast<std::intptr_t>(&noms)));
}

SInt16 MFArriveeOk(Formalism *formalism, TypeObjet *connecteur, TypeObjet *depart, AttributT *attDepart,
                   TypeObjet *arrivee, AttributT *attArrivee)
{
    if (!verifie(formalism, "MFArriveeOk:pFormalism==NULL") || !verifie(connecteur, "MFArriveeOk:pTypeObjetC==NULL") ||
        !verifie(depart, "MFArriveeOk:pTypeObjetDep==NULL") || !verifie(arrivee, "MFArriveeOk:pTypeObjetArr==NULL"))
        return 0;
    // Without rules a connector may end on anything but another connector of class kCfArc. Once
    // rules exist this test is not reached, and an arc is accepted as an arrival if a rule names
    // its class.
    if (NbElementListe(formalism->autorisations) == 0)
        return arrivee->classe == kCfArc ? 0 : 1;
    Str255 c, d, ad, r, ar;
    nomDe(c, connecteur);
    nomDe(d, depart);
    nomAttribut(ad, attDepart);
    nomDe(r, arrivee);
    nomAttribut(ar, attArrivee);
    Noms noms = {c, d, ad, r, ar};
    return ParcoursListe(formalism->autorisations, estEgale, reinterpret_cast<std::intptr_t>(&noms)) ? 1 : 0;
}

// Keeps the low 16 bits of the mode: 0x00020005 gives 5. The default rule is zero-filled, so it
// gives 0, the same answer as for a missing rule.
UInt16 MFGetFromLineDep(Autorisation *autorisation)
{
    return verifie(autorisation, "MF GetFromLineDep:pAutorisation==NULL")
               ? static_cast<UInt16>(autorisation->modeDep & 0xFFFF)
               : 0;
}

UInt16 MFGetFromLineArr(Autorisation *autorisation)
{
    return verifie(autorisation, "FmGetFromLineArr:pAutorisation==NULL")
               ? static_cast<UInt16>(autorisation->modeArr & 0xFFFF)
               : 0;
}

/* ---- Handlers ------------------------------------------------------------- */

SInt16 CcDO(Formalism *formalism, const char *nomInterne, UInt16 lgInterne, const char *nomExterne, UInt16 lgExterne,
            UInt32 flags)
{
    if (!formalism) {
        TxPutErrorMessage("unexpected DO (pFormalism==NULL)");
        return 0;
    }
    // A formalism is named once: a DO that comes when the external name is already set is refused,
    // and the existing names and flags stay as they were.
    if (formalism->nomExterne[0] != 0) {
        TxPutErrorMessage("unexpected DO (formalismExtName not empty)");
        return 0;
    }
    // The lengths are checked before TextPCpy because a Pascal string holds at most 255
    // characters; this also makes the casts to SInt16 lossless. A null pointer is accepted when
    // its length is 0, and an empty C string is passed in its place.
    if (lgInterne > 255 || lgExterne > 255 || (lgInterne && !nomInterne) || (lgExterne && !nomExterne)) {
        TxPutErrorMessage("Cc DO:formalism name longer than 255 or missing");
        return 0;
    }
    Str255 interne, externe;
    TextPCpy(interne, static_cast<SInt16>(lgInterne), lgInterne ? nomInterne : "");
    TextPCpy(externe, static_cast<SInt16>(lgExterne), lgExterne ? nomExterne : "");
    /* A formalism whose DO line could not be written back could not be
     * saved: it is refused when it is named. */
    LigneDefinition ligne;
    composerDO(ligne, interne, externe, flags);
    // Each name may be within 255 and the line still too long: two names of 200 characters pass
    // the test above but cannot fit together in a DO line. The names are still in local buffers
    // here, so a refusal leaves the formalism unchanged.
    if (ligne.tropLongue()) {
        refuserDO("Cc DO", interne, externe);
        return 0;
    }
    StrPCpy(formalism->nomInterne, interne);
    StrPCpy(formalism->nomExterne, externe);
    formalism->flags = flags;
    return 1;
}

SInt16 CcVM(Formalism *formalism, UInt16 majeur, UInt16 mineur, UInt16 correctif)
{
    if (!verifie(formalism, "Cc VM:pFormalism==NULL"))
        return 0;
    const UInt16 *v = kMFVersion;
    // Accepts any version up to the program's own, comparing the major number first, then the
    // minor, then the correction. If kMFVersion were 2,3,1, then 1.9.9, 2.2.9 and 2.3.1 would
    // pass, while 2.3.2, 2.4.0 and 3.0.0 would be refused.
    bool acceptee = majeur < v[0] || (majeur == v[0] && mineur < v[1]) ||
                    (majeur == v[0] && mineur == v[1] && correctif <= v[2]);
    if (acceptee) {
        // The accepted version replaces the program's own, so ecrireNoms later writes back the one
        // that was read.
        formalism->version[0] = majeur;
        formalism->version[1] = mineur;
        formalism->version[2] = correctif;
        return 1;
    }
    Str255 modele;
    // The buffer is emptied first so that a missing resource can be recognised by its zero length.
    // The version is refused in that case too, with a console message in place of the alert.
    modele[0] = 0;
    GetIndString(modele, kStrMessages, kStrVersion);
    if (modele[0] == 0) {
        TxPutErrorMessage("Cc VM:the version alert text is missing");
        return 0;
    }
    // This string must stay alive until formater has returned, because the argument list keeps
    // just its character pointer.
    std::string nom = enC(formalism->nomExterne);
    // The order is fixed by the resource text: the program's version, the formalism's external
    // name, then the version that was refused. The name comes from the DO, so the DO must have
    // been handled first for it to appear.
    std::string texte = formater(modele, {{false, v[0], nullptr},
                                          {false, v[1], nullptr},
                                          {false, v[2], nullptr},
                                          {true, 0, nom.c_str()},
                                          {false, majeur, nullptr},
                                          {false, mineur, nullptr},
                                          {false, correctif, nullptr}});
    Str255 alerte;
    StrPCCpy(alerte, texte.c_str());
    SqAlert(alerte);
    return 0;
}

SInt16 CcWP(Formalism *formalism, UInt8 montre, SInt16 h, SInt16 v)
{
    if (!verifie(formalism, "Cc WP pFormalism==NULL") || !verifie(formalism->palette, "CcWP pPalette==NULL"))
        return 0;
    return MPCcWP(formalism->palette, montre, h, v);
}

/* ---- Writers -------------------------------------------------------------- */

namespace {

/* The DO and VM lines. A DO line that would pass 255 bytes is refused and
 * nothing is written: the lines of a formalism without its name could not
 * be read back. */
OSErr ecrireNoms(Formalism *f, MContext *contexte, McWriterProc ecrivain, const char *fonction)
{
    // The line is composed and measured before the first call to the writer, which is why a
    // refusal leaves the destination without any part of the formalism.
    LigneDefinition ligne;
    composerDO(ligne, f->nomInterne, f->nomExterne, f->flags);
    if (ligne.tropLongue()) {
        refuserDO(fonction, f->nomInterne, f->nomExterne);
        return paramErr;
    }
    ecrivain(contexte, ligne.texte(), ligne.longueur());
    // Three 16-bit numbers take at most five digits each, so the longest text,
    // VM(65535,65535,65535), has 21 characters and fits with its final zero. The length n given to
    // the writer does not count that zero.
    char vm[32];
    int n = std::snprintf(vm, sizeof vm, "VM(%d,%d,%d)", f->version[0], f->version[1], f->version[2]);
    ecrivain(contexte, vm, n);
    return noErr;
}

void ecrireFixe(MContext *contexte, McWriterProc ecrivain, const char *texte)
{
    ecrivain(contexte, texte, static_cast<SInt32>(std::strlen(texte)));
}

} // namespace

OSErr MFTransFormalismNames(MContext *contexte, McWriterProc ecrivain)
{
    Formalism *f = McGetFormalism(contexte);
    if (!verifie(f, "MF TransFormalismNames:pFormalism==NULL"))
        return paramErr;
    if (!ecrivain) {
        TxPutErrorMessage("MF TransFormalismNames:writer==NULL");
        return paramErr;
    }
    return ecrireNoms(f, contexte, ecrivain, "MF TransFormalismNames");
}

// Writes the whole definition in order: the DO and VM lines, TD(), the object types, their styles,
// the rules and the closing FA(). The types come before the rules because MFAdd2Autorisation
// refuses a rule whose classes are not yet known.
OSErr MFTransFormalism(MContext *contexte, McWriterProc ecrivain)
{
    Formalism *f = McGetFormalism(contexte);
    if (!verifie(f, "MF TransFormalism:pFormalism==NULL"))
        return paramErr;
    if (!ecrivain) {
        TxPutErrorMessage("MF TransFormalism:writer==NULL");
        return paramErr;
    }
    OSErr resultat = ecrireNoms(f, contexte, ecrivain, "MF TransFormalism");
    if (resultat != noErr)
        return resultat;
    // Keeps the first error and lets the writing go on. If the types fail and the styles succeed,
    // the types' error is still the one answered. The caller must test the result, since FA() is
    // written even after such an error.
    auto garder = [&resultat](OSErr err) {
        if (resultat == noErr)
            resultat = err;
    };
    ecrireFixe(contexte, ecrivain, "TD()");
    garder(CfTransFormalism(contexte, ecrivain, f->typesObjet));
    garder(CfTransFormalismStyles(contexte, ecrivain, f->typesObjet));
    for (void *p : elements(f->autorisations)) {
        Autorisation *a = static_cast<Autorisation *>(p);
        // Both modes go out with all their 32 bits, not just the low half that MFGetFromLineDep
        // and MFGetFromLineArr extract, so the upper bits are not lost when the rule is saved.
        garder(AtTransAU(contexte, ecrivain, a->classeC, a->classeDep, a->classeAttDep, a->modeDep, a->classeArr,
                         a->classeAttArr, a->modeArr));
    }
    ecrireFixe(contexte, ecrivain, "FA()");
    return resultat;
}

OSErr MFTransFormalismStyles(MContext *contexte, McWriterProc ecrivain)
{
    Formalism *f = McGetFormalism(contexte);
    if (!verifie(f, "MF TransFormalismStyles:pFormalism==NULL"))
        return paramErr;
    return CfTransFormalismStyles(contexte, ecrivain, f->typesObjet);
}

// The palette's position is written by this separate call and is not part of what MFTransFormalism
// writes. Without a formalism or a palette nothing is written, and the caller learns of it through
// the console message alone.
void MFTransPosPalette(MContext *contexte, McWriterProc ecrivain)
{
    Formalism *f = McGetFormalism(contexte);
    if (!verifie(f, "MF TransPosPalette:pFormalism==NULL") || !verifie(f->palette, "MF TransPosPalette:pPalette==NULL"))
        return;
    MPTransPosPalette(contexte, f->palette, ecrivain);
}
