/* The neighbours of the command language as the test tree stands them in:
 * linked in place of the pending stops of the shell, the model and the
 * command language's later modules. Each records what it was asked; the
 * transport keeps its 4096-byte send buffer and records every send. */
#ifndef LORVO_TESTS_PROTOCOL_FAKE_NEIGHBOURS_H
#define LORVO_TESTS_PROTOCOL_FAKE_NEIGHBOURS_H

#include "editor/model/feuille.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTCP.h>
#include <mac/MacTypes.h>

#include <functional>
#include <string>
#include <vector>

/* A view as the fakes know it. */
struct Fenetre {
    Feuille *feuille;
};

namespace lorvo_test {

/* A sheet of the document and formalism given, nothing else set. */
inline Feuille sheet_of(Fichier *fichier, Formalism *formalism)
{
    Feuille f{};
    f.fichier = fichier;
    f.formalism = formalism;
    return f;
}

struct ProtocolFakes {
    /* Handler calls, as "CcAS 1:a 2:bc" (counted strings with their length,
     * an empty optional one as "-"); cursor calls as "CuWait 2". */
    std::vector<std::string> appels;
    /* What every keyword handler answers. */
    SInt16 reponse = 1;
    /* The context the last handler was given. */
    MContext dernierContexte{};
    bool contexteVu = false;

    /* The transport. */
    std::vector<unsigned char> tampon;          /* the send buffer being filled */
    std::vector<std::vector<unsigned char>> envois; /* every send that went out */
    int envoisEchoues = 0;                      /* sends refused so far */
    OSErr resultatEnvoi = noErr;                /* what TCPSendBuffer answers */
    Boolean plein = false;                      /* RmPlein */
    StreamPtr flux = 1;                         /* TCPGetStream: a link is open */

    Fenetre *destination = nullptr;             /* FnGetFenetreDestination */
    std::vector<std::string> textes;            /* FnPasseText lines */
    std::vector<std::string> taches;            /* "VEKO 1" from SqAddBackground2 */
    SInt16 (*tache)() = nullptr;                /* the task registered last */

    /* Run by CcAT before it reads its arguments: a handler that
     * interprets lines of its own. */
    std::function<void(MContext *)> avantAT;
};
extern ProtocolFakes g_protocol;

/* Everything back to its initial state (the send buffer empty, no
 * destination, handlers answering 1). */
void reset_protocol_fakes();

/* The lines framed in one send (a 4-byte big-endian length, then the
 * line), in order; a send that does not hold whole frames fails the test. */
std::vector<std::string> frames_of(const std::vector<unsigned char> &envoi);

} // namespace lorvo_test

#endif
