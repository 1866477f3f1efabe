/* A newcomer's first model, with nothing made by hand: the program started
 * as the README starts it (scripts/run), a new model of an example
 * formalism made with File > New, a node or two and an arc drawn with the
 * palette's tools, saved, the program quit, and the model opened again in
 * a new program named alone on its command line. Beside it: the command
 * line as a user types it (a path alone opens, an argument the program
 * does not understand is named), and the shipped examples as the program
 * reads them. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

const std::string kExamples = std::string(LORVO_SOURCE_DIR) + "/examples";

/* The objects of a model's description of a class ("#6 class 1 ..."). */
int objects_of_class(const std::vector<std::string> &model, int classe)
{
    const std::string tag = " class " + std::to_string(classe) + " ";
    return static_cast<int>(std::count_if(model.begin(), model.end(), [&](const std::string &l) {
        return l.rfind("#", 0) == 0 && l.find(tag) != std::string::npos;
    }));
}

/* Some ink (a pixel not white) in a rectangle of the screen, within the
 * wait of until(). */
bool ink(E2eSession &s, int x, int y, int w, int h)
{
    return until([&] {
        const std::vector<std::uint32_t> p = s.pixels(x, y, w, h);
        return !p.empty() && std::any_of(p.begin(), p.end(), [](std::uint32_t c) { return c != 0xFFFFFFu; });
    });
}

/* ---- The shipped examples, as the program reads them ------------------- */

struct Example {
    const char *formalism;
    const char *palette;
    const char *model;
    /* Lines a user's tools send: two nodes of the formalism and an arc the
     * formalism allows between them. */
    std::vector<std::string> drawn;
    int drawn_nodes;
    /* What the shipped model holds. */
    int nodes, arcs;
    /* Arcs the arc tool is asked for: the arc type, the types at its
     * ends, and whether the formalism lets it be drawn so. */
    struct Rule {
        const char *arc, *from, *to;
        bool allowed;
    };
    std::vector<Rule> rules;
};

const std::vector<Example> &examples()
{
    static const std::vector<Example> all = {
        {"petri-net", "Petri net", "producer-consumer",
         {"CN(5:Place,1)", "PO(1,60,60)", "CN(10:Transition,2)", "PO(2,200,60)", "CA(3:Arc,3,1,2)",
          "CA(3:Arc,4,2,1)"},
         2, 4, 3,
         {{"Arc", "Place", "Transition", true},
          {"Arc", "Transition", "Place", true},
          {"Arc", "Place", "Place", false},
          {"Arc", "Transition", "Transition", false}}},
        {"state-diagram", "State diagram", "traffic-light",
         {"CN(5:State,1)", "PO(1,60,60)", "CN(5:State,2)", "PO(2,200,60)", "CN(7:Initial,3)", "PO(3,20,20)",
          "CA(10:Transition,4,1,2)", "CA(10:Transition,5,3,1)"},
         3, 4, 4,
         {{"Transition", "State", "State", true},
          {"Transition", "Initial", "State", true},
          {"Transition", "State", "Initial", false},
          {"Transition", "Initial", "Initial", false}}},
    };
    return all;
}

class ExampleFiles : public ModelFiles {
protected:
    /* The example's two files carried onto the test's volume under their
     * own name (the volume mounted again as a new run finds it), its type
     * as the dialogs read it checked, and the file opened as File > New or
     * File > Open opens it; null, with a failure, when a step failed. */
    Fichier *open_example(MContext *c, const std::string &name, OSType type, const char *listed)
    {
        if (!copy_model_file(kExamples + "/" + name, volume_.path(name))) {
            ADD_FAILURE() << name;
            return nullptr;
        }
        volume_.unmount();
        if (!volume_.mount())
            return nullptr;
        take_console();
        FSSpec spec = volume_.spec(name);
        FInfo info{};
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, type) << listed;
        EXPECT_EQ(info.fdCreator, 0x575A4B4Du) << "the editor's creator 'WZKM'";
        Fichier *m = volume_.open_model(c, name);
        EXPECT_NE(m, nullptr) << take_console();
        return m;
    }
};

