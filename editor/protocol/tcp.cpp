/* The platform link's transport over the MacTCP driver.
 *
 * Outgoing lines are packed as frames into a 4096-byte buffer and sent with
 * one asynchronous call; incoming messages are read by the background task
 * "TCP", a length word and then a body, each handed on whole once all of
 * its bytes have arrived.
 *
 * The driver completes every call but an active open before it returns and
 * stores its result in ioResult, so the wait loop normally finds the result
 * at once; an open that waits for its host leaves ioResult at inProgress
 * until the driver stores the result, and the wait loop keeps the events
 * going meanwhile, so that Command-period can abandon it. When the
 * socket cannot take a whole send, the driver answers commandTimeout with
 * the write data structure rewritten to what did not go: that rest is kept
 * here and sent on the reader task's later passes, and TCPPlein answers
 * true until it has gone, which holds the output queue back. A frame that
 * has started to go is therefore always completed, never cut or repeated.
 *
 * The end of the stream, a length word of 0, a length longer than the
 * receive area and any failure of the reader's calls end the link through
 * RmClose, which closes and releases the stream; the reader then stays idle
 * until a new stream is read. Without a stream the module holds
 * kTCPNoStream, a value no stream of the driver can have, so calls made
 * after the link ended reach nothing and report it.
 *
 * Main thread only. */
#include "editor/protocol/tcp.h"

#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/protocol/connexion.h"
#include "editor/shell/sq.h"

#include "toolbox/core/bigendian.h"
#include "toolbox/core/mactcp.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

UInt16 g_WhyTCPTerminated = 0;
SInt16 ICMPAvail = 0;
ICMPReport ICMPMessage;

