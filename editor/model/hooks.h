/* What the model and the command language ask of the modules above them:
 * the shell's wait cursor, routing of arcs, named views, information
 * windows and text tool, and the protocol's results and interactive
 * session, its questions and dialogs, and the documents' views and windows (the declarations of
 * those the model defines or declares itself are in voisins.h, objetpi.h,
 * texttool.h, fenetre.h, fichier.h and duplique.h). The procedures
 * keep their
 * names and are called as ever; each passes the call on through a slot of
 * gModelHooks, which the module that does the work fills when its object
 * is part of the program (see ModelHooksFill). A program without that
 * module finds the slot empty, and the call does what an editor without it
 * would: nothing, or 0.
 *
 * A test watches a call by putting its spy in the slot and passing each
 * call on to what the slot held. */
#ifndef LORVO_EDITOR_MODEL_HOOKS_H
#define LORVO_EDITOR_MODEL_HOOKS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

typedef Handle Objet;
struct AttributT;
struct Fenetre;
struct Feuille;
struct Fichier;
struct File;
struct Formalism;
struct Liste;
struct MContext;
struct TypeObjet;
struct Palette;
struct EventRecord;
/* A background task run on every pass of the main loop: 1 when it did
 * work, 0 when idle (only the low byte counts). */
typedef SInt16 (*SqTacheProc)();
typedef void (*McWriterProc)(MContext *contexte, const char *texte, SInt32 longueur);
typedef OSErr (*FlLigneProc)(MContext *contexte, const char *texte, SInt32 longueur);

struct ModelHooks {
    /* The shell's cursor. */
    void (*CuWait)(SInt16 raison);
    void (*CuEndWait)(SInt16 raison);
    void (*CuSetCurseurRapide)(SInt16 n);
    /* The shell's routing of arcs. */
    void (*Rt1Routage)(Objet arc);
    void (*Rt2Routage)(Objet objet);
    void (*RtEnleveRoutage)(Objet objet);
    void (*RtWaitEndRouting)(Feuille *feuille);
    /* The named views of a sheet (the shell's views). */
    void (*VuEnleveVue)(Liste *vues, Objet objet);
    void (*VuActive)(Liste *vues);
    void (*VuDesactive)(Liste *vues);
    void (*VuCreate)(Liste *vues);
    void (*VuItem)(Liste *vues, ConstStr255Param nom);
    SInt16 (*VuIsEnable)(Liste *vues, ConstStr255Param nom);
    SInt16 (*VuIsModified)(Liste *vues, ConstStr255Param nom);
    void (*VuDisposeVues)(Liste *vues);
    /* The platform's results, balancing and interactive session. */
    void (*DiEnleveEquilibre)(Objet objet);
    void (*ReEnleveResultat)(Fichier *fichier, Objet objet);
    void (*DiPasse)(MContext *contexte, Objet objet, SInt16 mode);
    SInt16 (*ReSessionInteractive)();
    void (*ItDelete)(Objet objet);
    /* The shell's information windows, dialogs, text tool and environment. */
    void (*IfDeleteObject)(Objet objet);
    void (*CsDeleteObject)(Objet objet);
    SInt16 (*SqEnvAppearanceVersion)();
    SInt16 (*PIDialogueArrondi)(SInt16 valeur);
    Handle (*TtCreateText)(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                           const char *texte);
    /* The views of the documents, and the documents' windows and pages. */
    void (*FnMAJ)(Fenetre *vue, Objet objet, SInt16 mode);
    void (*FnObInverseSel)(Fenetre *vue, Objet objet);
    void (*FnViderSelection)(Fenetre *vue);
    void (*FnModifEsthe)(Fenetre *vue);
    void (*FnModifSyntax)(Fenetre *vue);
    void (*FnPutMessage)(Fenetre *vue, ConstStr255Param texte);
    void (*FnDrawObjectsInLogicalRect)(Fenetre *vue, const Rect *rect);
    void (*FnDrawVisibleObjects)(Fenetre *vue);
    void (*FnClose)(Fenetre *vue);
    SInt16 (*FnGetRealNumberOfPages)(Fenetre *vue, const Rect *rect);
    void (*FnDrawIcons)(Fenetre *vue);
    void (*FnRedessineTout)(Fenetre *vue);
    void (*FnTransFenetre)(MContext *contexte, McWriterProc ecrivain, Fenetre *vue);
    Fenetre * (*FnCreerFenetre)(Feuille *feuille, StringPtr titre, SInt16 numero, UInt8 drapeau, SInt16 echelle,
                                const Rect *rect, Point *position, const Rect *rectZoom);
    void (*FnSetDestination)(Fenetre *vue);
    void (*FiActive)(Fichier *fichier);
    void (*FiInit)();
    SInt16 (*FiGetTaillePapier)(Point *taille, Fichier *fichier);
    void (*FiGetTailleFeuille)(Point *taille, Fichier *fichier);
    Feuille * (*FiCreerRacine)(MContext *contexte, Handle pere, UInt16 echelle, const Rect *interface,
                               Point *position, SInt16 *pas1, SInt16 *pas2, Formalism *formalism);
    void (*FiAddHierachicalPage)(Fichier *fichier, Feuille *feuille);
    SInt16 (*FiOpenNewFormalism)(MContext *contexte, Handle pere, ConstStr255Param nom);
    Boolean (*FiLectureWiWi)(MContext *contexte, FlLigneProc ligne, SInt16 page);
    void (*WiSetNextWI)(SInt16 echelle, const Rect *rect, Point *position, Point *pas);
    void (*WiResetNextWI)();
    void (*DuDupliqueObjet)(Objet objet, MContext *contexte, Fenetre *vue, Feuille *feuille, Point *decalage,
                            Point *tolerances);
    /* The documents' neighbours: icons, window lines, menus, questions, results and the model file. */
    void (*WiDrawIcons)(WindowPtr fenetre);
    void (*WiTransFenetre)(MContext *contexte, McWriterProc ecrivain, WindowPtr fenetre);
    OSErr (*WiReceptionMessage)(MContext *contexte, const char *texte, SInt32 longueur);
    void (*SqRecalculMenu)();
    void (*QuFree)(Liste *questions);
    void (*QuResetQuestions)(Liste *questions);
    void (*ReDisposeResultFromFichier)(MContext *contexte, Fichier *fichier, SInt16 tous);
    void (*DiUrgentQuit)();
    void (*FlFree)(File **file);
    /* The shell's background tasks, event polls, palettes and pasted texts. */
    void (*SqAddBackground2)(SqTacheProc tache, SInt16 priorite, const char *nom);
    Boolean (*SqMiniLoop)();
    Boolean (*WNE)(SInt16 masque, EventRecord *evenement, UInt32 sommeil);
    void (*MPAttachToGroup)(Palette *palette, TypeObjet *type, UInt16 groupe);
    char * (*DrMallocTranscodeText)(AttributT *attribut, const char *texte, SInt32 longueur);
    /* The protocol's output queue, its link to the platform and its dialogs' Edit menu. */
    Boolean (*CaEmettre)(MContext *contexte, const char *texte, SInt32 longueur);
    Boolean (*CaEmettreBufferP)();
    Boolean (*RmPlein)();
    void (*RmClose)();
    Boolean (*DiDoMenuEdit)(SInt16 item);
    /* The documents' stored pages. */
    Boolean (*FiLecturePage)(MContext *contexte, FlLigneProc ligne, SInt16 page);
};

