/* The shell's start-up and the environment it probes once: the classic
 * Toolbox initialisation, the limits windows may grow and be dragged to,
 * the managers present, and the program's version resources. */
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"

#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"

#include <mac/Appearance.h>
#include <mac/Dialogs.h>
#include <mac/Fonts.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static SInt16 sqEnvAppearanceVersion();

SInt16 g_appResFile = 0;
UInt8 g_stage = 0;
SInt16 g_countryCode = 0;
UInt8 g_ellipses = 201;
UInt8 g_bullet = 165;
Str255 g_lorvo = {0};
Str255 g_versionLorvo = {0};
Str255 g_nomUtilisateur = {0};

namespace {

constexpr OSType kGestaltAppearance = 0x61707072;     /* 'appr' */
constexpr OSType kGestaltAppearanceVers = 0x61707672; /* 'apvr' */
constexpr OSType kGestaltDrag = 0x64726167;           /* 'drag' */
constexpr OSType kGestaltIcon = 0x69636F6E;           /* 'icon' */
constexpr OSType kGestaltTE = 0x74652020;             /* 'te  ' */
constexpr OSType kGestaltAUX = 0x612F7578;            /* 'a/ux' */
constexpr OSType kGestaltATalk = 0x61746C6B;          /* 'atlk' */
constexpr ResType kVers = 0x76657273;                 /* 'vers' */
constexpr ResType kWZKM = 0x575A4B4D;                 /* 'WZKM' */

constexpr SInt16 kRegionSansAccents = 14;

struct Environnement {
    SysEnvRec sys{};
    GrafPtr ecran = nullptr;
    SInt16 hauteurMenus = 0;
    Rect grow{};
    Rect drag{};
    UInt8 dragManager = 0;
    SInt16 apparence = 0;
    bool enregistre = false; /* registered as an Appearance client */
};
Environnement g_env;

void sonde_apparence()
{
    std::intptr_t reponse = 0;
    g_env.apparence = 0;
    if (Gestalt(kGestaltAppearance, &reponse) != noErr)
        return;
    std::intptr_t version = 0;
    g_env.apparence = Gestalt(kGestaltAppearanceVers, &version) == noErr ? static_cast<SInt16>(version) : 0x100;
    if (RegisterAppearanceClient() != noErr) {
        g_env.apparence = 0;
        return;
    }
    g_env.enregistre = true;
}

} // namespace

void SqEnvironInit()
{
    SysEnvirons(2, &g_env.sys);
    GetWMgrPort(&g_env.ecran);
    g_env.hauteurMenus = GetMBarHeight();
    const Rect ecran = g_env.ecran ? g_env.ecran->portRect : Rect{};
    g_env.grow = Rect{180, 310, static_cast<SInt16>(ecran.bottom - g_env.hauteurMenus), ecran.right};
    RgnHandle bureau = GetGrayRgn();
    if (bureau && *bureau) {
        g_env.drag = (**bureau).rgnBBox;
        InsetRect(&g_env.drag, 4, 4);
    }
    std::intptr_t reponse = 0;
    g_env.dragManager = Gestalt(kGestaltDrag, &reponse) == noErr && (reponse & 1) ? 1 : 0;
    sonde_apparence();
    /* Asked as the probe always has; the answer serves nobody. */
    (void)Gestalt(kGestaltIcon, &reponse);
}

Boolean SqEnvCorrect()
{
    return g_env.sys.systemVersion >= 0x0700;
}

void SqEnvGetGrowRect(Rect *rect)
{
    if (rect)
        *rect = g_env.grow;
}

void SqEnvGetDragRect(Rect *rect)
{
    if (rect)
        *rect = g_env.drag;
}

GrafPtr SqEnvGetMainScreenPort()
{
    return g_env.ecran;
}

SInt16 SqEnvGetMenuBarHeight()
{
    return g_env.hauteurMenus;
}

Boolean SqEnvHasColor()
{
    return g_env.sys.hasColorQD;
}

Boolean SqEnvMacSmall()
{
    return g_env.sys.machineType < 4;
}

Boolean SqEnvDragManagerPresent()
{
    return g_env.dragManager;
}

static SInt16 sqEnvAppearanceVersion()
{
    return g_env.apparence;
}

Boolean SqEnvTEFeatureFlag()
{
    std::intptr_t reponse = 0;
    return Gestalt(kGestaltTE, &reponse) == noErr && reponse > 3;
}

Boolean SqEnvMAE_1_0_Present()
{
    std::intptr_t aux = 0;
    std::intptr_t atalk = 0;
    if (Gestalt(kGestaltAUX, &aux) != noErr || Gestalt(kGestaltATalk, &atalk) != noErr)
        return false;
    return atalk == 0;
}

void SqCalculateAppearanceVersion(Boolean on)
{
    if (!on) {
        if (g_env.enregistre) {
            (void)UnregisterAppearanceClient();
            g_env.enregistre = false;
        }
        g_env.apparence = 0;
        return;
    }
    sonde_apparence();
}

void SqReadVersion()
{
    g_stage = 0;
    g_countryCode = 0;
    Handle h = GetResource(kVers, 1);
    if (!h || !*h || GetHandleSize(h) < 6) {
        TxPutErrorMessage("Sq Version:resource  vers id 1==NULL");
    } else {
        const auto *v = reinterpret_cast<const UInt8 *>(*h);
        g_stage = v[2];
        g_countryCode = static_cast<SInt16>((v[4] << 8) | v[5]);
    }
    const bool sansAccents = g_countryCode == kRegionSansAccents;
    g_ellipses = sansAccents ? 255 : 201;
    g_bullet = sansAccents ? 19 : 165;
}

void SqReadLorvoVersion()
{
    GetIndString(g_versionLorvo, 1, 1);
    Handle h = GetResource(kWZKM, 0);
    if (!h || !*h) {
        TxPutErrorMessage("Ut Version:resource WZKM id 0==NULL");
        return;
    }
    HLock(h);
    const auto *p = reinterpret_cast<const UInt8 *>(*h);
    const Size taille = GetHandleSize(h);
    /* The length byte never promises more than the resource holds. */
    const Size n = taille < 1 ? 0 : std::min<Size>(p[0], taille - 1);
    g_lorvo[0] = static_cast<UInt8>(n);
    std::memcpy(g_lorvo + 1, p + 1, static_cast<std::size_t>(n));
    HUnlock(h);
    ReleaseResource(h);
}

void SqInit()
{
    MaxApplZone();
    ListeInit();
    /* The address of the application's QuickDraw globals, as the Toolbox
     * expects it; the emulation keeps its own. */
    static GrafPtr globales = nullptr;
    InitGraf(&globales);
    InitFonts();
    FlushEvents(static_cast<EventMask>(0xFF7F), 0);
    InitWindows();
    InitMenus();
    SqTachesInit();
    TEInit();
    SqEnvironInit();
    SqWindowsInit();
    InitDialogs(nullptr);
    InitPack(0);
    InitCursor();
    /* The version resource is read before the dialog fonts, which depend
     * on its region code. */
    SqReadVersion();
    DiInit();
    SqMenusInit();
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.SqEnvAppearanceVersion = sqEnvAppearanceVersion;
});

} // namespace
