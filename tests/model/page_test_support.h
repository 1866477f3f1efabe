/* A sheet of a real formalism, made current, with the object types of a
 * small hierarchical formalism: nodes, boxes opening onto a sub-page, ports
 * and their internal ports, bend points, arcs and labels. Objects are put
 * into the sheet through the one road of the model (FePasseObjet).
 *
 * The fixture is written over its base: the formalism suites' fixture with
 * the stand-ins of this folder (PageTest), or the shell's on the X server,
 * where each sheet is the main sheet of a real document shown in a real
 * graph window (PageViewTest). */
#ifndef LORVO_TESTS_MODEL_PAGE_TEST_SUPPORT_H
#define LORVO_TESTS_MODEL_PAGE_TEST_SUPPORT_H

#include "tests/model/formalism_test_support.h"
#include "tests/shell/shell_test_support.h"

#include "editor/model/feuille.h"
#include "editor/model/objet.h"

#include <string>
#include <vector>

struct Fichier;

namespace lorvo_test {

/* The object types of the pages' formalism, attached to a new formalism. */
struct PageTypes {
    Formalism *formalism = nullptr;
    TypeObjet *node = nullptr, *box = nullptr, *port = nullptr, *iport = nullptr, *pi = nullptr, *arc = nullptr,
              *text = nullptr;
    AttributT *name = nullptr, *comment = nullptr;
};
PageTypes make_page_types();

/* A node of the type at the position, put into the sheet, selected or not. */
Objet page_add(TypeObjet *type, UInt32 ident, Point pos, bool selected, Feuille *sheet);
/* An arc of the type between two objects of the sheet, unselected. */
Objet page_add_arc(TypeObjet *type, Objet from, Objet to, UInt32 ident, Feuille *sheet);
/* A label of the type and attribute on the object, in the object's sheet. */
Objet page_add_label(TypeObjet *type, AttributT *attribute, Objet owner, Point pos);
/* The object's centre in sheet coordinates; its position. */
Point page_centre(Objet objet);
Point page_pos(Objet objet);
/* The objects of a list, in order. */
std::vector<Objet> page_objects(Liste *liste);

template <typename Base>
class PageFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        start_modules();
        ObInit();
        FeInit();
        sheet_ = new_sheet();
        EXPECT_EQ(take_errors(), std::vector<std::string>{});
    }
    void TearDown() override
    {
        free_sheets();
        FeSetFeuilleCourante(nullptr);
        Base::TearDown();
    }

    /* A main sheet over a formalism of the fixture's types, made current. */
    Feuille *new_sheet(SInt16 grid = 8)
    {
        PageTypes t = make_page_types();
        formalism_ = t.formalism;
        node_ = t.node;
        box_ = t.box;
        port_ = t.port;
        iport_ = t.iport;
        pi_ = t.pi;
        arc_ = t.arc;
        text_ = t.text;
        name_ = t.name;
        comment_ = t.comment;
        Feuille *s = make_sheet(formalism_, grid);
        EXPECT_NE(s, nullptr);
        if (s)
            FeSetFeuilleCourante(s);
        return s;
    }
    /* What the sheets need started, after the base's start. */
    virtual void start_modules() {}
    virtual Feuille *make_sheet(Formalism *formalism, SInt16 grid) = 0;
    virtual void free_sheets() = 0;
    virtual std::vector<std::string> take_errors() = 0;

    Objet add(TypeObjet *type, UInt32 ident, Point pos, bool selected = false, Feuille *sheet = nullptr)
    {
        return page_add(type, ident, pos, selected, sheet ? sheet : sheet_);
    }
    Objet add_arc(Objet from, Objet to, UInt32 ident, Feuille *sheet = nullptr)
    {
        return page_add_arc(arc_, from, to, ident, sheet ? sheet : sheet_);
    }
    Objet add_label(Objet owner, Point pos) { return page_add_label(text_, comment_, owner, pos); }
    static Point centre(Objet objet) { return page_centre(objet); }
    static Point pos(Objet objet) { return page_pos(objet); }
    static std::vector<Objet> objects(Liste *liste) { return page_objects(liste); }

    Formalism *formalism_ = nullptr;
    Feuille *sheet_ = nullptr;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *iport_ = nullptr, *pi_ = nullptr,
              *arc_ = nullptr, *text_ = nullptr;
    AttributT *name_ = nullptr, *comment_ = nullptr;
};

/* Over the stand-ins: the sheets of a pretended document, freed here. */
class PageTest : public PageFixture<FormalismFixture> {
protected:
    void SetUp() override;
    Feuille *make_sheet(Formalism *formalism, SInt16 grid) override;
    void free_sheets() override;
    std::vector<std::string> take_errors() override { return FormalismFixture::take_errors(); }
    std::vector<Feuille *> sheets_;

private:
    long long document_[2] = {};
};

/* The editor's modules that graph windows and their drawing need, as
 * start-up starts them (the control definitions, the windows, drawing,
 * dialogs' fonts and the text tool), and their end. */
void start_view_modules();
void end_view_modules();

/* On the X server: each sheet the main sheet of a new document in a real
 * graph window, closed with its document. */
class PageViewTest : public PageFixture<ShellTest> {
protected:
    void start_modules() override;
    Feuille *make_sheet(Formalism *formalism, SInt16 grid) override;
    void free_sheets() override;
    std::vector<std::string> take_errors() override { return errors_of(take_messages()); }
    /* The view of a sheet this fixture made. */
    Fenetre *view_of(Feuille *sheet) const;

    struct Document {
        Fichier *fichier = nullptr;
        MContext contexte{};
        Fenetre *vue = nullptr;
        Feuille *feuille = nullptr;
    };
    std::vector<Document> documents_;
};

} // namespace lorvo_test

#endif
