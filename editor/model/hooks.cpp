/*
 * Lets code call a set of globally named functions whose real work is done by procedures plugged
 * in at run time. Each function hands its arguments unchanged to passe together with the slot of
 * the same name in gModelHooks, and passe either calls the procedure there or answers with a zero
 * value. The table is the only state, and it is read afresh on every call, so filling or changing
 * a slot takes effect from the next call. Calls made while a slot is empty are lost, not queued,
 * so slots must be filled before their effects are needed.
 */
#include "editor/model/hooks.h"

#include "editor/model/duplique.h"
#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/objetpi.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"

// Constant initialisation puts the table in place before any dynamic initialiser runs, so a
// constructor of a static object in another source file can already call these functions. A slot
// must not be given the function of the same name below: that function would then call itself
// through the slot without end.
constinit ModelHooks gModelHooks{};

namespace {

/* The call passed on to the slot's procedure; an empty slot answers 0. */
template <typename R, typename... P, typename... A>
R passe(R (*slot)(P...), A... a)
{
    // The slot was copied into the parameter, so the test and the call use the same pointer even
    // if the procedure replaces its own table entry. P and A are deduced separately, so arguments
    // only need to convert to the slot's parameter types; narrowing a parameter in the table would
    // shorten values here without an error.
    if (slot)
        return slot(a...);
    // R() also compiles when R is void, which lets one template serve both kinds of slot. It gives
    // 0 for the integer types and null for pointers and handles.
    return R();
}

} // namespace

void CuSetCurseurRapide(SInt16 n)
{
    passe(gModelHooks.CuSetCurseurRapide, n);
}

void CuWait(SInt16 raison)
{
    passe(gModelHooks.CuWait, raison);
}

void CuEndWait(SInt16 raison)
{
    passe(gModelHooks.CuEndWait, raison);
}

void Rt1Routage(Objet arc)
{
    passe(gModelHooks.Rt1Routage, arc);
}

void Rt2Routage(Objet objet)
{
    passe(gModelHooks.Rt2Routage, objet);
}

void RtEnleveRoutage(Objet objet)
{
    passe(gModelHooks.RtEnleveRoutage, objet);
}

// With the slot empty this returns at once, without waiting for anything.
void RtWaitEndRouting(Feuille *feuille)
{
    passe(gModelHooks.RtWaitEndRouting, feuille);
}

void VuEnleveVue(Liste *vues, Objet objet)
{
    passe(gModelHooks.VuEnleveVue, vues, objet);
}

void VuActive(Liste *vues)
{
    passe(gModelHooks.VuActive, vues);
}

void VuDesactive(Liste *vues)
{
    passe(gModelHooks.VuDesactive, vues);
}

void VuCreate(Liste *vues)
{
    passe(gModelHooks.VuCreate, vues);
}

void VuItem(Liste *vues, ConstStr255Param nom)
{
    passe(gModelHooks.VuItem, vues, nom);
}

SInt16 VuIsEnable(Liste *vues, ConstStr255Param nom)
{
    return passe(gModelHooks.VuIsEnable, vues, nom);
}

SInt16 VuIsModified(Liste *vues, ConstStr255Param nom)
{
    return passe(gModelHooks.VuIsModified, vues, nom);
}

void VuDisposeVues(Liste *vues)
{
    passe(gModelHooks.VuDisposeVues, vues);
}

void DiEnleveEquilibre(Objet objet)
{
    passe(gModelHooks.DiEnleveEquilibre, objet);
}

void ReEnleveResultat(Fichier *fichier, Objet objet)
{
    passe(gModelHooks.ReEnleveResultat, fichier, objet);
}

void DiPasse(MContext *contexte, Objet objet, SInt16 mode)
{
    passe(gModelHooks.DiPasse, contexte, objet, mode);
}

SInt16 ReSessionInteractive()
{
    return passe(gModelHooks.ReSessionInteractive);
}

void ItDelete(Objet objet)
{
    passe(gModelHooks.ItDelete, objet);
}

void IfDeleteObject(Objet objet)
{
    passe(gModelHooks.IfDeleteObject, objet);
}

void CsDeleteObject(Objet objet)
{
    passe(gModelHooks.CsDeleteObject, objet);
}

