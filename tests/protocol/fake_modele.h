/* The neighbours of the model as command lines, as the test tree stands
 * them in: the views pass objects into the one sheet of the fakes, the
 * text tool makes real labels, the page hierarchy makes real boxes with
 * real sub-sheets, and the paste, the results protocol and the model file
 * are recorded. */
#ifndef LORVO_TESTS_PROTOCOL_FAKE_MODELE_H
#define LORVO_TESTS_PROTOCOL_FAKE_MODELE_H

#include "editor/model/feuille.h"
#include "editor/model/objet.h"

#include <mac/MacTypes.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lorvo_test {

struct ModeleFakes {
    /* "DiPasse <ident> <op>", "FnPasseObjet <ident> <mode>",
     * "FnInverseSelection <ident>", "TtChangerText <ident>",
     * "TtCalculAndSetTailleText", "CcSI a b c d", "CcRC a b c d",
     * "FiResetModifSyntax", "Fl<kind> <page> <size>", "DrGetNewPos". */
    std::vector<std::string> appels;
    bool enregistrer = false;           /* ReSaveVEKO takes the lines */
    std::vector<std::string> enregistrees;
    Point decalagePaste = {0, 0};       /* DrGetNewPos adds it */
    std::map<UInt32, UInt32> identites; /* DrGetIdent maps these; others pass */
    bool manqueMemoire = false;         /* DrMallocTranscodeText fails */
    Feuille *principale = nullptr;      /* FiGetMainPage */
    /* The page texts stored into the model file, by page: window,
     * interface, contents. Their handles are the fake file's to free. */
    std::map<SInt16, std::string> fenetres, interfaces, contenus;
    std::vector<Handle> stockes;
    /* FiLecturePage reads the lines of these pages. */
    std::map<SInt16, std::vector<std::string>> pages;
    /* The sheets made by CB, freed by the fixture; the CD stack. */
    std::vector<Feuille *> sousPages;
    std::vector<Feuille *> pile;
    TypeObjet *typeTexte = nullptr;     /* labels made by TtCreerText */
};
extern ModeleFakes g_modele;

/* Frees the handles stored into the fake file and the sub-sheets made. */
void liberer_modele();

} // namespace lorvo_test

#endif
