/* Deletion with propagation. */
#include "editor/model/hooks.h"
#include "editor/model/suppression.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/infowin.h"
#include "editor/shell/sq.h"

#include <mac/Appearance.h>
#include <mac/OSUtils.h>

#include <vector>

namespace {

// Objects waiting to be deleted, shared by the whole module. SuPropage fills it with an object and
// what depends on it, filtrer may take some back, toutEnlever hands each entry to SuEnleve, and
// SuKey and SuSupprime empty it afterwards. It must exist, through SuInit, before a deletion
// starts.
Liste *g_liste = nullptr;
// True while toutEnlever walks g_liste. SuSupprime reads it to tell a nested call from an
// outermost one.
bool g_enCours = false;

/* From this Appearance version on, a deletion sounds like a drop in the
 * trash. */
constexpr SInt16 kApparenceSons = 0x10F;
constexpr ThemeSoundKind kSonCorbeille = 0x66647270; /* 'fdrp' */

// Results of changement, combined with OR in SuKey.
enum : UInt16 {
    kModifEsthe = 1,
    kModifSyntaxe = 2,
};

/* Importance bits of object types. */
enum : UInt16 {
    kImpEsthe = 1,
    kImpSyntaxe = 2,
    kImpInteractif = 4,
    kImpNonSupprimable = 32,
};

UInt32 classeDe(Objet objet)
{
    return ObGetClasse(objet);
}

// A dead object gives null, so its freed header is never read.
TypeObjet *typeDe(Objet objet)
{
    return ObIsLive(objet) ? reinterpret_cast<ObjetHeader *>(*objet)->type : nullptr;
}

// A null list counts as containing nothing.
bool dans(Liste *l, Objet objet)
{
    return l && ChercheElement(l, objet) != nullptr;
}

/* A page leaves its document with the pages opened from its own boxes,
 * deepest first: freeing the page deletes those boxes but not their pages,
 * which would stay on screen, the last of them active, after the
 * document and its formalism are gone. */
void oterPage(Feuille *page)
{
    // Works on a copy of the boxes. The test against page stops a box that opens its own page from
    // recursing for ever.
    for (Objet boite : ListeCopieDe<Objet>(page->boites))
        if (Feuille *sous = ObOpenable(boite) ? ObGetFeuille(boite) : nullptr; sous && sous != page)
            oterPage(sous);
    // The file is found through the page, so the page has to leave the list before FeFree.
    if (Fichier *fichier = FeGetFichier(page))
        EnleveElementSiExiste(fichier->pages, page);
    FeFree(page);
}


// Fits SuPropage to the nine-argument callback of the traversals; the first extra argument carries
// the list.
std::intptr_t propager(void *objet, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return SuPropage(static_cast<Objet>(objet), reinterpret_cast<Liste *>(liste));
}

std::intptr_t enlever(void *objet, std::intptr_t vue, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    return SuEnleve(static_cast<Objet>(objet), reinterpret_cast<Fenetre *>(vue));
}

/* Whether deleting the object changes the model's syntax, or its layout. */
UInt16 changement(Objet objet, bool interactif)
{
    if (classeDe(objet) == kCfTexte) {
        AttributT *at = ObTEGetAttribT(objet);
        // In an interactive session, an interactive attribute can go without marking the model as
        // changed.
        if (interactif && AtGetInteractive(at))
            return 0;
        if (AtGetToSave(at))
            return AtGetTransmit(at) ? kModifSyntaxe : kModifEsthe;
        return 0;
    }
    UInt16 imp = CfGetImportance(typeDe(objet));
    if (interactif && (imp & kImpInteractif))
        return 0;
    // Syntax wins over layout: importance 3 gives kModifSyntaxe alone. With importance 6 the
    // result is 0 in an interactive session and kModifSyntaxe otherwise.
    if (imp & kImpSyntaxe)
        return kModifSyntaxe;
    return (imp & kImpEsthe) ? kModifEsthe : 0;
}

void retirer(Objet objet)
{
    EnleveElementSiExiste(g_liste, objet);
}

/* Takes out what the formalism forbids to delete. */
void filtrer(Feuille *feuille)
{
    bool attribut = false, objet = false;
    // The copy keeps the walk steady while retirer shortens g_liste; the test below skips entries
    // that an earlier turn has already withdrawn.
    for (Objet o : ListeCopieDe<Objet>(g_liste)) {
        if (!dans(g_liste, o))
            continue;
        if (classeDe(o) == kCfTexte) {
            if (AtGetNoDelete(ObTEGetAttribT(o))) {
                retirer(o);
                // The owner stays too, since deleting it would take this text along.
                retirer(ObTEGetObjet(o));
                attribut = true;
            }
        } else if (CfGetImportance(typeDe(o)) & kImpNonSupprimable) {
            retirer(o);
            for (Objet l : ListeCopieDe<Objet>(ObGetListText(o)))
                retirer(l);
            objet = true;
        }
    }
    /* An arc that stays while one of its ends goes would be left hanging:
     * it goes too, with all that depends on it. */
    for (bool encore = feuille != nullptr; encore;) {
        encore = false;
        for (Objet arc : ListeCopieDe<Objet>(feuille->arcs)) {
            if (dans(g_liste, arc))
                continue;
            if (dans(g_liste, ArGetObjDepart(arc)) || dans(g_liste, ArGetObjArrivee(arc))) {
                SuPropage(arc, g_liste);
                encore = true;
            }
        }
    }
    // One message and one beep for each kind of refusal, however many objects were kept.
    if (attribut) {
        TxPutResErrorMessage(kSuStrListe, kSuStrAttribut);
        SysBeep(2);
    }
    if (objet) {
        TxPutResErrorMessage(kSuStrListe, kSuStrObjet);
        SysBeep(2);
    }
}

/* An arc loses its bend points, and goes to routing. */
std::intptr_t sansPI(void *objet, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                     std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet arc = static_cast<Objet>(objet);
    // A single segment has no bend point to remove.
    if (ArGetNbSegments(arc) < 2)
        return 0;
    Feuille *feuille = ObGetFeuilleIn(arc);
    FePasseObjet(arc, feuille, kFeAvant);
    // The points are gathered first and deleted afterwards, so that ArParcoursPI does not walk a
    // sequence that is being cut. The vector travels through the callback's integer argument.
    std::vector<Objet> pis;
    ArParcoursPI(
        arc,
        [](void *pi, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(pi));
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&pis));
    for (Objet pi : pis) {
        FePasseObjet(pi, feuille, kFeEnleve);
        ObSupprime(pi);
    }
    // Routed once, after all the points are gone.
    Rt1Routage(arc);
    return 0;
}