SInt16 SqEnvAppearanceVersion()
{
    return passe(gModelHooks.SqEnvAppearanceVersion);
}

// The fallback is 0, not the value passed in: PIDialogueArrondi(12) gives 0 when the slot is
// empty.
SInt16 PIDialogueArrondi(SInt16 valeur)
{
    return passe(gModelHooks.PIDialogueArrondi, valeur);
}

// Answers a null Handle when the slot is empty, so the result needs a test before it is
// dereferenced.
Handle TtCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                    const char *texte)
{
    return passe(gModelHooks.TtCreateText, vue, proprietaire, position, type, attribut, texte);
}

void FnMAJ(Fenetre *vue, Objet objet, SInt16 mode)
{
    passe(gModelHooks.FnMAJ, vue, objet, mode);
}

void FnObInverseSel(Fenetre *vue, Objet objet)
{
    passe(gModelHooks.FnObInverseSel, vue, objet);
}

void FnViderSelection(Fenetre *vue)
{
    passe(gModelHooks.FnViderSelection, vue);
}

void FnModifEsthe(Fenetre *vue)
{
    passe(gModelHooks.FnModifEsthe, vue);
}

void FnModifSyntax(Fenetre *vue)
{
    passe(gModelHooks.FnModifSyntax, vue);
}

void FnPutMessage(Fenetre *vue, ConstStr255Param texte)
{
    passe(gModelHooks.FnPutMessage, vue, texte);
}

void FnDrawObjectsInLogicalRect(Fenetre *vue, const Rect *rect)
{
    passe(gModelHooks.FnDrawObjectsInLogicalRect, vue, rect);
}

void FnDrawVisibleObjects(Fenetre *vue)
{
    passe(gModelHooks.FnDrawVisibleObjects, vue);
}

void FnClose(Fenetre *vue)
{
    passe(gModelHooks.FnClose, vue);
}

SInt16 FnGetRealNumberOfPages(Fenetre *vue, const Rect *rect)
{
    return passe(gModelHooks.FnGetRealNumberOfPages, vue, rect);
}

void FnDrawIcons(Fenetre *vue)
{
    passe(gModelHooks.FnDrawIcons, vue);
}

void FnRedessineTout(Fenetre *vue)
{
    passe(gModelHooks.FnRedessineTout, vue);
}

void FnTransFenetre(MContext *contexte, McWriterProc ecrivain, Fenetre *vue)
{
    passe(gModelHooks.FnTransFenetre, contexte, ecrivain, vue);
}

// Without a procedure the result is null, and what position points to is left as it was.
Fenetre * FnCreerFenetre(Feuille *feuille, StringPtr titre, SInt16 numero, UInt8 drapeau, SInt16 echelle,
                         const Rect *rect, Point *position, const Rect *rectZoom)
{
    return passe(gModelHooks.FnCreerFenetre, feuille, titre, numero, drapeau, echelle, rect, position, rectZoom);
}

void FnSetDestination(Fenetre *vue)
{
    passe(gModelHooks.FnSetDestination, vue);
}

void FiActive(Fichier *fichier)
{
    passe(gModelHooks.FiActive, fichier);
}

void FiInit()
{
    passe(gModelHooks.FiInit);
}

// A 0 from an empty slot comes with *taille unwritten, so the caller cannot count on a size being
// there.
SInt16 FiGetTaillePapier(Point *taille, Fichier *fichier)
{
    return passe(gModelHooks.FiGetTaillePapier, taille, fichier);
}

// Unlike FiGetTaillePapier this returns nothing, so an empty slot gives no sign that *taille was
// left untouched. A caller that may run without the procedure has to set the point beforehand.
void FiGetTailleFeuille(Point *taille, Fichier *fichier)
{
    passe(gModelHooks.FiGetTailleFeuille, taille, fichier);
}

// On an empty slot the answer is null and position, pas1 and pas2 keep the caller's values.
Feuille * FiCreerRacine(MContext *contexte, Handle pere, UInt16 echelle, const Rect *interface, Point *position,
                        SInt16 *pas1, SInt16 *pas2, Formalism *formalism)
{
    return passe(gModelHooks.FiCreerRacine, contexte, pere, echelle, interface, position, pas1, pas2, formalism);
}