namespace {

constexpr SInt32 kTailleTamponEmission = 4096;
constexpr UInt32 kTailleTamponReception = 16384;
constexpr int kEssaisEmission = 5;
/* Ticks polled without yielding before the wait loop keeps events going,
 * and the least interval between two of its event polls. */
constexpr UInt32 kAttenteSansMain = 120;
constexpr UInt32 kIntervalleAttente = 11;
constexpr UInt32 kAttenteAbandon = 60;
constexpr SInt16 kRaisonAttente = 1;
constexpr UInt8 kDelaiEmule = 2;
constexpr UInt8 kDelaiReel = 60;
constexpr UInt8 kValiditeDelais = 0xC0;
constexpr SInt16 kBipOccupe = 2;

const unsigned char kNomPilote[] = "\x04.IPP";

/* ---- Module state ------------------------------------------------------ */

OSErr s_dernier = noErr;          /* last result */
StreamPtr s_stream = kTCPNoStream;
Ptr s_reception = nullptr;        /* the receive buffer given to the driver */
SInt16 s_refNum = 0;              /* driver reference number */
SInt16 s_refNumAttente = 0;       /* the wrappers' copy, set by MyTcpRefN */
TCPTerminaisonProc s_terminaison = nullptr;
TCPLectureProc s_lecture = nullptr;
bool s_tacheInscrite = false;

/* Reader. */
char *s_destination = nullptr;
SInt32 s_restant = 0;             /* bytes still to read into the destination */
std::array<unsigned char, 4> s_motLongueur{};
UInt32 s_longueur = 0;            /* the received length word */
std::array<char, kTCPMessageMax + 1> s_zone{};
bool s_luComplet = false;
bool s_preparerLecture = false;
bool s_phaseLongueur = true;      /* true while the length word is read */
SInt16 s_fermeture = 0;           /* closing events counted by the notifier */
SInt16 s_autreCode = 0;           /* other event code from the notifier */

/* Sender. */
std::array<char, kTailleTamponEmission> s_tampon{};
SInt32 s_utilise = 0;
char *s_ecriture = s_tampon.data();
bool s_emissionEnCours = false;
/* Bytes of frames that have started to go and must follow before anything
 * else: sent on the reader task's passes. */
std::vector<char> s_reste;

bool appel_en_attente(OSErr r)
{
    return r == inProgress || r == cacheFault;
}

void abandonner_lecture()
{
    s_destination = nullptr;
    s_restant = 0;
    s_luComplet = false;
    s_preparerLecture = false;
}

bool lecture_en_attente()
{
    return s_luComplet || s_preparerLecture || s_restant > 0;
}

void afficher(const char *debut, const char *nom)
{
    char ligne[kTxLigneMax];
    std::snprintf(ligne, sizeof ligne, "%s%s", debut, nom);
    AfficheC(ligne);
}

const char *nom_icmp(SInt16 type)
{
    static const char *const noms[] = {"netUnreach",  "hostUnreach",       "protocolUnreach",
                                       "portUnreach", "fragReqd",          "sourceRouteFailed",
                                       "timeExceeded", "parmProblem",      "missingOption"};
    return type >= 0 && type <= missingOption ? noms[type] : nullptr;
}

void afficher_icmp(const char *debut)
{
    if (const char *nom = nom_icmp(ICMPMessage.reportType))
        afficher(debut, nom);
    else
        AfficheNb("# ICMPMessage.reportType ? =", ICMPMessage.reportType);
}

const char *nom_terminaison(UInt16 raison)
{
    switch (raison) {
    case TCPRemoteAbort: return "TCPRemoteAbort";
    case TCPNetworkFailure: return "TCPNetworkFailure";
    case TCPSecPrecMismatch: return "TCPSecPrecMismatch";
    case TCPULPTimeoutTerminate: return "TCPULPTimeoutTerminate";
    case TCPULPAbort: return "TCPULPAbort";
    case TCPULPClose: return "TCPULPClose";
    case TCPServiceError: return "TCPServiceError";
    default: return nullptr;
    }
}

TCPiopb bloc(SInt16 csCode, StreamPtr stream)
{
    TCPiopb pb;
    std::memset(&pb, 0, sizeof pb);
    pb.ioResult = inProgress;
    pb.ioCRefNum = s_refNumAttente;
    pb.csCode = csCode;
    pb.tcpStream = stream;
    return pb;
}

/* The stream, its receive buffer and everything in flight are let go; the
 * termination callback hears of it. */
void liberer_flux()
{
    if (s_stream != kTCPNoStream) {
        OSErr r = MyTcpRelease(s_stream);
        if (r != noErr)
            s_dernier = r;
    }
    s_stream = kTCPNoStream;
    if (s_reception) {
        DisposePtr(s_reception);
        s_reception = nullptr;
    }
    abandonner_lecture();
    s_reste.clear();
    s_emissionEnCours = false;
    if (s_terminaison)
        s_terminaison();
}

/* Ends the link from the reader: the pending read is dropped first, so that
 * nothing is read from a stream on its way out. */
void fermer_lien(const char *message)
{
    abandonner_lecture();
    if (message)
        AfficheC(message);
    RmClose();
}

/* Copies what the write data structure still describes into the kept rest,
 * after what is kept already. */
void garder_reste(const wdsEntry *wds)
{
    for (; wds->length != 0; ++wds)
        s_reste.insert(s_reste.end(), wds->ptr, wds->ptr + wds->length);
}

/* One attempt at the kept rest; true when bytes went. */
bool envoyer_reste()
{
    bool progres = false;
    while (!s_reste.empty()) {
        std::size_t morceau = std::min<std::size_t>(s_reste.size(), 0xFFFF);
        wdsEntry wds[2] = {{static_cast<UInt16>(morceau), s_reste.data()}, {0, nullptr}};
        s_emissionEnCours = true;
        OSErr r = MyTcpSend(s_stream, wds, 1);
        s_emissionEnCours = false;
        std::size_t parti = morceau - (r == noErr ? 0 : wds[0].length);
        if (parti > 0) {
            s_reste.erase(s_reste.begin(), s_reste.begin() + static_cast<std::ptrdiff_t>(parti));
            progres = true;
        }
        if (r == commandTimeout)
            break;
        if (r != noErr) {
            /* The stream cannot carry the rest of frames already begun:
             * what is kept cannot go, and the reader will see the end. */
            AfficheNb("# TCPSendBuffer:MyTcpSend = ", r);
            s_dernier = r;
            s_reste.clear();
            break;
        }
    }
    return progres;
}

} // namespace

/* ---- The wrappers ------------------------------------------------------ */

SInt16 MyTcpRefN(SInt16 refNum)
{
    if (refNum != 0)
        s_refNumAttente = refNum;
    return s_refNumAttente;
}

