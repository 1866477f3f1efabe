/* The model's modules started in the order the program starts them, for
 * the suites that open, edit and save models without the program's own
 * start. */
#ifndef LORVO_TESTS_MODEL_MODEL_START_H
#define LORVO_TESTS_MODEL_MODEL_START_H

#include "editor/model/aligne.h"
#include "editor/model/arc.h"
#include "editor/model/contrainte.h"
#include "editor/model/duplique.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/geometrie.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/model/projet.h"
#include "editor/model/suppression.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"

namespace lorvo_test {

inline void start_model()
{
    ObInit();
    ArInit();
    FeInit();
    FnInit();
    FiInit();
    SuInit();
    AlInit();
    CtInit();
    DuInit();
    OpInit();
    StInit();
    PjInit();
    PrInit();
    CmInit();
    FlInit();
}

} // namespace lorvo_test

#endif
