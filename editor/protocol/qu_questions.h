/* The platform's questions: per service a tree of question records, shown
 * as a menu of the bar (hierarchical where a question groups others), the
 * requests that a choice sends, and the small window that follows a
 * question while it runs.
 *
 * A question record and a service record are relocatable blocks; the tree
 * nodes (Arbre) hold the question records as their data. The menus' and the
 * windows' reference values hold tree nodes and question records: they are
 * pointer-sized. */
#ifndef LORVO_EDITOR_PROTOCOL_QU_QUESTIONS_H
#define LORVO_EDITOR_PROTOCOL_QU_QUESTIONS_H

#include "editor/model/arbre.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/questions.h"

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Menus.h>
#include <mac/Windows.h>

struct Fenetre;

/* Question types, choice types, states. */
enum : SInt16 {
    kQuTexteTerminal = 1,
    kQuTexteVariable = 2,
    kQuTexteChoix = 3,
    kQuObjetTerminal = 4,
};
enum : SInt16 {
    kQuEtatInactif = 1,
    kQuEtatActif = 2,
    kQuEtatTermine = 3,
    kQuEtatStop = 4,
    kQuEtatBack = 5,
    kQuEtatErrone = 6,
    kQuEtatEnable = 7,
    kQuEtatDisable = 8,
    kQuEtatFin = 9,
};

struct ConfQues {
    Str255 libelle;
    Str255 domaine;             /* formalism of the result document, or empty */
    Str255 message;             /* the last TQ message */
    Arbre pere;                 /* the node of the enclosing menu level */
    SInt16 typeQuestion;
    SInt16 typeChoix;
    SInt16 toutValide;
    SInt16 modeExecution;       /* 2: the window has a Stop button */
    Fenetre *fenetreResultat;
    Liste *resultats;
    SInt16 dialogue;            /* 2: a window follows the question */
    SInt16 etat;
    SInt16 enableDisable;       /* 2: the item stays disabled */
    WindowPtr dlog;
    MenuHandle menu;
    UInt8 check;
    UInt8 enable;
    Str255 data;                /* the first text a question of type 2 sends */
    SInt32 courant;
    SInt32 fin;
};
typedef ConfQues **ConfQuesH;

struct ConfArbreQues {
    Str255 nom;
    Arbre arbre;
    UInt8 disable;
    UInt8 reset;
    ConfQuesH enCours;
};
typedef ConfArbreQues **ConfArbreQuesH;

/* ---- Records ------------------------------------------------------------ */

/* A new question record (null and "Qu FabriqueConfQues" without memory). */
ConfQuesH QuFabriqueConfQues(ConstStr255Param libelle, SInt16 type, SInt16 choix, SInt16 toutValide,
                             SInt16 dialogue, SInt16 mode, ConstStr255Param domaine, SInt16 enableDisable);
/* Frees a question record and what it owns (its window and menu are to be
 * gone already). */
void QuDisposeConfQues(ConfQuesH q);

SInt16 QuGetTypeQuestion(ConfQuesH q);
SInt16 QuGetTypeChoix(ConfQuesH q);
Boolean QuIsToutValide(ConfQuesH q);
SInt16 QuGetModeExecution(ConfQuesH q);
SInt16 QuGetDialogue(ConfQuesH q);
SInt16 QuGetEtat(ConfQuesH q);
void QuSetEtat(ConfQuesH q, SInt16 etat);
SInt16 QuGetEnableDisable(ConfQuesH q);
void QuSetEnableDisable(ConfQuesH q, SInt16 valeur);
WindowPtr QuGetDlog(ConfQuesH q);
void QuSetDlog(ConfQuesH q, WindowPtr w);
MenuHandle QuGetMenu(ConfQuesH q);
void QuSetMenu(ConfQuesH q, MenuHandle menu);
Arbre QuGetArbrePere(ConfQuesH q);
UInt8 QuGetCheck(ConfQuesH q);
void QuSetCheck(ConfQuesH q, UInt8 check);
UInt8 QuGetEnable(ConfQuesH q);
void QuSetEnable(ConfQuesH q, UInt8 enable);
void QuGetData(ConfQuesH q, StringPtr data);
void QuSetData(ConfQuesH q, ConstStr255Param data);
void QuGetLibElement(ConfQuesH q, StringPtr libelle);
void QuGetDomaineResultat(ConfQuesH q, StringPtr domaine);
void QuGetMessage(ConfQuesH q, StringPtr message);
void QuSetMessage(ConfQuesH q, ConstStr255Param message);
Liste *QuGetListeResultat(ConfQuesH q);
Fenetre *QuGetFenetreResultat(ConfQuesH q);
void QuSetFenetreResultat(ConfQuesH q, Fenetre *vue);
void QuGetPtrCourantFin(ConfQuesH q, SInt32 *courant, SInt32 *fin);
void QuSetPtrCourantFin(ConfQuesH q, SInt32 courant, SInt32 fin);