void MyTcpTraceWait(const TCPiopb *pb)
{
    char ligne[kTxLigneMax];
    const char *appel = nullptr;
    switch (pb->csCode) {
    case TCPActiveOpen: appel = "TCPActiveOpen"; break;
    case TCPSend: appel = "TCPSend"; break;
    case TCPRcv: appel = "TCPRcv"; break;
    case TCPClose: appel = "TCPClose"; break;
    default: break;
    }
    const char *etat = lg_mactcp_result(pb) == cacheFault ? " cacheFault" : " inProgress";
    if (appel)
        std::snprintf(ligne, sizeof ligne, "# %s%s Waiting ...", appel, etat);
    else
        std::snprintf(ligne, sizeof ligne, "# TCP csCode = %d%s Waiting ...", pb->csCode, etat);
    AfficheC(ligne);
    if (ICMPAvail) {
        afficher_icmp("# ICMP:");
        ICMPAvail = 0;
    } else {
        AfficheC("  ICMPAvail=0");
    }
}

OSErr MyTcpSpinOn(TCPiopb *pb, Boolean abortable)
{
    /* The driver completes most calls at once: look before reading the
     * clock. */
    if (!appel_en_attente(lg_mactcp_result(pb)))
        return lg_mactcp_result(pb);
    bool attente = false;
    UInt32 debut = TickCount();
    while (appel_en_attente(lg_mactcp_result(pb)) && TickCount() - debut < kAttenteSansMain) {
    }
    UInt32 dernier = TickCount() - kIntervalleAttente;
    bool abandon = false;
    while (appel_en_attente(lg_mactcp_result(pb))) {
        UInt32 maintenant = TickCount();
        if (maintenant - dernier < kIntervalleAttente)
            continue;
        dernier = maintenant;
        if (pb->csCode == TCPActiveOpen && lg_mactcp_result(pb) == inProgress && !ICMPAvail) {
            CuWait(kRaisonAttente);
            attente = true;
        } else {
            MyTcpTraceWait(pb);
        }
        if (SqMiniLoop()) {
            AfficheC("Tcp SpinOn: cmd-.");
            if (abortable) {
                abandon = true;
                break;
            }
        }
    }
    if (!abandon) {
        if (attente)
            CuEndWait(kRaisonAttente);
        return lg_mactcp_result(pb);
    }
    AfficheC("Tcp SpinOn: Abort");
    if (s_refNumAttente != 0 && g_WhyTCPTerminated == 0) {
        TCPiopb ab = bloc(TCPAbort, pb->tcpStream);
        (void)MacTCPPBControlSync(&ab);
    }
    if (attente)
        CuEndWait(kRaisonAttente);
    return kTCPUserAbort;
}

namespace {

/* The checks every wrapper makes before it calls the driver. */
bool refuse(OSErr *r, bool apresTerminaison = true)
{
    if (s_refNumAttente == 0) {
        *r = kTCPNoDriver;
        return true;
    }
    if (apresTerminaison && g_WhyTCPTerminated != 0) {
        *r = static_cast<OSErr>(g_WhyTCPTerminated);
        return true;
    }
    return false;
}

OSErr asynchrone(TCPiopb *pb, Boolean abortable)
{
    OSErr r = MacTCPPBControlAsync(pb);
    if (r != noErr && !appel_en_attente(lg_mactcp_result(pb)))
        return r;
    return MyTcpSpinOn(pb, abortable);
}

} // namespace

OSErr MyTcpCreate(StreamPtr *stream, Ptr tampon, UInt32 taille, TCPNotifyUPP notifier)
{
    OSErr r;
    *stream = kTCPNoStream;
    if (refuse(&r))
        return r;
    TCPiopb pb = bloc(TCPCreate, kTCPNoStream);
    pb.csParam.create.rcvBuff = tampon;
    pb.csParam.create.rcvBuffLen = taille;
    pb.csParam.create.notifyProc = notifier;
    r = MacTCPPBControlSync(&pb);
    if (r == noErr)
        *stream = pb.tcpStream;
    return r;
}

OSErr MyTcpOpen(StreamPtr stream, ip_addr hote, tcp_port port, UInt8 delai)
{
    OSErr r;
    if (refuse(&r))
        return r;
    TCPiopb pb = bloc(TCPActiveOpen, stream);
    pb.csParam.open.ulpTimeoutValue = delai;
    pb.csParam.open.commandTimeoutValue = delai;
    pb.csParam.open.ulpTimeoutAction = TCPULPTimeoutAbort;
    pb.csParam.open.validityFlags = kValiditeDelais;
    pb.csParam.open.remoteHost = hote;
    pb.csParam.open.remotePort = port;
    pb.csParam.open.localPort = 0;
    return asynchrone(&pb, true);
}

