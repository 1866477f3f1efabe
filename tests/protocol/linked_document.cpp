/*
 * Keeps a real document and a scripted peer in one process, so a test can feed lines in and look
 * at what goes out. Two threads share received_: the peer's script appends the lines under its
 * lock, and sent() takes them out on the test's thread. No main loop runs here, so sent() itself
 * turns the output queue and the reader while it waits. A test calls open_document() before
 * read(), and connect_peer() before sent().
 */
#include "tests/protocol/linked_document.h"

#include "tests/shell/graph_document.h"
#include "tests/shell/tool_choice.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/liste.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/graphwin.h"
#include "toolbox/ui/control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace lorvo_test {
namespace {

void no_end() {}

/* The line the test queues after the others to know that the peer has
 * read every line before it: the link keeps its order. */
const std::string kMarker = "ZZ()";

} // namespace

void LinkedDocument::SetUp()
{
    ShellTest::SetUp();
    // A failed ASSERT in the base only returns from the base's SetUp, so the failure has to be
    // looked for here.
    if (HasFatalFailure())
        return;
    start_graph_modules();
    formalism_ = MFNewFormalism();
    ASSERT_NE(formalism_, nullptr);
    ASSERT_NO_FATAL_FAILURE(hide_palette(formalism_));
}

void LinkedDocument::TearDown()
{
    // read() leaves this at kFromFile, which would otherwise carry over into the next test.
    g_CommandFrom = kFromUser;
    stop_peer();
    // Still null when the test never opened a document.
    if (fichier_)
        close_graph_document(fichier_);
    WiTerminate();
    ShellTest::TearDown();
}

void LinkedDocument::open_document()
{
    ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
    FiFinRoutage(fichier_, feuille_);
    /* The window line was the reading's last: lines from now on are the
     * platform's or the test's, not the file's. */
    (void)FnFinLectureFichier(1);
}

void LinkedDocument::stop_peer()
{
    // Set before the reset: Peer's destructor joins the script's thread, whose loop ends only on
    // this flag.
    received_.end = true;
    peer_.reset();
    if (TCPGetStream() != kTCPNoStream) {
        (void)TCP_Close();
        (void)TCPReleaseStream();
    }
}

void LinkedDocument::reconnect_peer()
{
    stop_peer();
    {
        std::lock_guard<std::mutex> g(received_.lock);
        received_.lines.clear();
    }
    // Left true, it would end the new peer's script before its first read.
    received_.end = false;
    ASSERT_NO_FATAL_FAILURE(connect_peer());
}

void LinkedDocument::connect_peer()
{
    peer_ = std::make_unique<Peer>();
    peer_->serve([this](Conn &c) {
        while (!received_.end) {
            std::string l;
            // The short wait bounds how long a silent link can delay the sight of end. The lock is
            // taken only after a frame is whole, so sent() is not held up meanwhile.
            if (!c.read_frame(l, 50))
                continue;
            std::lock_guard<std::mutex> g(received_.lock);
            received_.lines.push_back(l);
        }
    });
    ASSERT_TRUE(TCPInit(no_end));
    ASSERT_EQ(TCPOpen(kLoopback, peer_->port()), noErr);
    // The peer's thread accepts in its own time. Whatever the opening queued or printed is then
    // dropped, so that a test starts from nothing; this first sent() already counts one marker.
    ASSERT_TRUE(eventually([this] { return peer_->accepted(); }));
    (void)sent();
    (void)take_console();
}

OSErr LinkedDocument::read(const std::string &line)
{
    // A copy without the string's closing zero, so a handler relying on a terminator finds none.
    std::vector<char> exact(line.begin(), line.end());
    g_CommandFrom = kFromFile;
    return DaReceptionMessage(&contexte_, exact.data(), static_cast<SInt32>(exact.size()));
}

TypeObjet *LinkedDocument::type(TypeObjet *t, const std::string &name, UInt16 importance)
{
    EXPECT_NE(t, nullptr);
    CfSetNomType(t, P(name));
    CfSetNomExterneType(t, P(name));
    CfSetImportance(t, importance);
    /* Drawn in black lines one pixel wide, selected or not, as a type read
     * from a formalism is given its looks. */
    CfCreerCaract(t, Point{40, 60}, Point{20, 30}, CfCreerMiseValeur(), CfCreerMiseValeur(), EsGetProcDessin(3));
    MFAttachToGroup(formalism_, t, ToolChoice::kGroupe);
    return t;
}

AttributT *LinkedDocument::attribute(TypeObjet *t, const std::string &name, UInt16 flags, const char *def)
{
    AttributT *at = AtCreerAttributT(P(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                     def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
    EXPECT_NE(at, nullptr);
    CfAddAttributT(t, at);
    return at;
}

std::vector<std::string> LinkedDocument::sent()
{
    // Only a marker the queue took is counted, as marker_bytes() must match what was queued.
    if (CaEmettre(nullptr, kMarker.data(), static_cast<SInt32>(kMarker.size())))
        markers_++;
    std::vector<std::string> lines;
    const bool seen = eventually([&] {
        if (TCPGetStream() != kTCPNoStream)
            (void)TCPBackground();
        (void)CmVideFile();
        std::lock_guard<std::mutex> g(received_.lock);
        auto m = std::find(received_.lines.begin(), received_.lines.end(), kMarker);
        if (m == received_.lines.end())
            return false;
        lines.assign(received_.lines.begin(), m);
        // The marker goes too, and lines after it stay for the next call: from A, ZZ(), B the
        // caller gets A, and B remains.
        received_.lines.erase(received_.lines.begin(), m + 1);
        return true;
    });
    EXPECT_TRUE(seen) << "the peer never read the marker\n" << take_console();
    return lines;
}

int LinkedDocument::mentions(const std::string &text)
{
    int n = 0;
    // A message counts once, however often it holds the text.
    for (const std::string &m : take_messages())
        n += m.find(text) != std::string::npos;
    return n;
}

Objet LinkedDocument::object(UInt32 id)
{
    return FeGetObjet(feuille_, id);
}

Objet LinkedDocument::label(UInt32 id, const char *attribute)
{
    for (Objet t : ListeCopieDe<Objet>(ObGetListText(object(id)))) {
        Str255 n;
        AtGetNomAttribut(n, ObTEGetAttribT(t));
        if (from_p(n) == attribute)
            return t;
    }
    return nullptr;
}

} // namespace lorvo_test
