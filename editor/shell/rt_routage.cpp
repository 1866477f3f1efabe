/* Routing of arcs, lazily and in two passes: pass 1 puts an arc's ends back
 * on the borders of its objects and drops the bend points that no longer
 * bend it; pass 2 spreads the ends over the faces of the objects they
 * reach (rt_faces.cpp). Both run one step at a time from the task "Rout",
 * or to completion for a caller that needs the finished layout. */
#include "editor/shell/rt_interne.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/geometrie.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/shell/cursor.h"
#include "editor/shell/drawing.h"
#include "editor/shell/sq.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

EtatRoutage g_rt;

/* The bodies of the routing's procedures of the model's hooks; this
 * module's own calls take them directly. */
void rt1Routage(Objet arc);
void rt2Routage(Objet objet);

/* How often one object may come back to the head of a queue during one
 * wait for the end of routing before it is taken for a loop and dropped. */
constexpr int kRtRetoursMax = 64;

Objet premier(Liste *file)
{
    return file ? static_cast<Objet>(ListePremier(file)) : nullptr;
}

std::unordered_multiset<const void *> *ensembleDe(Liste *file)
{
    if (file && file == g_rt.file1)
        return &g_rt.dans1;
    if (file && file == g_rt.file2)
        return &g_rt.dans2;
    return nullptr;
}

Fenetre *vueDe(Objet arc)
{
    Feuille *feuille = ObGetFeuilleIn(arc);
    return feuille ? FeGetLastSelectedFenetre(feuille) : nullptr;
}

std::intptr_t invaliderSegment(void *rect, std::intptr_t vue, std::intptr_t, std::intptr_t, std::intptr_t,
                               std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    FnInvalObjectsInLogicalRect(reinterpret_cast<Fenetre *>(vue), static_cast<const Rect *>(rect));
    return 0;
}

void montrer(Objet arc, SInt16 mode)
{
    if (g_rt.attente || !ObIsLive(arc))
        return;
    Fenetre *vue = vueDe(arc);
    if (!vue)
        return;
    if (g_OffScreenAvailable)
        ArParcoursSegment(arc, invaliderSegment, reinterpret_cast<std::intptr_t>(vue));
    else
        FnPasseObjet(vue, arc, mode);
}

std::intptr_t routerArc(void *arc, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t)
{
    rt1Routage(static_cast<Objet>(arc));
    return 0;
}

std::intptr_t noterPI(void *pi, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(pi));
    return 0;
}

/* The first bend point of the arc that lies on the line through its two
 * neighbours, or null. */
Objet piInutile(Objet arc)
{
    std::vector<Objet> pis;
    ArParcoursPI(arc, noterPI, reinterpret_cast<std::intptr_t>(&pis));
    for (Objet pi : pis) {
        Point pos, centre, avant = {0, 0}, apres = {0, 0};
        ObGetPos(&pos, pi);
        ObGetCentre(&centre, pi);
        const Point c = {static_cast<SInt16>(pos.v + centre.v), static_cast<SInt16>(pos.h + centre.h)};
        ArGetPtEntourant(&avant, &apres, pi);
        if (OpDistanceCorrect(&avant, &apres, &c, 3))
            return pi;
    }
    return nullptr;
}

void abandonner(Liste *file, Objet objet, const char *qui)
{
    RtFileEnleve(file, objet);
    const std::string message = std::string(qui) + ":routing of an object never ends, dropped";
    TxPutErrorMessage(message.c_str());
    if (ObIsLive(objet)) {
        ObResetRout(objet);
        ObTrace(objet);
    }
}

/* One step on an object at the head of its queue. A step takes its object
 * out of the queue; one that is dead, or that its step leaves queued (its
 * routing fails, or its type has nothing to route it with), would hold
 * the queue for ever: it is dropped with a message. */
void pas(Liste *file, Objet objet, void (*etape)(Objet), const char *qui)
{
    if (!ObIsLive(objet)) {
        abandonner(file, objet, qui);
        return;
    }
    etape(objet);
    if (RtFileContient(file, objet))
        abandonner(file, objet, qui);
}

void pas1(const char *qui)
{
    if (Objet arc = premier(g_rt.file1))
        pas(g_rt.file1, arc, RT1Router, qui);
}

void pas2(const char *qui)
{
    if (Objet objet = premier(g_rt.file2))
        pas(g_rt.file2, objet, ObReOrganise, qui);
}

} // namespace

EtatRoutage &RtEtat()
{
    return g_rt;
}

void RtFileAjoute(Liste *file, Objet objet)
{
    std::unordered_multiset<const void *> *dans = ensembleDe(file);
    if (!dans || !objet)
        return;
    if (AjoutFinListe(file, objet))
        dans->insert(objet);
}

bool RtFileEnleve(Liste *file, Objet objet)
{
    std::unordered_multiset<const void *> *dans = ensembleDe(file);
    if (!dans)
        return false;
    auto une = dans->find(objet);
    if (une == dans->end())
        return false;
    dans->erase(une);
    return EnleveElementSiExiste(file, objet) != 0;
}

