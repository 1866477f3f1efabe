/* A sheet of a real formalism, made current, with the object types of a
 * small hierarchical formalism: nodes, boxes opening onto a sub-page, ports
 * and their internal ports, bend points, arcs and labels. Objects are put
 * into the sheet through the one road of the model (FePasseObjet). */
#ifndef LORVO_TESTS_MODEL_PAGE_TEST_SUPPORT_H
#define LORVO_TESTS_MODEL_PAGE_TEST_SUPPORT_H

#include "tests/model/fake_objets.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/feuille.h"
#include "editor/model/objet.h"

#include <string>
#include <vector>

namespace lorvo_test {

class PageTest : public FormalismFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    /* A main sheet over a formalism of the fixture's types, made current. */
    Feuille *new_sheet(SInt16 grid = 8);
    /* A node of the type at the position, in the sheet, selected or not. */
    Objet add(TypeObjet *type, UInt32 ident, Point pos, bool selected = false, Feuille *sheet = nullptr);
    /* An arc between two objects of the sheet, unselected. */
    Objet add_arc(Objet from, Objet to, UInt32 ident, Feuille *sheet = nullptr);
    /* A label of the comment attribute on the object, in the object's sheet. */
    Objet add_label(Objet owner, Point pos);
    /* The object's centre in sheet coordinates. */
    static Point centre(Objet objet);
    static Point pos(Objet objet);
    /* The objects of a list, in order. */
    static std::vector<Objet> objects(Liste *liste);

    Formalism *formalism_ = nullptr;
    Feuille *sheet_ = nullptr;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *iport_ = nullptr, *pi_ = nullptr,
              *arc_ = nullptr, *text_ = nullptr;
    AttributT *name_ = nullptr, *comment_ = nullptr;
    std::vector<Feuille *> sheets_;

private:
    long long document_[2] = {};
};

} // namespace lorvo_test

#endif