OSErr MyTcpSend(StreamPtr stream, wdsEntry *entrees, SInt16 count)
{
    OSErr r;
    if (refuse(&r))
        return r;
    SInt16 n = 0;
    for (SInt16 i = 0; i < count; ++i)
        if (entrees[i].length != 0)
            entrees[n++] = entrees[i];
    entrees[n].length = 0;
    entrees[n].ptr = nullptr;
    if (n == 0)
        return noErr;
    TCPiopb pb = bloc(TCPSend, stream);
    pb.csParam.send.pushFlag = 0;
    pb.csParam.send.wdsPtr = entrees;
    return asynchrone(&pb, false);
}

OSErr MyTcpRecv(StreamPtr stream, Ptr tampon, UInt16 *longueur)
{
    OSErr r;
    if (refuse(&r))
        return r;
    TCPiopb pb = bloc(TCPRcv, stream);
    pb.csParam.receive.commandTimeoutValue = 0;
    pb.csParam.receive.rcvBuff = tampon;
    pb.csParam.receive.rcvBuffLen = *longueur;
    r = asynchrone(&pb, false);
    *longueur = r == noErr ? pb.csParam.receive.rcvBuffLen : 0;
    return r;
}

OSErr MyTcpClose(StreamPtr stream)
{
    OSErr r;
    if (refuse(&r))
        return r;
    TCPiopb pb = bloc(TCPClose, stream);
    return asynchrone(&pb, true);
}

OSErr MyTcpAbort(StreamPtr stream)
{
    OSErr r;
    if (refuse(&r))
        return r;
    TCPiopb pb = bloc(TCPAbort, stream);
    return MacTCPPBControlSync(&pb);
}

OSErr MyTcpStatus(StreamPtr stream, TCPiopb *pb)
{
    OSErr r;
    if (refuse(&r))
        return r;
    std::memset(pb, 0, sizeof *pb);
    pb->ioResult = inProgress;
    pb->ioCRefNum = s_refNumAttente;
    pb->csCode = TCPStatus;
    pb->tcpStream = stream;
    return MacTCPPBControlSync(pb);
}

OSErr MyTcpRelease(StreamPtr stream)
{
    OSErr r;
    if (refuse(&r, false))
        return r;
    TCPiopb pb = bloc(TCPRelease, stream);
    return MacTCPPBControlSync(&pb);
}

void TCPNotifyProc(StreamPtr stream, UInt16 evenement, Ptr, UInt16 raison, ICMPReport *icmp)
{
    if (stream != s_stream || stream == kTCPNoStream)
        return;
    switch (evenement) {
    case TCPTerminate:
        g_WhyTCPTerminated = raison;
        break;
    case TCPDataArrival:
        break;
    case TCPICMPReceived:
        if (icmp) {
            ICMPMessage = *icmp;
            ICMPAvail = 1;
        }
        break;
    case TCPClosing:
        ++s_fermeture;
        break;
    default:
        s_autreCode = static_cast<SInt16>(evenement);
        break;
    }
}

/* ---- The link ------------------------------------------------------------ */

OSErr TCPLastResult()
{
    return s_dernier;
}

StreamPtr TCPGetStream()
{
    return s_stream;
}

