/* The neighbours of the graph objects, arcs and sheets as the test tree
 * stands them in: the text tool's measure and drawing, the views, the
 * document's lock, routing, the shell's drawing and the modules that take
 * an object out of their records when it leaves its sheet. Each records
 * its call. */
#ifndef LORVO_TESTS_MODEL_FAKE_OBJETS_H
#define LORVO_TESTS_MODEL_FAKE_OBJETS_H

#include "editor/model/fenetre.h"
#include "editor/model/objet.h"

#include <mac/MacTypes.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Fenetre;

namespace lorvo_test {

struct ObjetsFakes {
    SInt16 urgence = 1;         /* SqIsEmergencyMemory's answer */
    Point tailleTexte = {14, 40}; /* what TtCalculAndSetTailleText stores */
    int mesures = 0;
    /* The neighbours' calls, in order, each as its name and then its
     * arguments: "DrDessineSegments <mode>", "TtDessine <selection>
     * <action>", "FnSetPort", "FnCreerFenetre <number> <flag> <scale>",
     * "FnClose", "FnMAJ <object> <mode>", "FnObInverseSel <object>",
     * "FnPutMessage <text>", "FnGetEchelle", "FnDrawObjectsInLogicalRect",
     * "Rt1Routage <object>", "Rt2Routage <object>", "RtEnleveRoutage
     * <object>", "DiEnleveEquilibre <object>", "VuEnleveVue <object>", "ReEnleveResultat <object>",
     * "ItDelete <object>", "IfDeleteObject <object>", "CsDeleteObject
     * <object>", "FnModifEsthe", "FnModifSyntax", "TtPositionneTextInside
     * <object>", and "Bout1 <flag> <size 1> <size 2> <size 3>" / "Bout2 ..."
     * from the end procedures of arc types. An object is named by
     * noms, else by its identifier. */
    std::vector<std::string> appels;
    std::map<Objet, std::string> noms;
    SInt16 profondeur = 8;      /* FnGetPixelSize's answer */
    SInt16 impression = 0;      /* WiInPrinting's answer */
    MiseValeur *miseVue = nullptr;  /* FnGetMiseValeur's answer */
    MiseValeur *miseDrag = nullptr; /* DrGetMiseEnValeur's answer */
    SInt16 echelle = 100;       /* FnGetEchelle's answer */
    Point decalageVue = {0, 0}; /* FnMapPointReel adds it */
    SInt16 verrou = 0;          /* FiGetLock's answer */
    bool creerVue = true;       /* FnCreerFenetre makes a view */
    /* The benchmarks measure the model, not these records: the views'
     * FnMAJ and FnPasseObjet, and DiPasse, then record nothing. */
    bool muet = false;
    Feuille *feuilleVue = nullptr;  /* FnGetFeuille's answer */
    FiWriteDisableProc refus = nullptr; /* FnGetWriteDisable's answer */
    SInt16 interactif = 0;      /* ReSessionInteractive's answer */
    SInt16 enCreation = 0;      /* FiEnCreation's answer */
    Rect rectLogi = {0, 0, 100, 100};   /* FnGetRectLogi's answer */
    Rect rectReel = {0, 0, 100, 100};   /* FnGetRectReel's answer */
    SInt16 arrondiDialogue = -1;        /* what the rounding dialog answers */
    std::map<Fenetre *, SInt16> numeros; /* FnGetNoFenetre's answers; 1 otherwise */
    int vuesCreees = 0;
    /* The document's neighbours: what FiGetTaillePapier and FiGetTailleFeuille
     * answer, its write-disable procedure, and the last document asked. */
    Point papier = {0, 0};
    Point tailleFeuille = {8000, 6000};
    std::uintptr_t refusFichier = 0;
    Fichier *fichierDemande = nullptr;
    /* The named views' answers, and the last list they were given. */
    SInt16 vueMontree = 0;
    SInt16 vueModifiee = 0;
    Liste *vuesDemandees = nullptr;
    /* FnTransFenetre: the view it was given, and the context as it stood. */
    Fenetre *vueTransmise = nullptr;
    MContext contexteTransmis = {};
    /* "CuWait <reason>", "CuEndWait <reason>", "FiInit", "VuCreate",
     * "VuItem <name>", "VuIsEnable <name>", "VuIsModified <name>",
     * "FiSetWriteDisable" and "FnTransFenetre" go to appels too. */
    /* Called with every call recorded for an object, and with the cursor's
     * calls, after it is recorded. */
    std::function<void(const std::string &)> crochet;
};
extern ObjetsFakes g_objets;

/* The name of an object in the recorded calls. */
std::string nom_de(Objet objet);

/* End procedures of arc types that record their calls. */
void bout1(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
           SInt16 retrait);
void bout2(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur, SInt16 largeur,
           SInt16 retrait);
/* The segments the end procedures were given, in order. */
extern std::vector<std::pair<Point, Point>> g_bouts;

} // namespace lorvo_test

#endif