void toutEnlever(Fenetre *vue)
{
    // The former value is put back rather than false, so that an inner run does not clear the flag
    // of an outer one.
    bool avant = g_enCours;
    g_enCours = true;
    ParcoursListe(g_liste, enlever, reinterpret_cast<std::intptr_t>(vue));
    g_enCours = avant;
}

} // namespace

void SuInit()
{
    // A second call keeps the existing list and only resets the flag.
    if (!g_liste)
        g_liste = CreerListe();
    g_enCours = false;
}

// Gives the list itself, not a copy: what a caller adds goes with the next deletion.
Liste *SuGetListe()
{
    return g_liste;
}

// Adds an object after its dependents, so that they are removed while their owner still exists.
// For a node with a text and an arc bent at one point, the text and the arc enter before the node,
// and the point before the arc. An object already listed is skipped, so reaching it by two paths
// adds it once.
std::intptr_t SuPropage(Objet objet, Liste *liste)
{
    if (!liste || !ObVerifie(objet, 0, "Su Propage"))
        return 0;
    if (dans(liste, objet))
        return 0;
    switch (classeDe(objet)) {
    case kCfPI:
        AjoutListe(liste, objet);
        break;
    case kCfTexte:
        ObParcoursArc(propager, objet, reinterpret_cast<std::intptr_t>(liste));
        AjoutUFinListe(liste, objet);
        break;
    case kCfArc:
        ObParcoursText(propager, objet, reinterpret_cast<std::intptr_t>(liste));
        ArParcoursPI(objet, propager, reinterpret_cast<std::intptr_t>(liste));
        /* The arcs that end on this one go before it. */
        ObParcoursArc(propager, objet, reinterpret_cast<std::intptr_t>(liste));
        AjoutUFinListe(liste, objet);
        break;
    default:
        ObParcoursText(propager, objet, reinterpret_cast<std::intptr_t>(liste));
        ObParcoursArc(propager, objet, reinterpret_cast<std::intptr_t>(liste));
        AjoutUFinListe(liste, objet);
    }
    return 0;
}

void SuKey(Fenetre *vue)
{
    Feuille *feuille = FnGetFeuille(vue);
    if (FePasDeSelection(feuille))
        return;
    FeParcoursSelect(feuille, propager, reinterpret_cast<std::intptr_t>(g_liste));
    filtrer(feuille);

    bool interactif = ReSessionInteractive() != 0;
    UInt16 modif = 0;
    // Looks at the list after filtering, so objects that stay do not count. The loop stops at the
    // first syntax change, as nothing later could alter the outcome.
    for (Objet o : ListeCopieDe<Objet>(g_liste)) {
        modif = static_cast<UInt16>(modif | changement(o, interactif));
        if (modif & kModifSyntaxe)
            break;
    }
    FiWriteDisableProc refus = FnGetWriteDisable(vue);
    // Only a syntax change can be refused; a deletion that touches layout alone goes through even
    // when the window has a refusal procedure.
    if (refus && (modif & kModifSyntaxe)) {
        refus(1);
    } else {
        toutEnlever(vue);
        if (modif & kModifSyntaxe)
            FnModifSyntax(vue);
        // A syntax change marks the layout as changed as well.
        if (modif & (kModifEsthe | kModifSyntaxe))
            FnModifEsthe(vue);
    }
    // Emptied after a refusal too, or the spared objects would go with the next deletion.
    ViderListe(g_liste);
    // The comparison is strict: 0x10F stays silent, 0x110 plays the sound.
    if (SqEnvAppearanceVersion() > kApparenceSons)
        PlayThemeSound(kSonCorbeille);
    Str255 vide = {0};
    FnPutMessage(vue, vide);
}