Boolean TCPInit(TCPTerminaisonProc terminaison)
{
    g_WhyTCPTerminated = 0;
    if (s_refNum == 0) {
        SInt16 ref = 0;
        OSErr r = MacTCPOpenDriver(kNomPilote, &ref);
        if (r != noErr) {
            s_dernier = r;
            return false;
        }
        s_refNum = ref;
        MyTcpRefN(ref);
    }
    /* A stream still held from an earlier link is let go first, so that
     * neither its socket nor its buffer outlives it. */
    if (s_stream != kTCPNoStream) {
        (void)MyTcpRelease(s_stream);
        s_stream = kTCPNoStream;
    }
    if (s_reception) {
        DisposePtr(s_reception);
        s_reception = nullptr;
    }
    abandonner_lecture();
    s_reste.clear();
    s_emissionEnCours = false;
    s_fermeture = 0;
    s_autreCode = 0;
    ICMPAvail = 0;
    s_lecture = nullptr;
    s_terminaison = terminaison;

    s_reception = NewPtr(static_cast<Size>(kTailleTamponReception));
    if (!s_reception) {
        AfficheC("TCPInit:NewPtr==NULL");
        return false;
    }
    StreamPtr stream = kTCPNoStream;
    OSErr r = MyTcpCreate(&stream, s_reception, kTailleTamponReception, TCPNotifyProc);
    s_dernier = r;
    if (r != noErr) {
        AfficheNb("TCPInit:MyTcpCreate TcpErr=", r);
        DisposePtr(s_reception);
        s_reception = nullptr;
        return false;
    }
    s_stream = stream;
    /* One reader serves every stream in turn: it is registered once. */
    if (!s_tacheInscrite) {
        SqAddBackground2(TCPBackground, 1, "TCP");
        s_tacheInscrite = true;
    }
    return true;
}

OSErr TCPOpen(ip_addr hote, tcp_port port)
{
    UInt8 delai = SqEnvMAE_1_0_Present() ? kDelaiEmule : kDelaiReel;
    s_dernier = MyTcpOpen(s_stream, hote, port, delai);
    return s_dernier;
}

void TCPGoRead(TCPLectureProc lecture)
{
    s_lecture = lecture;
    s_phaseLongueur = true;
    s_luComplet = false;
    s_restant = 0;
    s_preparerLecture = true;
}

void TCPClearBuffer()
{
    s_utilise = 0;
    s_ecriture = s_tampon.data();
}

Boolean TCPAddedToBuffer(ConstStr255Param ligne)
{
    SInt32 n = ligne[0];
    if (s_utilise + n + 4 > kTailleTamponEmission)
        return false;
    lg::put_be32(s_ecriture, static_cast<std::uint32_t>(n));
    std::memcpy(s_ecriture + 4, ligne + 1, static_cast<std::size_t>(n));
    s_ecriture += n + 4;
    s_utilise += n + 4;
    return true;
}

Boolean TCPPlein()
{
    return s_emissionEnCours || !s_reste.empty();
}

OSErr TCPSendBuffer()
{
    if (TCPPlein()) {
        SysBeep(kBipOccupe);
        return inProgress;
    }
    if (s_utilise == 0)
        return noErr;
    wdsEntry wds[2] = {{static_cast<UInt16>(s_utilise), s_tampon.data()}, {0, nullptr}};
    OSErr r = noErr;
    for (int essai = 1; essai <= kEssaisEmission; ++essai) {
        s_emissionEnCours = true;
        r = MyTcpSend(s_stream, wds, 1);
        s_emissionEnCours = false;
        if (r != commandTimeout)
            break;
        AfficheC("TCP SendBuffer command timeout retrying");
    }
    if (r == commandTimeout) {
        /* The socket is full: what did not go is kept and follows on the
         * reader's later passes. */
        garder_reste(wds);
        TCPClearBuffer();
        return noErr;
    }
    TCPClearBuffer();
    if (r != noErr) {
        AfficheNb("# TCPSendBuffer:MyTcpSend = ", r);
        s_dernier = r;
    }
    return r;
}

constinit TCPSendHooks gTCPSend{TCPClearBuffer, TCPAddedToBuffer, TCPSendBuffer};

void TCPEmettre(const char *texte, SInt32 longueur)
{
    if (TCPPlein()) {
        SysBeep(kBipOccupe);
        return;
    }
    if (longueur < 0 || longueur > 0xFFFF || (longueur > 0 && !texte)) {
        AfficheNb("# TCPEmettre:MyTcpSend = ", invalidLength);
        return;
    }
    unsigned char mot[4];
    lg::put_be32(mot, static_cast<std::uint32_t>(longueur));
    wdsEntry wds[3] = {{4, reinterpret_cast<Ptr>(mot)},
                       {static_cast<UInt16>(longueur), const_cast<char *>(texte)},
                       {0, nullptr}};
    s_emissionEnCours = true;
    OSErr r = MyTcpSend(s_stream, wds, 2);
    s_emissionEnCours = false;
    if (r == commandTimeout) {
        garder_reste(wds);
        return;
    }
    if (r != noErr) {
        s_dernier = r;
        AfficheNb("# TCPEmettre:MyTcpSend = ", r);
    }
}

