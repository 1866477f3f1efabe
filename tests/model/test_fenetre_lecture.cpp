/* Views of a sheet while a model file is read: where lines being read go. */
#include "tests/model/documents_test_support.h"

#include <gtest/gtest.h>

namespace lorvo_test {
namespace {

class FenetreTest : public DocumentsTest {};

TEST_F(FenetreTest, TheDestinationOfLinesDependsOnWhatIsBeingRead)
{
    Fenetre *active = new_view();
    Fenetre *resultat = new_view();
    Fenetre *destination = new_view();
    FnActive(active);

    /* Nothing read, no result view: the active view. */
    EXPECT_EQ(FnGetFenetreDestination(), active);
    /* The result view when nothing is read. */
    FnSetResultat(resultat);
    EXPECT_EQ(FnGetFenetreDestination(), resultat);
    /* A file read before its first view: the active view, with the message. */
    g_docs.lecture = true;
    take_messages();
    EXPECT_EQ(FnGetFenetreDestination(), active);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn GetFenetreDestination before WI"});
    /* The destination view wins over everything. */
    FnSetDestination(destination);
    EXPECT_EQ(FnGetFenetreDestination(), destination);
    FnSetDestination(nullptr);
    FnSetResultat(nullptr);
    g_docs.lecture = false;
    EXPECT_EQ(FnFinLectureFichier(0), 0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"### Fn FinLectureFichier:gFenetreLectureFichier==NULL"});
    for (Fenetre *v : {active, resultat, destination})
        FnDispose(v);
}

TEST_F(FenetreTest, TextLinesGoToATextWindowElseToTheConsole)
{
    Fenetre *vue = new_view();
    fake_window(vue)->tx = 1;
    MContext c;
    McInitMContext(&c);
    McSetFenetre(&c, vue);
    g_docs.lecture = true;
    FnPasseText(&c, "hello", 5);
    EXPECT_EQ(calls_starting("WiPutText"), (std::vector<std::string>{"WiPutText hello", "WiPutText \n"}));
    fake_window(vue)->tx = 0;
    take_console();
    FnPasseText(&c, "plain", 5);
    EXPECT_EQ(take_console(), "plain\n");
    g_docs.lecture = false;
    FnPasseText(&c, "late", 4);
    EXPECT_NE(take_console().find("Fn PasseText and file is not being read"), std::string::npos);
    FnDispose(vue);
}

} // namespace
} // namespace lorvo_test