/* ---- Trees --------------------------------------------------------------- */

Arbre QuGetArbreQuestion(ConfArbreQuesH r);
/* The record of a tree in the current project's list. */
ConfArbreQuesH QuGetConfArbreQuesFromHConfArbre(Arbre arbre);
/* The tree of the service of that name in the current list, or null. */
Arbre QuChercheRacine(ConstStr255Param service);
UInt8 QuGetArbreDisable(Arbre arbre);
void QuSetArbreDisable(Arbre arbre, UInt8 disable);
ConfQuesH QuGetConfQuestEnCours(Arbre arbre);
Boolean QuTestAndReset(ConfArbreQuesH r);
void QuSetUniqueConfQuestEnCours(Arbre arbre, ConfQuesH q);
/* The node's question record. */
ConfQuesH QuDe(Arbre noeud);
/* The root of the tree that holds the node. */
Arbre QuRacineDe(Arbre noeud);
/* The question of that label in the tree, or null. */
ConfQuesH QuChercheQuestion(Arbre racine, ConstStr255Param libelle);
/* The node of that label in the tree, or null. */
Arbre QuChercheNoeud(Arbre racine, ConstStr255Param libelle);
/* Every question of the tree back to the inactive state. */
void QuResetArbre(Arbre racine);

void QuDisconnectOne(ConfArbreQuesH r);
void QuFreeOne(ConfArbreQuesH r, Liste *liste);

/* ---- Menus --------------------------------------------------------------- */

void QuAfficheUneQuestion(Arbre arbre);
MenuHandle QuFabrique(ConfQuesH q, MenuHandle parent, Arbre noeud);
void QuCalculMenu(MenuHandle menu, EventRecord *event);
void QuDoMenu(SInt16 item, EventRecord *event);
/* A menu ID that no menu of the program uses, 0 when none is left; the ID
 * of a disposed menu comes back to the pool. */
SInt16 QuPrendMenuID();
void QuRendMenuID(SInt16 id);
/* The menu of the question leaves the shell and is disposed. */
void QuJetteMenu(ConfQuesH q);

/* ---- Requests ------------------------------------------------------------ */

/* Sends the question by its type (types 1, 2 and 4; 3 is built here). */
void QuEnvoitCommande(ConstStr255Param service, ConfQuesH q, Fichier *fichier);

/* ---- Question windows ---------------------------------------------------- */

void QuSetDialog(ConfQuesH q);
/* The Stop button: state 4, TQ(...,4,), the window closes. */
void QuClose(ConfQuesH q);
/* Closes the question's window as its close procedure does. */
void QuFermeFenetre(ConfQuesH q);

/* ---- Module state ---------------------------------------------------------- */

struct QuEtatModule {
    Arbre enDeclaration;        /* set by CQ, cleared by FQ */
    UInt8 verification;
    UInt8 repetition;
    Str255 finService;          /* the last ended question */
    Str255 finQuestion;
    SInt16 finEtat;
    Str255 rqService;           /* the answer under way */
    Str255 rqQuestion;
    Arbre arbreDemande;
    ConfQuesH attendDomaine;
    SInt32 debut;
    SInt32 total;
    SInt32 unites;
    UInt8 demarre;
};
QuEtatModule &QuEtat();

/* ---- What the results protocol shares ------------------------------------ */

/* RQ names the answer under way; FR ends it (empty names). */
void QuSetReponseEnCours(const char *service, SInt32 lgService, const char *question, SInt32 lgQuestion);
/* FR told the question layer that the answer ended. */
void QuFR(MContext *contexte, SInt32 typeFR);
/* Console traces. */
void QuTraceConfQues(ConfQuesH q);
void QuTraceConfArbreQues(ConfArbreQuesH r);
void QuAfficheTypeQuestion(SInt16 type);
void QuAfficheTypeChoix(SInt16 choix);
void QuAfficheDialogue(SInt16 dialogue);
void QuAfficheModeExecution(SInt16 mode);
void QuInit();

/* Of the results protocol: the answers of the question that ended with that
 * state are closed. */
void ReTQ(MContext *contexte, ConstStr255Param service, ConstStr255Param question, SInt16 etat);

#endif
