#include "editor/model/hooks.h"

#include "editor/model/objetpi.h"
#include "editor/model/texttool.h"
#include "editor/model/voisins.h"

constinit ModelHooks gModelHooks{};

namespace {

/* The call passed on to the slot's procedure; an empty slot answers 0. */
template <typename R, typename... P, typename... A>
R passe(R (*slot)(P...), A... a)
{
    if (slot)
        return slot(a...);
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

SInt16 PIDialogueArrondi(SInt16 valeur)
{
    return passe(gModelHooks.PIDialogueArrondi, valeur);
}

Handle TtCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                    const char *texte)
{
    return passe(gModelHooks.TtCreateText, vue, proprietaire, position, type, attribut, texte);
}