OSErr TCP_Close()
{
    if (s_stream == kTCPNoStream)
        return noErr;
    s_dernier = MyTcpClose(s_stream);
    return s_dernier;
}

OSErr TCPReleaseStream()
{
    liberer_flux();
    return s_dernier;
}

void TCPAbortRelease()
{
    s_dernier = noErr;
    if (s_stream != kTCPNoStream) {
        TCPiopb pb;
        if (MyTcpStatus(s_stream, &pb) == noErr && pb.csParam.status.connectionState != TCPConnectionClosed) {
            AfficheC("TCPAbortRelease:pb.csParam.status.connectionState!=TCPConnectionClosed -> abort");
            s_dernier = MyTcpAbort(s_stream);
            UInt32 debut = TickCount();
            while (TickCount() - debut < kAttenteAbandon)
                (void)WNE(0, nullptr, 1);
        }
    }
    liberer_flux();
}

SInt16 TCPBackground()
{
    SInt16 progres = 0;
    if (!s_reste.empty() && s_stream != kTCPNoStream && envoyer_reste())
        progres = 1;

    if (g_WhyTCPTerminated != 0 && lecture_en_attente()) {
        if (const char *nom = nom_terminaison(g_WhyTCPTerminated))
            afficher("# TCPTerminated:", nom);
        else
            AfficheNb("# g_WhyTCPTerminated ? =", g_WhyTCPTerminated);
        abandonner_lecture();
        liberer_flux();
        return 0;
    }
    if (s_fermeture != 0) {
        s_fermeture = 0;
        abandonner_lecture();
        return 0;
    }
    if (s_autreCode != 0) {
        AfficheNb("# vTCPOtherCode=", s_autreCode);
        s_autreCode = 0;
    }
    if (ICMPAvail) {
        afficher_icmp("# TCPICMPReceived:");
        ICMPAvail = 0;
    }

    if (s_luComplet) {
        s_luComplet = false;
        if (s_phaseLongueur) {
            s_longueur = lg::be32(s_motLongueur.data());
        } else if (s_lecture) {
            s_lecture(s_zone.data(), static_cast<SInt32>(s_longueur));
        }
        s_phaseLongueur = !s_phaseLongueur;
        s_preparerLecture = true;
        progres = 1;
        /* The callback may have ended the link. */
        if (s_stream == kTCPNoStream) {
            abandonner_lecture();
            return progres;
        }
    }

    if (s_preparerLecture) {
        s_preparerLecture = false;
        if (s_phaseLongueur) {
            s_destination = reinterpret_cast<char *>(s_motLongueur.data());
            s_restant = 4;
        } else if (s_longueur == 0) {
            fermer_lien("Zero byte length to read... it's the end");
            return progres;
        } else if (s_longueur > static_cast<UInt32>(kTCPMessageMax)) {
            char ligne[kTxLigneMax];
            std::snprintf(ligne, sizeof ligne, "# TCPBackground: message of %lu bytes refused, link closed",
                          static_cast<unsigned long>(s_longueur));
            fermer_lien(ligne);
            return progres;
        } else {
            s_destination = s_zone.data();
            s_restant = static_cast<SInt32>(s_longueur);
        }
    }

    if (s_restant > 0) {
        TCPiopb pb;
        OSErr r = MyTcpStatus(s_stream, &pb);
        if (r != noErr || pb.csParam.status.connectionState != TCPConnectionEstablished) {
            /* The peer has ended the stream, or it is gone: a message begun
             * can never be completed. */
            if (r != noErr)
                s_dernier = r;
            fermer_lien("# TCPBackground: connection closed by the platform");
            return progres;
        }
        if (pb.csParam.status.amtUnreadData >= s_restant) {
            UInt16 n = static_cast<UInt16>(s_restant);
            r = MyTcpRecv(s_stream, s_destination, &n);
            if (r != noErr || n == 0) {
                s_dernier = r;
                AfficheNb("# TCPBackground:MyTcpRecv = ", r);
                fermer_lien("# TCPBackground: connection closed by the platform");
                return progres;
            }
            s_destination += n;
            s_restant -= n;
            if (s_restant == 0)
                s_luComplet = true;
            progres = 1;
        }
    }
    return progres;
}
