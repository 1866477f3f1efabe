/* The link with the platform: its opening on the platform kind's port, its
 * end, and the state the quit sequence, the sender and the Platform menu
 * consult. */
#include "editor/model/console.h"
#include "editor/model/pstring.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/prefs.h"
#include "editor/shell/sq_conventions.h"

#include <mac/Dialogs.h>
#include <mac/MacTCP.h>

#include <cstdio>

namespace {

enum : SInt16 { kAucune = 0, kTCP = 1 };

constexpr SInt16 kAlerteServeur = 1018; /* the proxy is not on line */
constexpr SInt16 kPorts = 131; /* NBR#: the port of kind 1, then of kind 2 */

SInt16 g_genre = kAucune;
bool g_ouvert = false;
bool g_termine = true;

void termine()
{
    g_termine = true;
    g_genre = kAucune;
    g_ouvert = false;
    UtReset();
}

void afficheErreur(const char *format, OSErr err)
{
    char message[96];
    std::snprintf(message, sizeof message, format, static_cast<int>(err));
    AfficheC(message);
}

void libere()
{
    const OSErr err = TCPReleaseStream();
    if (err != noErr)
        afficheErreur("Rm Choix:TCPReleaseStream OSErr = %d", err);
}

void serveurAbsent()
{
    (void)StopAlert(kAlerteServeur, nullptr);
}

}

void RmInit()
{
    g_genre = kAucune;
    g_ouvert = false;
    g_termine = true;
}

Boolean RmConnexionEffectuee()
{
    return g_genre > kAucune;
}

Boolean RmIsTerminated()
{
    return g_termine;
}

static Boolean rmPlein()
{
    return g_genre == kTCP ? TCPPlein() : false;
}

void RmEmettre(const char *texte, SInt32 longueur)
{
    if (g_ouvert)
        TCPEmettre(texte, longueur);
}

void RmLecture(const char *texte, SInt32 longueur)
{
    g_CommandFrom = kFromPlatform;
    DaReceptionMessage(nullptr, texte, longueur);
    g_CommandFrom = kFromUser;
}

Boolean RmChoix(UInt32 adresse, SInt16 genre)
{
    if (!TCPInit(termine)) {
        AfficheC("MacTCP not installed");
        return false;
    }
    char message[160];
    std::snprintf(message, sizeof message, "contacting %s at %ld.%ld.%ld.%ld", UtNomGeneration(genre),
                  static_cast<long>((adresse >> 24) & 0xFF), static_cast<long>((adresse >> 16) & 0xFF),
                  static_cast<long>((adresse >> 8) & 0xFF), static_cast<long>(adresse & 0xFF));
    TxPutServiceMessage(message);
    g_termine = false;

    SInt16 port = 0;
    GetIndShort(&port, kPorts, genre == 1 ? 1 : 2);
    const OSErr err = TCPOpen(adresse, static_cast<tcp_port>(port));
    if (err == connectionTerminated || err == openFailed) {
        AfficheC(err == openFailed ? "TCP open failed" : "TCP connection terminated");
        serveurAbsent();
        libere();
        termine();
        return false;
    }
    if (err == kTCPUserAbort) {
        /* The stream, its buffer and the reader are released as after any
         * other failure: nothing of a cancelled open is left behind. */
        AfficheC("TCP open: user cancelled");
        libere();
        termine();
        return false;
    }
    if (err != noErr) {
        afficheErreur("Rm Choix:TCPOpenFail OSErr = %d", err);
        libere();
        termine();
        return false;
    }
    if (!UtAskOpen(true)) {
        const OSErr fermeture = TCP_Close();
        if (fermeture != noErr)
            afficheErreur("Rm Choix:TCP_Close OSErr = %d", fermeture);
        libere();
        termine();
        return false;
    }
    g_genre = kTCP;
    g_ouvert = true;
    g_termine = false;
    TCPGoRead(RmLecture);
    /* A login line that cannot be sent (the composer refused it and said
     * why) would leave a link that never logs in: it is closed. */
    if (!UtOpen()) {
        RmClose();
        return false;
    }
    return true;
}

Boolean RmOpen(UInt32 adresse, Boolean option)
{
    SInt16 genre = PfGetFrameWork();
    if (option) {
        genre = genre == 1 ? 2 : 1;
        PfSetFrameWork(genre);
    }
    const Boolean ok = RmChoix(adresse, genre);
    g_genre = ok ? kTCP : kAucune;
    return ok;
}

static void rmClose()
{
    if (g_ouvert && g_genre == kTCP) {
        const OSErr fermeture = TCP_Close();
        if (fermeture != noErr && fermeture != 7)
            afficheErreur("# RmClose:TCP_Close OSErr = %d", fermeture);
        const OSErr liberation = TCPReleaseStream();
        if (liberation != noErr)
            afficheErreur("# RmClose:TCPReleaseStream OSErr = %d", liberation);
    }
    termine();
}

void RmAbort()
{
    if (!g_ouvert)
        return;
    if (g_genre == kTCP)
        TCPAbortRelease();
    else
        AfficheC("Abort not implemented for serial connection");
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.RmPlein = rmPlein;
    h.RmClose = rmClose;
});

} // namespace
