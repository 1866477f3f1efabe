/* Shared by the suites of the platform's services and dialogs: the whole
 * Toolbox and the shell started as the program starts them on a private
 * display, the console window, the output queue, a current document, and
 * helpers that feed lines as the platform sends them, read what went out
 * through a scripted peer, and drive the windows with xdotool. */
#ifndef LORVO_TESTS_PROTOCOL_PLATFORM_DIALOGS_SUPPORT_H
#define LORVO_TESTS_PROTOCOL_PLATFORM_DIALOGS_SUPPORT_H

#include "tests/protocol/platform_peer.h"
#include "tests/shell/shell_window_support.h"

#include "editor/model/console.h"
#include "editor/model/fichier.h"

#include <mac/MacTypes.h>
#include <mac/Windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lorvo_test {

class PlatformSessionTest : public ShellWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* One line as the platform sends it: the reception chain's result. */
    OSErr recoit(const std::string &ligne);
    /* Several lines; each must be taken. */
    void recoit_tout(const std::vector<std::string> &lignes);
    /* The lines queued since the last call, as a peer on 127.0.0.1 reads
     * them off the link. */
    std::vector<std::string> envoyees();
    /* The console's text since the last call. */
    std::string console();
    /* The X window of the visible top-level whose title is exactly that
     * (xdotool search), empty when none. */
    std::string fenetre_x(const std::string &titre);
    /* Runs the xdotool arguments while the main loop turns, until they
     * end. */
    void xdotool(const std::string &arguments);
    /* Gives the window's X shell the focus and types (xdotool key and type
     * commands) while the main loop turns. */
    void taper(WindowPtr w, const std::string &touches);
    /* Clicks (count times) at a local point of the window, as the user does. */
    void cliquer_x(WindowPtr w, int h, int v, int fois = 1);
    /* The document's model session opens as the platform opens it: the
     * document is current and connected, its project's question list is
     * the current one. */
    void connecter_modele();
    /* Runs the main loop until the predicate holds or about ms passed. */
    bool jusqua(const std::function<bool()> &predicat, int ms = 3000);

    struct Session {
        Peer peer;
        std::mutex verrou;
        std::vector<std::string> lignes;
        std::atomic<bool> fin{false};
    };
    std::unique_ptr<Session> session_;
    Fichier *document_ = nullptr;
    TextStruct console_ = nullptr;
};

} // namespace lorvo_test

#endif
