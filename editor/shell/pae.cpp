/* Apple events posted to the program itself. */
#include "editor/shell/pae.h"

#include "editor/model/console.h"

#include <mac/AppleEvents.h>
#include <mac/Processes.h>

namespace {

// Builds an Apple event, addresses it to the running process and sends it without waiting for a
// reply. PAE_PostQuit and PAE_PostODoc both get their event from cree and hand it to envoie, which
// disposes of it. Between the two calls the event belongs to the poster, which must free it on
// failure. Each failed step is reported with its own prefix and its error is returned.
constexpr AEEventClass kCoreEventClass = 0x61657674; /* 'aevt' */
constexpr AEEventID kQuitID = 0x71756974;            /* 'quit' */
constexpr AEEventID kOpenDocumentsID = 0x6F646F63;   /* 'odoc' */
// Time-out given to AESend, in ticks of a sixtieth of a second: 120 is about two seconds.
constexpr SInt32 kDelai = 120;

/* Reports a failed step with its prefix; the error. */
OSErr echec(const char *prefixe, OSErr err)
{
    AfficheNb(prefixe, err);
    return err;
}

/* An event of the core class addressed to the current process. */
OSErr cree(AEEventID id, const char *prefixeDesc, const char *prefixeEvent, AppleEvent *evenement)
{
    const ProcessSerialNumber soi{0, kCurrentProcess};
    AEAddressDesc cible{};
    OSErr err = AECreateDesc(typeProcessSerialNumber, &soi, sizeof soi, &cible);
    if (err != noErr)
        return echec(prefixeDesc, err);
    // The event takes a copy of the address, so the descriptor is freed right after, whether this
    // succeeded or not.
    err = AECreateAppleEvent(kCoreEventClass, id, &cible, kAutoGenerateReturnID, kAnyTransactionID, evenement);
    (void)AEDisposeDesc(&cible);
    if (err != noErr)
        return echec(prefixeEvent, err);
    return noErr;
}

// Takes over the event: it is disposed of even when sending fails, so callers must not free it
// again.
OSErr envoie(AppleEvent *evenement, const char *prefixe)
{
    const OSErr err = AESend(evenement, nullptr, kAENoReply, kAENormalPriority, kDelai, nullptr, nullptr);
    (void)AEDisposeDesc(evenement);
    if (err != noErr)
        return echec(prefixe, err);
    return noErr;
}

} // namespace

OSErr PAE_PostQuit()
{
    AppleEvent evenement{};
    const OSErr err = cree(kQuitID, "MAE_PostQuit:AECreateDesc ", "MAE_PostQuit:AECreateAppleEvent ", &evenement);
    if (err != noErr)
        return err;
    return envoie(&evenement, "MAE_PostQuit:AESend ");
}

OSErr PAE_PostODoc(const FSSpec *spec)
{
    AppleEvent evenement{};
    OSErr err = cree(kOpenDocumentsID, "PAE_PostODoc:AECreateDesc ", "PAE_PostODoc:AECreateAppleEvent ", &evenement);
    if (err != noErr)
        return err;
    AEDescList liste{};
    err = AECreateList(nullptr, 0, false, &liste);
    if (err != noErr) {
        (void)AEDisposeDesc(&evenement);
        return echec("PAE_PostODoc:AECreateList ", err);
    }
    // Index 0 appends to the list, which then holds this one file.
    err = AEPutPtr(&liste, 0, typeFSS, spec, sizeof(FSSpec));
    if (err == noErr) {
        // The list is copied into the event as its direct object, so it can be freed below in both
        // cases.
        err = AEPutParamDesc(&evenement, keyDirectObject, &liste);
        if (err != noErr)
            echec("PAE_PostODoc:AEPutParamDesc ", err);
    } else {
        echec("PAE_PostODoc:AEPutPtr ", err);
    }
    (void)AEDisposeDesc(&liste);
    if (err != noErr) {
        (void)AEDisposeDesc(&evenement);
        return err;
    }
    return envoie(&evenement, "PAE_PostODoc:AESend ");
}

// There is nothing to prepare, so this succeeds every time.
OSErr PAE_Init()
{
    return noErr;
}
