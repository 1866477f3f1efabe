/* The neighbours of the documents, views and projects as the test tree
 * stands them in: graph windows with their own logical and real
 * rectangles, the model file behind a document, the question trees, the
 * shell's preferences and menus. Each records its call. */
#ifndef LORVO_TESTS_MODEL_FAKE_DOCUMENTS_H
#define LORVO_TESTS_MODEL_FAKE_DOCUMENTS_H

#include "editor/model/fenetre.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <memory>
#include <string>
#include <vector>

/* The model file of a document as the fakes keep it. */
struct File {
    std::string nom;
    UInt32 date = 0;
    bool nouveau = false;
    bool esthe = false;
    bool syntaxe = false;
};

namespace lorvo_test {

/* One graph window. */
struct FakeWindow {
    Fenetre *vue = nullptr;
    std::string titre;
    Rect logi = {0, 0, 0, 0};
    Rect reel = {0, 0, 0, 0};
    SInt16 echelle = 100;
    SInt16 front = 0;
    SInt16 tx = 0;
    bool ferme = false;
};

struct DocumentsFakes {
    /* Every call, in order: "WiAddWind <title> <t> <l> <b> <r> <scale>",
     * "WiShow", "WiHide", "WiClose", "WiSelectWindow", "WiChangeNom <title>",
     * "WiSetPort", "WiSetEchelle <n>", "WiMAJ <t> <l> <b> <r>",
     * "WiDrawPartOfGraph <t> <l> <b> <r>", "WiPutText <text>",
     * "FlAskClose <name>", "FlEnregistrer <name>", "FlOpenNewFormalism <name>",
     * "FlSetHistoricName <name or ->",
     * "FlLecturePage <file name or -> <page>", "FlLectureWiWi ...", "FlFree <name>", "FlModifSyntax",
     * "ReDisposeResultFromFichier <all>", "QuResetQuestions", "QuFree",
     * "QuActive", "QuDesactive", "QuDisconnect", "QuErrorQuestionEnCours",
     * "DiUrgentQuit", "SqRecalculMenu", "IfClosePage", "CsClosePage",
     * "ParamText <p0>|<p1>|<p2>|<p3>", "Alert <id>", "ObDessine <mode>". */
    std::vector<std::string> appels;
    std::vector<std::unique_ptr<FakeWindow>> fenetres;
    Rect logiDefaut = {0, 0, 400, 600};
    Rect reelDefaut = {0, 0, 200, 300};
    Rect grow = {40, 0, 296, 500};
    SInt16 framework = 1;
    bool lecture = false;          /* FlFileBeingRead */
    OSErr ouvertureFormalism = 0;  /* FlOpenNewFormalism's answer */
    SInt16 reponseFermeture = 3;   /* FlAskClose's answer */
    SInt16 reponseEnregistrer = 1; /* FlEnregistrer's and FlEnregistrerSous's */
    Handle questionEnCours = nullptr;
    Boolean poursuite = false;     /* MuDemandePoursuite */
    SInt16 appartient = 1;         /* WiAppartient */
    std::vector<std::string> lignesPage; /* the lines of every stored page */
};
extern DocumentsFakes g_docs;

FakeWindow *fake_window(Fenetre *vue);
std::string rect_text(const Rect &r);
/* Recorded calls that start with the prefix. */
std::vector<std::string> calls_starting(const std::string &prefix);

} // namespace lorvo_test

#endif