TEST_F(ExampleFiles, EachFormalismMakesAModelWhoseNodesAndArcsItsToolsDraw)
{
    for (const Example &e : examples()) {
        SCOPED_TRACE(e.formalism);
        MContext c;
        Fichier *m = open_example(&c, e.formalism, 0x6C766632u, "typed 'lvf2', as File > New lists it");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(take_console(), "") << "the formalism read without a word";
        /* What the arc tool asks of the formalism, at an arc's start and
         * at its end. */
        Formalism *f = McGetFormalism(&c);
        ASSERT_NE(f, nullptr);
        const auto type = [&](const char *name) {
            Str255 p;
            p[0] = static_cast<UInt8>(std::strlen(name));
            std::memcpy(p + 1, name, p[0]);
            TypeObjet *t = CfGetNamedTypeObjet(p, f->typesObjet);
            EXPECT_NE(t, nullptr) << name;
            return t;
        };
        for (const Example::Rule &r : e.rules) {
            TypeObjet *arc = type(r.arc), *from = type(r.from), *to = type(r.to);
            if (!arc || !from || !to)
                continue;
            const bool starts = MFDepartOk(f, arc, from, nullptr) != nullptr;
            const bool allowed = starts && MFArriveeOk(f, arc, from, nullptr, to, nullptr) != 0;
            EXPECT_EQ(allowed, r.allowed) << r.arc << " from " << r.from << " to " << r.to;
        }
        const std::vector<OSErr> results = send_lines(&c, e.drawn);
        EXPECT_EQ(results, std::vector<OSErr>(e.drawn.size(), noErr)) << take_console();
        const std::vector<std::string> made = describe(FiGetMainPage(m));
        EXPECT_EQ(objects_of_class(made, 1), e.drawn_nodes) << joined_lines(made);
        EXPECT_EQ(objects_of_class(made, 2), 2) << joined_lines(made);
        EXPECT_EQ(take_console(), "");
        close_all_documents();
        take_console();
    }
}

TEST_F(ExampleFiles, EachModelOpensWithItsNodesAndArcsAndNoMessage)
{
    for (const Example &e : examples()) {
        SCOPED_TRACE(e.model);
        MContext c;
        Fichier *m = open_example(&c, e.model, 0x6C766631u, "typed 'lvf1', as File > Open lists it");
        ASSERT_NE(m, nullptr);
        const std::vector<std::string> model = describe(FiGetMainPage(m));
        EXPECT_EQ(take_console(), "") << "the model read without a word";
        EXPECT_EQ(objects_of_class(model, 1), e.nodes) << joined_lines(model);
        EXPECT_EQ(objects_of_class(model, 2), e.arcs) << joined_lines(model);
        close_all_documents();
        take_console();
    }
}

/* ---- The command line ---------------------------------------------------- */

class CommandLineJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!s_.up())
            LORVO_SKIP_OR_FAIL(s_.why());
    }
    E2eSession s_;
};

/* The same file named from the folder the program starts in, as "../"
 * up to the root and the path from there. */
std::string relative_from_here(const std::string &absolute)
{
    char here[4096];
    if (!::getcwd(here, sizeof here))
        return absolute;
    std::string up;
    for (const char *p = here; *p; ++p)
        if (*p == '/' && p[1])
            up += "../";
    return (up.empty() ? "./" : up) + absolute.substr(1);
}

TEST_F(CommandLineJourney, APathAloneOpensTheModel)
{
    const std::string model = s_.home() + "/traffic-light", other = s_.home() + "/producer-consumer";
    ASSERT_TRUE(copy_model_file(kExamples + "/traffic-light", model));
    ASSERT_TRUE(copy_model_file(kExamples + "/producer-consumer", other));
    ASSERT_TRUE(s_.start({model, relative_from_here(other)}));
    TopWindow console, w;
    ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
    EXPECT_TRUE(s_.wait_window("traffic-light.root.1", &w)) << "the model named alone; windows " << s_.names();
    EXPECT_TRUE(s_.wait_window("producer-consumer.root.1"))
        << "the model named by a relative path; windows " << s_.names();
    e2e_shot(s_, "command-line-path-alone");
    s_.key(console, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.err(), "");
}