void SuSupprime(Objet *objet, Fenetre *vue)
{
    if (!objet)
        return;
    // During a removal already under way, the object is only added to the list: the caller's
    // pointer is left as it was, and the outer call does the emptying.
    SuPropage(*objet, g_liste);
    if (g_enCours)
        return;
    toutEnlever(vue);
    *objet = nullptr;
    ViderListe(g_liste);
}

std::intptr_t SuEnleve(Objet objet, Fenetre *vue)
{
    if (!objet) {
        TxPutErrorMessage("Su Enleve:hObjet==NULL");
        return 0;
    }
    // An entry may have died since it was listed, for instance along with a page freed earlier in
    // the walk.
    if (!ObIsLive(objet))
        return 0;
    // These three are told while the object is still live.
    IfDeleteObject(objet);
    CsDeleteObject(objet);
    ItDelete(objet);
    bool dedans = false;
    Objet proprietaire = nullptr;
    // Deletions commanded by the platform do not mark the document as changed here.
    bool parUtilisateur = g_CommandFrom != kFromPlatform;
    switch (classeDe(objet)) {
    case kCfTexte: {
        AttributT *at = ObTEGetAttribT(objet);
        // Read now, because the text can no longer be asked once ObSupprime has run.
        dedans = AtGetInObject(at) != 0;
        proprietaire = ObTEGetObjet(objet);
        if (parUtilisateur && AtGetToSave(at)) {
            if (AtGetTransmit(at))
                FnModifSyntax(vue);
            FnModifEsthe(vue);
        }
        break;
    }
    default: {
        if (parUtilisateur) {
            UInt16 imp = CfGetImportance(typeDe(objet));
            if (imp & kImpSyntaxe)
                FnModifSyntax(vue);
            if (imp & kImpEsthe)
                FnModifEsthe(vue);
        }
        if (classeDe(objet) == kCfPI) {
            Objet arc = ObPIGetArc(objet);
            if (ObIsLive(arc)) {
                FePasseObjet(arc, ObGetFeuilleIn(arc), kFeAvant);
                // An arc that is itself about to go is not worth routing; the same holds for the
                // ends of an arc below.
                if (!dans(g_liste, arc))
                    Rt1Routage(arc);
            }
        } else if (classeDe(objet) == kCfArc) {
            for (Objet bout : {ArGetObjDepart(objet), ArGetObjArrivee(objet)})
                if (bout && !dans(g_liste, bout))
                    Rt2Routage(bout);
        }
    }
    }
    /* A box's open page goes with the box, out of its document's pages:
     * its views and objects would otherwise outlive the document, drawn
     * with its freed formalism. */
    if (ObOpenable(objet))
        if (Feuille *page = ObGetFeuille(objet))
            oterPage(page);
    Feuille *feuille = ObGetFeuilleIn(objet);
    if (feuille)
        FePasseObjet(objet, feuille, kFeEnleve);
    ObSupprime(objet);
    // The remaining inside texts are placed again, unless the owner has gone as well.
    if (dedans && ObIsLive(proprietaire))
        TtPositionneTextInside(proprietaire);
    return 0;
}

// Removes the bend points of one arc, or of all the sheet's arcs when tousArcs is set, in which
// case ident is ignored. Returns 1 when done, even if an arc had no bend, and 0 after an error
// message.
SInt16 CcSI(MContext *contexte, UInt8 toutesPages, SInt16 page, UInt8 tousArcs, UInt32 ident)
{
    if (!McGetFenetre(contexte)) {
        TxPutErrorMessage("Cc SI:no destination window !");
        return 0;
    }
    if (toutesPages || page != 1) {
        TxPutErrorMessage("Cc SI:everyPages or page <> 1 not yet implemented");
        return 0;
    }
    Feuille *feuille = McGetFeuille(contexte);
    if (tousArcs) {
        FeParcoursArc(sansPI, feuille);
        return 1;
    }
    Objet arc = FeGetObjet(feuille, ident);
    if (!ObIsLive(arc) || classeDe(arc) != kCfArc) {
        TxPutErrorMessage("Cc SI:Object is not an edge");
        return 0;
    }
    sansPI(arc, 0, 0, 0, 0, 0, 0, 0, 0);
    return 1;
}