void FiAddHierachicalPage(Fichier *fichier, Feuille *feuille)
{
    passe(gModelHooks.FiAddHierachicalPage, fichier, feuille);
}

SInt16 FiOpenNewFormalism(MContext *contexte, Handle pere, ConstStr255Param nom)
{
    return passe(gModelHooks.FiOpenNewFormalism, contexte, pere, nom);
}

// False with an empty slot, and ligne is then not called for a single line.
Boolean FiLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    return passe(gModelHooks.FiLectureWiWi, contexte, ligne, page);
}

void WiSetNextWI(SInt16 echelle, const Rect *rect, Point *position, Point *pas)
{
    passe(gModelHooks.WiSetNextWI, echelle, rect, position, pas);
}

void WiResetNextWI()
{
    passe(gModelHooks.WiResetNextWI);
}

void DuDupliqueObjet(Objet objet, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage,
                     Point *tolerances)
{
    passe(gModelHooks.DuDupliqueObjet, objet, contexte, vue, feuille, decalage, tolerances);
}

void WiDrawIcons(WindowPtr fenetre)
{
    passe(gModelHooks.WiDrawIcons, fenetre);
}

void WiTransFenetre(MContext *contexte, McWriterProc ecrivain, WindowPtr fenetre)
{
    passe(gModelHooks.WiTransFenetre, contexte, ecrivain, fenetre);
}

// The zero answer equals noErr, so with an empty slot a message that nobody handled looks like a
// success to the caller.
OSErr WiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur)
{
    return passe(gModelHooks.WiReceptionMessage, contexte, texte, longueur);
}

void SqRecalculMenu()
{
    passe(gModelHooks.SqRecalculMenu);
}

void QuFree(Liste *questions)
{
    passe(gModelHooks.QuFree, questions);
}

void QuResetQuestions(Liste *questions)
{
    passe(gModelHooks.QuResetQuestions, questions);
}

void ReDisposeResultFromFichier(MContext *contexte, Fichier *fichier, SInt16 tous)
{
    passe(gModelHooks.ReDisposeResultFromFichier, contexte, fichier, tous);
}

void DiUrgentQuit()
{
    passe(gModelHooks.DiUrgentQuit);
}

// The caller's own pointer is passed by address, so the procedure is able to change it; an empty
// slot leaves both the file and that pointer as they are.
void FlFree(File **file)
{
    passe(gModelHooks.FlFree, file);
}

// A task given while the slot is empty is dropped; filling the slot later does not bring it back,
// so it would have to be added again.
void SqAddBackground2(SqTacheProc tache, SInt16 priorite, const char *nom)
{
    passe(gModelHooks.SqAddBackground2, tache, priorite, nom);
}

Boolean SqMiniLoop()
{
    return passe(gModelHooks.SqMiniLoop);
}

// An empty slot answers false immediately, without sleeping for sommeil and without writing
// *evenement. The record may be read only after a true answer, and a loop around this call would
// spin.
Boolean WNE(SInt16 masque, EventRecord *evenement, UInt32 sommeil)
{
    return passe(gModelHooks.WNE, masque, evenement, sommeil);
}

void MPAttachToGroup(Palette *palette, TypeObjet *type, UInt16 groupe)
{
    passe(gModelHooks.MPAttachToGroup, palette, type, groupe);
}

// Null when the slot is empty, not a copy of texte, so the caller needs a path for having no
// transcoded text.
char *DrMallocTranscodeText(AttributT *attribut, const char *texte, SInt32 longueur)
{
    return passe(gModelHooks.DrMallocTranscodeText, attribut, texte, longueur);
}

// False on an empty slot, where the text has gone nowhere.
Boolean CaEmettre(MContext *contexte, const char *texte, SInt32 longueur)
{
    return passe(gModelHooks.CaEmettre, contexte, texte, longueur);
}

Boolean CaEmettreBufferP()
{
    return passe(gModelHooks.CaEmettreBufferP);
}

Boolean RmPlein()
{
    return passe(gModelHooks.RmPlein);
}

void RmClose()
{
    passe(gModelHooks.RmClose);
}

Boolean DiDoMenuEdit(SInt16 item)
{
    return passe(gModelHooks.DiDoMenuEdit, item);
}

Boolean FiLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    return passe(gModelHooks.FiLecturePage, contexte, ligne, page);
}
