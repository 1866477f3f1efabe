/* A real document of a formalism made by the test, shown in a real graph
 * window, read from command lines through the real chain, and linked by the
 * real connection to a scripted peer on 127.0.0.1 that reads every line the
 * editor sends: the ground of the suites that look at what the platform gets
 * and at what the chain does with what it receives. */
#ifndef LORVO_TESTS_PROTOCOL_LINKED_DOCUMENT_H
#define LORVO_TESTS_PROTOCOL_LINKED_DOCUMENT_H

#include "tests/protocol/platform_peer.h"
#include "tests/shell/shell_test_support.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lorvo_test {

class LinkedDocument : public ShellTest {
protected:
    /* The shell, the window and model modules and the output queue
     * started, and an empty formalism made. */
    void SetUp() override;
    /* The peer let go, the link closed, the document and its windows
     * closed. */
    void TearDown() override;

    /* Shows a new document of the formalism in its graph window (call it
     * under ASSERT_NO_FATAL_FAILURE). */
    void open_document();
    /* Opens the link to a peer that keeps every line it reads (call it
     * under ASSERT_NO_FATAL_FAILURE). */
    void connect_peer();
    /* Lets the peer go and opens the link again to a new one. */
    void reconnect_peer();

    /* The line through the chain, as a model file's line of the
     * document. */
    OSErr read(const std::string &line);
    /* A node type of the formalism with that name and importance, drawn
     * as a box of 40 by 60 in black lines, in the palette's group. */
    TypeObjet *type(TypeObjet *t, const std::string &name, UInt16 importance);
    /* An attribute of the type, with its flags and default (null: none). */
    AttributT *attribute(TypeObjet *t, const std::string &name, UInt16 flags, const char *def);
    /* The lines the peer has read since the last call: the queue is sent
     * with a marker line after it, and the peer's lines up to the marker
     * are taken. */
    std::vector<std::string> sent();
    /* The bytes of the marker lines queued so far. */
    UInt32 marker_bytes() const { return markers_ * 4; }
    /* How many of the console's lines since the last take carry the text
     * (an error line has its own mark in front). */
    int mentions(const std::string &text);
    Objet object(UInt32 id);
    Objet label(UInt32 id, const char *attribute);

    Formalism *formalism_ = nullptr;
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;

private:
    void stop_peer();

    /* Every line the peer read, in order, until the test lets it go. */
    struct Received {
        std::mutex lock;
        std::vector<std::string> lines;
        std::atomic<bool> end{false};
    };
    Received received_;
    std::unique_ptr<Peer> peer_;
    UInt32 markers_ = 0;
};

} // namespace lorvo_test

#endif