/* Zero until the modules fill it, before main runs. */
extern constinit ModelHooks gModelHooks;

/* A module's slots, filled as its object is loaded: a constant that the
 * module's object defines as
 *     const bool gRtHooks = ModelHooksFill([](ModelHooks &h) { ... });
 * runs the filling before main. */
template <typename Fill>
bool ModelHooksFill(Fill fill)
{
    fill(gModelHooks);
    return true;
}

/* Selects temporary cursor n (0 cancels it). */
void CuSetCurseurRapide(SInt16 n);
/* Raises or clears a wait reason; the wait cursor shows while any is raised. */
void CuWait(SInt16 raison);
void CuEndWait(SInt16 raison);

/* Queues an arc for routing, once. */
void Rt1Routage(Objet arc);
/* Queues a node for re-organisation, once. */
void Rt2Routage(Objet objet);
/* Withdraws an object from routing. */
void RtEnleveRoutage(Objet objet);
/* Waits until the routing of the sheet has finished. */
void RtWaitEndRouting(Feuille *feuille);

/* The object leaves the information and size windows. */
void IfDeleteObject(Objet objet);
void CsDeleteObject(Objet objet);
/* The Appearance Manager's version (0x0100 is 1.0). */
SInt16 SqEnvAppearanceVersion();

/* Announces the geometry of the next window a formalism file creates (a
 * box's sub-page opened in a formalism of its own); reset after it. */
void WiSetNextWI(SInt16 echelle, const Rect *rect, Point *position, Point *pas);
void WiResetNextWI();
/* Redraws the window's icons (the write-disable mark among them). */
void WiDrawIcons(WindowPtr fenetre);
/* Writes the window's geometry line. */
void WiTransFenetre(MContext *contexte, McWriterProc ecrivain, WindowPtr fenetre);
/* The graph windows' reception of a window line. */
OSErr WiReceptionMessage(MContext *contexte, const char *texte, SInt32 longueur);
/* Recomputes the enabling of the menus. */
void SqRecalculMenu();

/* Frees every question tree of the list. */
void QuFree(Liste *questions);
/* The model's syntax changed: every question is to be asked again. */
void QuResetQuestions(Liste *questions);
/* Discards the document's results (all of them when tous is 0, else those
 * that the syntax change made stale). */
void ReDisposeResultFromFichier(MContext *contexte, Fichier *fichier, SInt16 tous);
/* The platform dialogs in progress end at once (the program quits). */
void DiUrgentQuit();

/* Registers a background task with its start priority and its name. */
void SqAddBackground2(SqTacheProc tache, SInt16 priorite, const char *nom);
/* One non-blocking event poll for long waits; true when the user asked to
 * abort (command-period). */
Boolean SqMiniLoop();
/* One WaitNextEvent pass; the event is copied to evenement when given; true
 * when it is not a null event. */
Boolean WNE(SInt16 masque, EventRecord *evenement, UInt32 sommeil);
/* Adds a tool for the type in a group; a selector type becomes the current
 * tool. */
void MPAttachToGroup(Palette *palette, TypeObjet *type, UInt16 groupe);
/* A terminated copy of the text (malloc), its style references renumbered
 * while pasting; null when memory ran out. */
char *DrMallocTranscodeText(AttributT *attribut, const char *texte, SInt32 longueur);

/* Queues the line in bufferP; true when queued. A line marked too long, or
 * one that does not end with ")", is reported and refused. Either way the
 * mark is cleared for the next line. */
Boolean CaEmettreBufferP();
/* Queues a line given as text and length (1 to 255); true when queued. The
 * context is not read. */
Boolean CaEmettre(MContext *contexte, const char *texte, SInt32 longueur);
/* True while a send is in progress on the link. */
Boolean RmPlein();
/* Ends an open connection: orderly close and release of a TCP stream, then
 * the connection is marked terminated, of no kind and not open. */
void RmClose();
/* Offers an Edit-menu item to the text field of a platform dialog; true
 * when it took it. */
Boolean DiDoMenuEdit(SInt16 item);

#endif
