/* The pages' fixture on the X server: each sheet the main sheet of a new
 * document, opened by its window line as a model file opens it, shown in a
 * real graph window. */
#include "tests/model/page_test_support.h"
#include "tests/shell/graph_document.h"

#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/texttool.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/shell.h"
#include "toolbox/ui/control.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvo_test {

void start_view_modules()
{
    static const bool definitions = (lg_control_init(), true);
    (void)definitions;
    WiInit();
    DrInit();
    DiInit();
    TtInit();
}

void end_view_modules()
{
    TtEnd();
    WiTerminate();
}

void PageViewTest::start_modules()
{
    start_view_modules();
}

Feuille *PageViewTest::make_sheet(Formalism *formalism, SInt16 grid)
{
    Document d;
    const std::string steps = std::to_string(grid) + "," + std::to_string(grid);
    const std::string wi = "WI(-1,100,62,20,381,581,0,0," + steps + ")";
    open_graph_document(formalism, &d.fichier, &d.contexte, &d.vue, &d.feuille,
                        "Page" + std::to_string(documents_.size() + 1), wi);
    /* The window line comes outside a model file's reading, as the suites
     * over graph windows open their documents: the shell notes that, and
     * only that. */
    std::vector<std::string> errors = errors_of(take_messages());
    std::erase(errors, "FnCreerRacine et FlFileBeingRead()==false");
    EXPECT_EQ(errors, std::vector<std::string>{});
    if (!d.feuille)
        return nullptr;
    /* The reading over, as after a model file's last line: the document is
     * unlocked and its views follow its changes. */
    FiFinRoutage(d.fichier, d.feuille);
    documents_.push_back(d);
    return d.feuille;
}

void PageViewTest::free_sheets()
{
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it)
        close_graph_document(it->fichier);
    documents_.clear();
    end_view_modules();
}

Fenetre *PageViewTest::view_of(Feuille *sheet) const
{
    for (const Document &d : documents_)
        if (d.feuille == sheet)
            return d.vue;
    return nullptr;
}

} // namespace lorvo_test
