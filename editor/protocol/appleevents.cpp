/* The Apple-event handlers. Documents named at launch and those chosen in
 * the open dialogs arrive as open-documents events sent to the program
 * itself; each is opened through the model file reader. */
#include "editor/model/pstring.h"
#include "editor/protocol/appleevents.h"

#include "editor/model/console.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/modelfile.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/sq.h"

#include <mac/TextUtils.h>

#include <cstring>

namespace {

enum : SInt16 { kStrMessages = 3, kStrRoot = 2 };
enum : OSErr { kAEHandlerRefused = -1711, kAEParamMissed = -1715 };

// Set by the first open-application event and not cleared in this code; a repeat is only reported,
// and still answered with noErr.
bool g_oappRecu = false;

/* Only a missed-keyword attribute that is not there passes: the handler
 * took every required parameter. */
OSErr requisLus(const AppleEvent *evenement, const char *message)
{
    // A null buffer of size 0 asks only whether the attribute exists, not for its value. Any
    // result but errAEDescNotFound, noErr included, counts as a missed parameter.
    DescType type = 0;
    Size taille = 0;
    const OSErr err = AEGetAttributePtr(evenement, keyMissedKeywordAttr, typeWildCard, &type, nullptr, 0, &taille);
    if (err == errAEDescNotFound)
        return noErr;
    AfficheNb(message, kAEParamMissed);
    return kAEParamMissed;
}

} // namespace

void MAInit()
{
}

OSErr MAE_Init()
{
    struct Gestionnaire {
        AEEventClass classe;
        AEEventID id;
        AEEventHandlerUPP proc;
        const char *message;
    };
    static const Gestionnaire table[] = {
        {kCoreEventClass, kAEOpenApplication, MAE_OApp, "MAE_Init:AEInstallEventHandler:kAEOpenApplication"},
        {kCoreEventClass, kAEOpenDocuments, MAE_ODoc, "MAE_Init:AEInstallEventHandler:kAEOpenDocuments"},
        {kCoreEventClass, kAEPrintDocumentsID, MAE_PDoc, "MAE_Init:AEInstallEventHandler:kAEPrintDocuments"},
        {kCoreEventClass, kAEQuitApplication, MAE_Quit, "MAE_Init:AEInstallEventHandler:kAEQuitApplication"},
        {kAppearanceClass, kAEThemeSwitchID, MAE_ThemeSwitch, "MAE_Init:AEInstallEventHandler:kAEThemeSwitch"},
    };
    // The false flag puts each handler in the application's own dispatch table, not the system's.
    // The loop stops at the first failure, and handlers installed before it stay in place.
    for (const Gestionnaire &g : table) {
        const OSErr err = AEInstallEventHandler(g.classe, g.id, g.proc, 0, false);
        if (err != noErr) {
            AfficheNb(g.message, err);
            return err;
        }
    }
    return noErr;
}

OSErr MAE_OApp(const AppleEvent *, AppleEvent *, SRefCon)
{
    if (g_oappRecu)
        TxPutErrorMessage("MAE OApp: Lorvo receives more than one Open Application Apple event");
    g_oappRecu = true;
    return noErr;
}

OSErr MAE_ODoc(const AppleEvent *evenement, AppleEvent *, SRefCon)
{
    AEDescList liste{};
    // Asking for typeAEList coerces a lone document into a list of one item, so the loop below
    // serves both cases. The descriptor is ours from here and must be disposed of on every way
    // out.
    OSErr err = AEGetParamDesc(evenement, keyDirectObject, typeAEList, &liste);
    if (err != noErr) {
        AfficheNb("MAE ODoc:AEGetParamDesc", err);
        return err;
    }
    // Must follow the read of the direct object: the attribute names a required parameter not yet
    // read, so an earlier check would refuse every valid event.
    err = requisLus(evenement, "MAE ODoc:MAE_GotRequiredParams ");
    SInt32 nombre = 0;
    if (err == noErr) {
        err = AECountItems(&liste, &nombre);
        if (err != noErr)
            AfficheNb("MAE ODoc:AECountItems ", err);
    }
    if (err != noErr) {
        AEDisposeDesc(&liste);
        return err;
    }
    Str255 racine;
    racine[0] = 0;
    GetIndString(racine, kStrMessages, kStrRoot);
    // GetIndString gives an empty string when the resource is missing; the Pascal string is then
    // built by hand, length byte 4 and four characters.
    if (racine[0] == 0) {
        racine[0] = 4;
        std::memcpy(racine + 1, "root", 4);
    }
    // Apple-event lists count from 1. A failing document does not stop the ones after it, and its
    // error is not returned to the sender.
    for (SInt32 i = 1; i <= nombre; ++i) {
        FSSpec spec{};
        AEKeyword mot = 0;
        DescType type = 0;
        Size taille = 0;
        err = AEGetNthPtr(&liste, i, typeFSS, &mot, &type, &spec, sizeof spec, &taille);
        if (err != noErr) {
            AfficheNb("MAE ODoc:AEGetNthPtr", err);
            continue;
        }
        // Each document gets a fresh context, named before the reader uses it.
        MContext contexte;
        McInitMContext(&contexte);
        McSetName(&contexte, racine);
        err = FlOpenFile(&contexte, 0, &spec);
        // A file joins the open list only if the reader succeeded and also left a file in the
        // context.
        if (err == noErr && McGetFichier(&contexte)) {
            FiAddInOpenFileList(McGetFichier(&contexte));
            MFUpdateFormalism(McGetFormalism(&contexte));
        } else if (err == memFullErr) {
            Str255 texte;
            StrPCCpy(texte, "Not enough memory, could not complete the operation.");
            SqAlert(texte);
        }
    }
    AEDisposeDesc(&liste);
    return noErr;
}

OSErr MAE_PDoc(const AppleEvent *, AppleEvent *, SRefCon)
{
    AfficheC("MAE PDoc");
    return errAEEventNotHandled;
}

OSErr MAE_Quit(const AppleEvent *evenement, AppleEvent *, SRefCon)
{
    const OSErr err = requisLus(evenement, "MAE_Quit:MAE_GotRequiredParams ");
    if (err != noErr)
        return err;
    // A non-zero result abandons the quit before UtFin and MnQuitter run, and the sender gets the
    // refusal code.
    if (FiCloseAll())
        return kAEHandlerRefused;
    UtFin();
    MnQuitter();
    return noErr;
}

OSErr MAE_ThemeSwitch(const AppleEvent *evenement, AppleEvent *, SRefCon)
{
    const OSErr err = requisLus(evenement, "MAE_ThemeSwitch:MAE_GotRequiredParams ");
    if (err != noErr)
        return err;
    AfficheC("MAE_ThemeSwitch");
    return noErr;
}
