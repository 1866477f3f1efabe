/*
 * Wraps eight of the model's hooks so that tests can see the calls passing through them. Most
 * wrappers append a line to g_spied and then hand the call to the hook saved in g_passed_on, so
 * the model's own work still happens. The wrapper for received messages logs nothing and instead
 * calls g_window_line around window lines. Nothing here empties the log.
 */
#include "tests/model/documents_spies.h"
#include "tests/common/hook_spy.h"

#include "editor/model/fichier.h"
#include "editor/model/hooks.h"
#include "editor/model/stockage.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"

#include <mac/Windows.h>

#include <cstring>

namespace lorvo_test {

std::vector<std::string> g_spied;
// When set, called with false before a window line is passed on and with true once it has been
// handled.
std::function<void(MContext *, bool)> g_window_line;

// Keeps the order of the calls. The prefix "Qu" finds both "QuResetQuestions" and "QuFree", and an
// empty prefix returns the whole log.
std::vector<std::string> spied_starting(const std::string &prefix)
{
    std::vector<std::string> v;
    for (const std::string &c : g_spied)
        if (c.rfind(prefix, 0) == 0)
            v.push_back(c);
    return v;
}

} // namespace lorvo_test

using lorvo_test::g_spied;
// Declared at global scope, because a declaration inside the unnamed namespace below would make a
// different type that no longer matches the hooks' signatures.
struct Liste;
struct Fichier;

/* The neighbours reached through the model's hooks. */
namespace {

ModelHooks g_passed_on{};

void spy_ReDisposeResultFromFichier(MContext *c, Fichier *f, SInt16 tous)
{
    g_spied.push_back("ReDisposeResultFromFichier " + std::to_string(tous));
    lorvo_test::pass_on(g_passed_on.ReDisposeResultFromFichier, c, f, tous);
}

void spy_QuResetQuestions(Liste *l)
{
    g_spied.push_back("QuResetQuestions");
    lorvo_test::pass_on(g_passed_on.QuResetQuestions, l);
}

void spy_QuFree(Liste *l)
{
    g_spied.push_back("QuFree");
    lorvo_test::pass_on(g_passed_on.QuFree, l);
}

void spy_SqRecalculMenu()
{
    g_spied.push_back("SqRecalculMenu");
    lorvo_test::pass_on(g_passed_on.SqRecalculMenu);
}

void spy_DiUrgentQuit()
{
    g_spied.push_back("DiUrgentQuit");
    lorvo_test::pass_on(g_passed_on.DiUrgentQuit);
}

// The name is read before the call is passed on, while the record is still there. It is a Pascal
// string, so byte 0 gives the length. A null pointer or null record is logged as "FlFree -".
void spy_FlFree(File **file)
{
    g_spied.push_back("FlFree " + (file && *file ? std::string(reinterpret_cast<const char *>((*file)->name + 1),
                                                              (*file)->name[0])
                                                 : std::string("-")));
    lorvo_test::pass_on(g_passed_on.FlFree, file);
}

OSErr spy_WiReceptionMessage(MContext *c, const char *texte, SInt32 longueur)
{
    // The length is tested first so that memcmp never reads past a text shorter than 3 bytes.
    const bool wi = lorvo_test::g_window_line && longueur >= 3 && std::memcmp(texte, "WI(", 3) == 0;
    if (wi)
        lorvo_test::g_window_line(c, false);
    const OSErr err = lorvo_test::pass_on(g_passed_on.WiReceptionMessage, c, texte, longueur);
    if (wi)
        lorvo_test::g_window_line(c, true);
    return err;
}

void spy_WiTransFenetre(MContext *c, McWriterProc w, WindowPtr f)
{
    g_spied.push_back("WiTransFenetre " + std::to_string(g_ToFile));
    lorvo_test::pass_on(g_passed_on.WiTransFenetre, c, w, f);
}

// The constant exists only for its initialiser, which registers the lambda that puts the spies in
// place.
[[maybe_unused]] const bool g_spies_installed = lorvo_test::install_when_tests_start([] {
    lorvo_test::spy_on(gModelHooks.ReDisposeResultFromFichier, spy_ReDisposeResultFromFichier,
                       g_passed_on.ReDisposeResultFromFichier);
    lorvo_test::spy_on(gModelHooks.QuResetQuestions, spy_QuResetQuestions, g_passed_on.QuResetQuestions);
    lorvo_test::spy_on(gModelHooks.QuFree, spy_QuFree, g_passed_on.QuFree);
    lorvo_test::spy_on(gModelHooks.SqRecalculMenu, spy_SqRecalculMenu, g_passed_on.SqRecalculMenu);
    lorvo_test::spy_on(gModelHooks.DiUrgentQuit, spy_DiUrgentQuit, g_passed_on.DiUrgentQuit);
    lorvo_test::spy_on(gModelHooks.FlFree, spy_FlFree, g_passed_on.FlFree);
    lorvo_test::spy_on(gModelHooks.WiReceptionMessage, spy_WiReceptionMessage, g_passed_on.WiReceptionMessage);
    lorvo_test::spy_on(gModelHooks.WiTransFenetre, spy_WiTransFenetre, g_passed_on.WiTransFenetre);
});

} // namespace