TEST_F(CommandLineJourney, AnArgumentNotUnderstoodIsNamedWithTheUsageOnOneLine)
{
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    const std::vector<Case> cases = {
        {{"-bogus"}, "\"-bogus\""},
        {{"--help"}, "\"--help\""},
        /* After a setting's option and its value, and an option of the X
         * toolkit, which are understood. */
        {{"-depth", "24", "-xrm", "*foo: bar", "-Z"}, "\"-Z\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        /* The one line the journey expects on the standard error. */
        s_.allow_stderr_line("lorvo: unknown argument " + c.named +
                             "; usage: lorvo [-display name] [-geometry spec] [-setting value]... "
                             "[-open file,...] [-print file,...] [file]...");
        const std::size_t before = s_.err().size();
        ASSERT_TRUE(s_.start(c.args));
        EXPECT_EQ(s_.wait_exit(), 2) << "the program ends, and says why";
        const std::string err = s_.err().substr(before);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("lorvo: unknown argument " + c.named + "; usage: lorvo ", 0), 0u) << err;
        EXPECT_NE(err.find("[file]..."), std::string::npos) << err;
        EXPECT_TRUE(s_.windows().empty() || !s_.find("historic")) << "no console: " << s_.names();
    }
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

/* ---- The newcomer's journey ---------------------------------------------- */

/* The Petri net example's palette: the selector and the text tool, the
 * place and the transition, the arc; icons 22 pixels apart from 5 in, 10
 * more at the start of each group. */
int petri_tool_h(int tool)
{
    return 5 + 22 * tool + (tool >= 2 ? 10 : 0) + (tool >= 4 ? 10 : 0) + 11;
}
constexpr int kPlaceTool = 2, kTransitionTool = 3, kArcTool = 4;

class NewcomerJourney : public ProgramJourney {
protected:
    void SetUp() override
    {
        ProgramJourney::SetUp();
        examples_ = s_.home() + "/.lorvo/Examples";
    }

    /* The README's command, with the arguments given: it builds in the
     * test build's tree, which holds the program already. */
    void run_script(const std::vector<std::string> &args = {})
    {
        s_.use_program(std::string(LORVO_SOURCE_DIR) + "/scripts/run");
        ASSERT_TRUE(s_.start(args, {{"LORVO_BUILD_DIR", LORVO_BINARY_DIR}, {"CMAKE_BUILD_PARALLEL_LEVEL", "3"}}));
        ASSERT_TRUE(s_.wait_widget("historic", &console_, 120000)) << s_.why() << "\n" << s_.out();
    }

    /* Command-Q: the program ends with status 0, nothing on its standard
     * error (the script's build says what it did on the standard output). */
    void quit_script()
    {
        s_.key(console_, "super+q");
        EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
        EXPECT_EQ(s_.err(), "");
    }

    /* The rows of an open dialog's file list from its window's top left:
     * the left of the names and the top of the first row, rows 16 apart. */
    static constexpr int kListH = 30, kFirstRowV = 43, kRowHeight = 16;
    /* The row of the list (0 the first) holds no text. */
    bool row_blank(const TopWindow &dialog, int row)
    {
        const std::vector<std::uint32_t> p =
            s_.pixels(dialog.x + kListH, dialog.y + kFirstRowV + kRowHeight * row, 120, 12);
        return !p.empty() && std::none_of(p.begin(), p.end(), [](std::uint32_t c) { return (c & 0xC0C0C0u) == 0; });
    }

    std::string examples_;
};

TEST_F(NewcomerJourney, FromTheRunScriptToASavedModelOfAnExampleThatReopensTheSame)
{
    ASSERT_NO_FATAL_FAILURE(run_script());
    for (const char *name : {"petri-net", "%petri-net", "state-diagram", "%state-diagram", "producer-consumer",
                             "%producer-consumer", "traffic-light", "%traffic-light"})
        EXPECT_TRUE(read_file(examples_ + "/" + name) == read_file(kExamples + "/" + name))
            << name << ": the script put the examples where the dialogs start";

    /* File > New: the dialog starts in the program's folder, whose
     * Examples folder is opened by typing its name and Return. */
    TopWindow dialog;
    s_.key(console_, "super+n");
    ASSERT_TRUE(s_.wait_window("Select one formalism", &dialog)) << s_.why() << "; windows " << s_.names();
    /* ".", "..", "Examples", "Fonts", "Preferences". */
    ASSERT_TRUE(until([&] { return !row_blank(dialog, 4); })) << "the program's folder listed";
    e2e_shot(s_, "newcomer-new");
    s_.focus(dialog);
    s_.type("Examples");
    s_.press("Return");
    /* ".", "..", "petri-net", "state-diagram": no fifth row. */
    ASSERT_TRUE(until([&] { return row_blank(dialog, 4) && !row_blank(dialog, 3); }))
        << "the Examples folder listed";
    e2e_shot(s_, "newcomer-new-examples");
    s_.type("petri");
    s_.press("Return");
    TopWindow palette, w;
    ASSERT_TRUE(s_.wait_gone("Select one formalism")) << s_.why();
    ASSERT_TRUE(s_.wait_window("Petri net", &palette)) << s_.why() << "; windows " << s_.names();
    ASSERT_TRUE(until(
        [&] {
            for (const TopWindow &t : s_.windows())
                if (t.viewable && t.name.size() > 7 && t.name.compare(t.name.size() - 7, 7, ".root.1") == 0) {
                    w = t;
                    return true;
                }
            return false;
        },
        20000))
        << "the new model's window; windows " << s_.names();

    /* A place, a transition, and an arc dragged from the place to the
     * transition. */
    const int placeX = w.x + 80, transX = w.x + 240, nodeY = w.y + 80;
    s_.click(w.x + 400, w.y + 200);
    ASSERT_TRUE(choose_tool_at(s_, palette, petri_tool_h(kPlaceTool))) << "the place tool";
    s_.click(placeX, nodeY);
    EXPECT_TRUE(ink(s_, placeX - 16, nodeY - 16, 32, 32)) << "the place";
    ASSERT_TRUE(choose_tool_at(s_, palette, petri_tool_h(kTransitionTool))) << "the transition tool";
    s_.click(transX, nodeY);
    EXPECT_TRUE(ink(s_, transX - 7, nodeY - 19, 14, 38)) << "the transition";
    const std::vector<std::uint32_t> between = s_.pixels(placeX + 40, nodeY - 2, 100, 5);
    EXPECT_TRUE(std::all_of(between.begin(), between.end(), [](std::uint32_t c) { return c == 0xFFFFFFu; }))
        << "nothing between them yet";
    ASSERT_TRUE(choose_tool_at(s_, palette, petri_tool_h(kArcTool))) << "the arc tool";
    s_.drag(placeX, nodeY, transX, nodeY);
    EXPECT_TRUE(ink(s_, placeX + 40, nodeY - 2, 100, 5)) << "the arc between them";
    e2e_shot(s_, "newcomer-drawn");

    /* Saved where the dialogs went last: the Examples folder. */
    ASSERT_TRUE(save_new_model(s_, w, examples_, "first")) << s_.why() << "; windows " << s_.names();
    const std::string model = examples_ + "/first";
    ASSERT_NO_FATAL_FAILURE(quit_script());
    const std::vector<std::string> saved = read_model(model);
    EXPECT_EQ(objects_of_class(saved, 1), 2) << joined_lines(saved);
    EXPECT_EQ(objects_of_class(saved, 2), 1) << joined_lines(saved);
    const std::string data = read_file(model), side = read_file(examples_ + "/%first");

    /* Opened again in a new program, named alone after the command. */
    ASSERT_NO_FATAL_FAILURE(run_script({model}));
    TopWindow again;
    ASSERT_TRUE(s_.wait_window("first.root.1", &again)) << s_.why() << "; windows " << s_.names();
    EXPECT_TRUE(ink(s_, again.x + 80 - 16, again.y + 80 - 16, 32, 32)) << "the place again";
    EXPECT_TRUE(ink(s_, again.x + 120, again.y + 78, 100, 5)) << "the arc again";
    e2e_shot(s_, "newcomer-reopened");
    ASSERT_NO_FATAL_FAILURE(quit_script());
    EXPECT_EQ(read_model(model), saved);
    EXPECT_EQ(read_file(model), data) << "the model's text, untouched by a reading";
    EXPECT_EQ(read_file(examples_ + "/%first"), side);
}

} // namespace
} // namespace lorvo_test
