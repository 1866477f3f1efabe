/* The editor's program: the emulation brought up, the shell, the
 * preferences and every module started in their order, then the main loop
 * until the quit sequence ends it. */
#include "editor/shell/about.h"
#include "editor/shell/cursor.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/menus.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/tools.h"

#include "editor/model/console.h"
#include "editor/model/formalism.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/services.h"

#include "resources/startup_table.h"
#include "toolbox/core/startup.h"
#include "toolbox/ui/dialog.h"

#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr OSType kCreateur = 0x575A4B53; /* 'WZKS' */
/* The Platform menu with the TCP hosts' menu: TCP is the only link. */
constexpr SInt16 kModePlateforme = 2;
constexpr UInt8 kStageRelease = 128;

const char *const kRessourcesDeSecours[] = {"*menuManager.background: grey", "*foreground: black", nullptr};

void alerte_et_fin(const char *texte)
{
    Str255 p;
    const std::size_t n = std::strlen(texte);
    p[0] = static_cast<UInt8>(n);
    std::memcpy(p + 1, texte, n);
    SqAlert(p);
    /* A refusal ends the program as a failure, whatever ExitToShell would
     * tell whoever started it. */
    std::exit(1);
}

void ligne_apparence()
{
    if (!resultatsDetailles || g_stage == kStageRelease)
        return;
    const UInt32 v = static_cast<UInt16>(SqEnvAppearanceVersion());
    if (v == 0) {
        AfficheC("Appearance not available");
        return;
    }
    char ligne[64];
    std::snprintf(ligne, sizeof ligne, "Appearance API version %" PRId32 ".%" PRId32 ".%" PRId32,
                  static_cast<SInt32>(v >> 8), static_cast<SInt32>((v >> 4) & 0xF), static_cast<SInt32>(v & 0xF));
    AfficheC(ligne);
}

} // namespace

int LorvoMain(int argc, char **argv)
{
    lg_darudivo_init_block bloc{};
    bloc.flags = 39 | kLgInitModalHook;
    bloc.creator = kCreateur;
    bloc.name = "lorvo";
    bloc.fallbacks = kRessourcesDeSecours;
    /* The documents stay drawn under the print dialogs. */
    bloc.defaultModalHook = reinterpret_cast<ProcPtr>(&SqDefaultModalHook);
    bloc.memfiles = lorvo_startup_table();
    if (lg_darudivo_init(argc, argv, &bloc) != 0)
        std::exit(1);
    lg_darudivo_use_native_alerts(1, 1);
    MaxApplZone();
    g_appResFile = CurResFile();
    SqInit();
    if (!SqEnvCorrect())
        alerte_et_fin("Lorvo needs 7.0 System or greater.");
    SqReadLorvoVersion();
    ApStartingWindowBegin();
    BaInit();
    (void)MAE_Init();
    PfInit();
    if (PfOpenPrefFile() != noErr)
        alerte_et_fin("Lorvo Cannot open Lorvo Prefs.");
    PfCopyName(g_nomUtilisateur);

    TxInit();
    MnInit();
    VuInit();
    ClInit();
    WiInit();
    CuInit();
    CmInit();
    MFInit();
    DaInit();
    EsInit();
    OiInit();
    PrInit();
    MDInit();
    RmInit();
    MnInitEnd();
    MAInit();
    MAInitUI(kModePlateforme);

    ligne_apparence();
    ApStartingWindowEnd();
    InitCursor();
    SqMain();
    (void)PfSavePrefs();
    PfClosePrefFile();
    return 0;
}