bool RtFileContient(Liste *file, Objet objet)
{
    const std::unordered_multiset<const void *> *dans = ensembleDe(file);
    return dans && objet && dans->count(objet) != 0;
}

void RtFileVide()
{
    for (Liste *file : {g_rt.file1, g_rt.file2})
        if (file)
            ViderListe(file);
    g_rt.dans1.clear();
    g_rt.dans2.clear();
}

void RtAvantChangement(Objet arc)
{
    montrer(arc, kFeAvant);
}

void RtApresChangement(Objet arc)
{
    montrer(arc, kFeApres);
}

void Rt1Init()
{
    RtFileVide();
    for (Liste **file : {&g_rt.file1, &g_rt.file2}) {
        if (!*file)
            *file = CreerListe();
        if (!*file)
            TxPutErrorMessage("Rt1Init:CreerListe==NULL");
    }
    g_rt.attente = 0;
    SqAddBackground2(RtTache, 1, "Rout");
}

namespace {

void rt1Routage(Objet arc)
{
    if (!ObVerifie(arc, 0, "Rt1Routage") || !g_rt.file1)
        return;
    if (ObSetRout(arc))
        return;
    ArCalculRectComplet(arc);
    RtFileAjoute(g_rt.file1, arc);
}

void rt2Routage(Objet objet)
{
    if (!ObVerifie(objet, 0, "Rt2Routage") || !g_rt.file2)
        return;
    if (ObSetRout(objet))
        return;
    RtFileAjoute(g_rt.file2, objet);
}

void rtEnleveRoutage(Objet objet)
{
    if (!objet)
        return;
    bool enleve = false;
    for (Liste *file : {g_rt.file1, g_rt.file2})
        if (RtFileEnleve(file, objet))
            enleve = true;
    /* Out of the queues, the object is no longer being routed: a deletion
     * that follows must free it now, for no routing step will. */
    if (enleve && ObIsLive(objet))
        ObResetRout(objet);
}

} // namespace

void RT1Router(Objet arc)
{
    if (ObIsLive(arc))
        ObResetRout(arc);
    RtFileEnleve(g_rt.file1, arc);
    if (!ObIsArc(arc)) {
        TxPutErrorMessage("RT1Router:object is not an arc");
        if (ObIsLive(arc))
            ObTrace(arc);
        return;
    }
    if (ObASupprimer(arc)) {
        ObSupprime(arc);
        return;
    }
    for (;;) {
        RtAvantChangement(arc);
        ArRecalculBord(arc);
        ArCalculRectComplet(arc);
        RtApresChangement(arc);
        Objet pi = piInutile(arc);
        if (!pi)
            break;
        RtAvantChangement(arc);
        if (Feuille *feuille = ObGetFeuilleIn(pi))
            FePasseObjet(pi, feuille, kFeEnleve);
        ObSupprime(pi);
        ArCalculRectComplet(arc);
        RtApresChangement(arc);
    }
    rt2Routage(ArGetObjDepart(arc));
    rt2Routage(ArGetObjArrivee(arc));
}

SInt16 RtTache()
{
    Objet arc = premier(g_rt.file1);
    if (arc)
        pas1("Rt Tache");
    /* Taken only now: routing the arc may have deleted it, and with it
     * labels that were waiting here. */
    if (premier(g_rt.file2)) {
        pas2("Rt Tache");
        return 1;
    }
    return arc ? 1 : 0;
}

namespace {

void rtWaitEndRouting(Feuille *feuille)
{
    if (!feuille) {
        TxPutErrorMessage("RtWaitEndRouting:pFeuille==NULL");
        return;
    }
    const UInt8 avant = g_rt.attente;
    g_rt.attente = 1;
    FeParcoursArc(routerArc, feuille);
    /* An object that keeps coming back to the head of a queue is in a
     * loop of steps that re-queue each other: it is dropped too. */
    std::unordered_map<Objet, int> retours;
    auto tropSouvent = [&retours](Liste *file) {
        Objet objet = premier(file);
        if (objet && ++retours[objet] > kRtRetoursMax) {
            abandonner(file, objet, "RtWaitEndRouting");
            return true;
        }
        return false;
    };
    while (premier(g_rt.file1)) {
        CuWait(1);
        if (!tropSouvent(g_rt.file1))
            pas1("RtWaitEndRouting");
    }
    while (premier(g_rt.file1) || premier(g_rt.file2)) {
        CuWait(1);
        if (premier(g_rt.file1) && !tropSouvent(g_rt.file1))
            pas1("RtWaitEndRouting");
        if (premier(g_rt.file2) && !tropSouvent(g_rt.file2))
            pas2("RtWaitEndRouting");
    }
    g_rt.attente = avant;
    CuEndWait(1);
}

[[maybe_unused]] const bool gRtHooks = ModelHooksFill([](ModelHooks &h) {
    h.Rt1Routage = rt1Routage;
    h.Rt2Routage = rt2Routage;
    h.RtEnleveRoutage = rtEnleveRoutage;
    h.RtWaitEndRouting = rtWaitEndRouting;
});

} // namespace
