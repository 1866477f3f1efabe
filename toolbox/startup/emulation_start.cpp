/* The emulation's start-up and shut-down: every manager brought up in its
 * fixed order, the documents named at launch handed to the application as
 * an open or print Apple event, the application launched, and at exit the
 * scrap, the volumes, the resource files, the cursors and the GUI put away.
 *
 * This file reaches every manager, so it is a library of its own, above
 * them all, kept apart from the little that every program of the emulation
 * needs (toolbox/core/startup.cpp). */
#include "toolbox/core/startup.h"
#include "toolbox/startup/steps.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/process.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/script.h"
#include "toolbox/core/segment.h"
#include "toolbox/core/threads.h"
#include "toolbox/core/timer.h"
#include "toolbox/core/toolutils.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/print/device.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/drag.h"
#include "toolbox/ui/packages.h"
#include "toolbox/ui/textedit.h"
#include "toolbox/ui/window.h"

#include <mac/AppleEvents.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Processes.h>
#include <mac/Resources.h>
#include <mac/Scrap.h>
#include <mac/SegLoad.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr SInt16 kAppParmOpen = 0;
constexpr SInt16 kAppParmPrint = 1;
/* The longest document path taken from one item of a list. */
constexpr std::size_t kDocumentPathMax = 1024;
constexpr UInt16 kLaunchControlFlags = 0x0C80;
constexpr SInt8 kDirectoryAttribute = 0x10;
constexpr SInt16 kFilesOpenAttribute = 0x40;

/* The process that registered the exit handler: a child made by fork
 * inherits the registration but must leave the parent's volumes, files and
 * X connection alone. */
pid_t registered_pid = 0;

const lg_darudivo_init_block kEmptyBlock = {};

/* The arguments the X toolkit left: a key's option and its value, or a
 * document alone. Anything else is not understood: one line says which
 * and how the program is called, and the program ends, rather than
 * starting without what its user asked for. */
void take_command_line(const char *program)
{
    lg_base_clear_launch_documents();
    char **args = nullptr;
    const int count = gui_app_arguments_left(&args);
    for (int i = 1; i < count; ++i) {
        const char *arg = args[i];
        if (lg_base_is_key_option(arg)) {
            ++i;
            continue;
        }
        if (arg[0] != '-' && arg[0] != '\0') {
            lg_base_add_launch_document(arg);
            continue;
        }
        const char *slash = std::strrchr(program, '/');
        const char *name = slash ? slash + 1 : program;
        std::fprintf(stderr,
                     "%s: unknown argument \"%s\"; usage: %s [-display name] [-geometry spec] [-setting value]... "
                     "[-open file,...] [-print file,...] [file]...\n",
                     name, arg, name);
        std::fflush(stderr);
        std::_Exit(2);
    }
}

template <typename T>
T field(const lg_darudivo_init_block *block, UInt32 bit, T value)
{
    return (block->flags & bit) ? value : T{};
}

/* The block's fields that the managers read after start-up. */
void copy_options(const lg_darudivo_init_block *block)
{
    LgAppInfo &info = lg_darudivo_app_info;
    info.flags = block->flags;
    info.windowAppSetting = field(block, kLgInitWindowBackground, block->windowBackground);
    info.defaultModalHook = field(block, kLgInitModalHook, block->defaultModalHook);
    info.dialogsDoNotFloat = field(block, kLgInitDialogsDoNotFloat, block->dialogsDoNotFloat);
    info.dialogsTransient = field(block, kLgInitDialogsTransient, block->dialogsTransient);
    info.defaultMenuBarProc = field(block, kLgInitMenuBarProc, block->defaultMenuBarProc);
    info.copyBitsGuiColor = field(block, kLgInitCopyBitsGuiColor, block->copyBitsGuiColor);
    if (info.windowAppSetting)
        lg_base_set_values(kLgCatDisplay, kLgDisplayWindowBackground, "Native", 0);
}

void register_exit_handler()
{
    const pid_t self = getpid();
    if (registered_pid == self)
        return;
    /* A second start in the same process keeps the one registration. */
    const bool registered = registered_pid != 0;
    registered_pid = self;
    if (!registered)
        std::atexit(lg_darudivo_atexit);
}

/* One Unix path into the application parameters, when it names a file. */
void append_document(const std::string &path, SInt16 message)
{
    FSSpec spec{};
    if (lg_darudivo_native_to_fsspec(path.c_str(), &spec) != noErr)
        return;
    WDPBRec wd{};
    wd.ioVRefNum = spec.vRefNum;
    wd.ioWDDirID = spec.parID;
    if (PBOpenWDSync(&wd) != noErr)
        return;
    FInfo finfo{};
    if (FSpGetFInfo(&spec, &finfo) != noErr)
        return;
    lg_segment_append_appparam(message, wd.ioVRefNum, finfo.fdType, spec.name);
}

/* One comma-separated list of Unix paths into the application parameters. */
void append_documents(const char *list, SInt16 message)
{
    const char *p = list;
    while (*p) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char *end = std::strchr(p, ',');
        const std::size_t length = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        const std::string path(p, length < kDocumentPathMax ? length : kDocumentPathMax);
        p = end ? end + 1 : p + length;
        /* An empty item, and the nothing after a final comma, name no
         * document. */
        if (!path.empty())
            append_document(path, message);
    }
}

/* The application's file when it is not the program's own in-memory image:
 * the desktop database's answer for the creator. Ends the process when
 * there is none. */
FSSpec application_file()
{
    FSSpec app{};
    if (!lg_file_dt_get_execution_app(&app, lg_darudivo_app_info.creator))
        ExitToShell();
    CInfoPBRec pb{};
    pb.hFileInfo.ioNamePtr = app.name;
    pb.hFileInfo.ioVRefNum = app.vRefNum;
    pb.hFileInfo.ioDirID = app.parID;
    if (PBGetCatInfoSync(&pb) != noErr)
        lg_error("GetCatInfo failed for <%d,%d,'%.*s'> (note: apps can't live at the volume root yet)", app.vRefNum,
                 static_cast<int>(app.parID), app.name[0], reinterpret_cast<const char *>(app.name + 1));
    if (pb.hFileInfo.ioFlAttrib & kDirectoryAttribute) {
        /* An application folder: the application is the file of the same
         * name inside it. */
        FSSpec inner{};
        if (FSMakeFSSpec(app.vRefNum, pb.dirInfo.ioDrDirID, app.name, &inner) != noErr)
            lg_error("Unable to find file '%.*s' inside directory %.*s", app.name[0],
                     reinterpret_cast<const char *>(app.name + 1), app.name[0],
                     reinterpret_cast<const char *>(app.name + 1));
        app = inner;
    }
    return app;
}

void run(const lg_startup_step &step, lg_startup_context &context)
{
    if (lg_startup_step_hook)
        lg_startup_step_hook(step, context);
    else
        step.run(context);
}

template <std::size_t N>
void run(const lg_startup_step (&steps)[N], lg_startup_context &context)
{
    for (const lg_startup_step &step : steps)
        run(step, context);
}

/* Before any other manager: the trap tables, the low-memory globals, and
 * the main thread made a Mac thread before anything can yield. */
const lg_startup_step kPreInitSteps[] = {
    {"lg_traps_init_tables", [](lg_startup_context &) { lg_traps_init_tables(); }},
    {"lg_memory_init_globals", [](lg_startup_context &) { lg_memory_init_globals(); }},
    {"lg_thread_init", [](lg_startup_context &) { lg_thread_init(); }},
};

/* Every manager in its order, the X application first, the preferred
 * volumes last. */
const lg_startup_step kStartSteps[] = {
    {"lg_base_init_values",
     [](lg_startup_context &c) { lg_base_init_values(c.argc, c.argv, lg_darudivo_app_name()); }},
    {"copy_options", [](lg_startup_context &c) { copy_options(c.block); }},
    {"gui_app_init",
     [](lg_startup_context &c) {
         gui_app_init(c.argc, c.argv, lg_darudivo_app_info.creator, lg_darudivo_app_name(),
                      field(c.block, kLgInitFallbacks, c.block->fallbacks));
     }},
    {"take_command_line",
     [](lg_startup_context &c) {
         take_command_line(c.argc > 0 && c.argv[0] ? c.argv[0] : lg_darudivo_app_name());
     }},
    {"lg_memory_init", [](lg_startup_context &) { lg_memory_init(); }},
    {"lg_resource_memres_init",
     [](lg_startup_context &c) { lg_resource_memres_init(field(c.block, kLgInitMemfiles, c.block->memfiles)); }},
    {"lg_device_init", [](lg_startup_context &) { lg_device_init(); }},
    {"lg_file_initfs", [](lg_startup_context &) { lg_file_initfs(); }},
    {"lg_resource_initresources", [](lg_startup_context &) { lg_resource_initresources(); }},
    {"register_exit_handler", [](lg_startup_context &) { register_exit_handler(); }},
    {"lg_device_init_drivers", [](lg_startup_context &) { lg_device_init_drivers(); }},
    {"lg_util_cursor_init", [](lg_startup_context &) { lg_util_cursor_init(); }},
    {"lg_segment_init", [](lg_startup_context &) { lg_segment_init(); }},
    {"lg_adb_init", [](lg_startup_context &) { lg_adb_init(); }},
    {"lg_event_initevents", [](lg_startup_context &) { lg_event_initevents(); }},
    {"lg_script_init", [](lg_startup_context &) { lg_script_init(); }},
    {"lg_package_initallpacks", [](lg_startup_context &) { lg_package_initallpacks(); }},
    {"lg_control_init", [](lg_startup_context &) { lg_control_init(); }},
    {"lg_qd_initgraf", [](lg_startup_context &) { lg_qd_initgraf(nullptr); }},
    {"lg_window_initwindows", [](lg_startup_context &) { lg_window_initwindows(); }},
    {"lg_font_initfonts", [](lg_startup_context &) { lg_font_initfonts(); }},
    {"lg_text_teinit", [](lg_startup_context &) { lg_text_teinit(); }},
    {"lg_osutil_initutil", [](lg_startup_context &) { lg_osutil_initutil(); }},
    {"lg_timer_init", [](lg_startup_context &) { lg_timer_init(); }},
    {"lg_drag_init", [](lg_startup_context &) { lg_drag_init(); }},
    /* The pointer's place known before the first event. */
    {"first_mouse",
     [](lg_startup_context &) {
         Point mouse;
         GetMouse(&mouse);
     }},
    {"lg_file_pref_vols_mount_all", [](lg_startup_context &) { lg_file_pref_vols_mount_all(); }},
};

const lg_startup_step kLaunchStep = {
    "LaunchApplication", [](lg_startup_context &c) { c.launched = LaunchApplication(c.launch); }};

/* Shut-down's steps after the volumes and the resource files, the last
 * two only while the display is there. */
const lg_startup_step kEjectStep = {"lg_file_pb_eject_vols", [](lg_startup_context &) { lg_file_pb_eject_vols(); }};
const lg_startup_step kGuiEndSteps[] = {
    {"lg_util_cursor_free", [](lg_startup_context &) { lg_util_cursor_free(); }},
    {"gui_app_fini", [](lg_startup_context &) { gui_app_fini(); }},
};

} // namespace

lg_startup_step_runner lg_startup_step_hook = nullptr;

void lg_darudivo_pre_init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CPUFlag = 0;
    /* The scrap is set up on its first use (InfoScrap, LoadScrap). */
    ScrapInfo.scrapState = -1;
    static const char kScrapName[] = "Clipboard";
    ScrapTag[0] = static_cast<UInt8>(sizeof kScrapName - 1);
    std::memcpy(ScrapTag + 1, kScrapName, sizeof kScrapName - 1);
    lg_startup_context context{};
    run(kPreInitSteps, context);
}

SInt32 lg_darudivo_start(int argc, char **argv, const lg_darudivo_init_block *block)
{
    lg_startup_context context{};
    context.argc = argc;
    context.argv = argv;
    context.block = block ? block : &kEmptyBlock;
    lg_base_init_complete = 0;
    lg_darudivo_pre_init();
    run(kStartSteps, context);

    lg_base_init_complete = 1;
    SystemTask();
    return 0;
}

SInt32 lg_darudivo_init(int argc, char **argv, const lg_darudivo_init_block *block)
{
    if (!block)
        block = &kEmptyBlock;
    LgAppInfo &info = lg_darudivo_app_info;
    info.creator = field(block, kLgInitCreator, block->creator);
    lg_process_startup_creator = info.creator;
    std::free(info.name);
    const char *name = field(block, kLgInitName, block->name);
    info.name = strdup(name ? name : "Darudivo");

    lg_darudivo_start(argc, argv, block);
    lg_darudivo_collect_documents();

    FSSpec app{};
    Str63 memname;
    const UInt8 *image = nullptr;
    SInt32 length = 0;
    if (!lg_resource_memres_get_memfile(kLgMemfileApplication, 1, memname, &image, &length))
        app = application_file();

    LaunchParamBlockRec launch{};
    launch.launchBlockID = extendedBlock;
    launch.launchEPBLength = extendedBlockLen;
    launch.launchControlFlags = kLaunchControlFlags;
    launch.launchAppSpec = &app;
    lg_startup_context context{};
    context.argc = argc;
    context.argv = argv;
    context.block = block;
    context.launch = &launch;
    run(kLaunchStep, context);
    const OSErr err = context.launched;

    lg_darudivo_send_document_events();
    if (err != noErr)
        lg_error("Unable to Launch application '%.*s'. err=%d", app.name[0], reinterpret_cast<const char *>(app.name + 1),
                 err);
    return 0;
}

void lg_darudivo_collect_documents()
{
    char *print = nullptr, *open = nullptr;
    lg_base_get_values(kLgCatPrinting, kLgPrintPrint, &print, 0);
    lg_base_get_values(kLgCatVolumes, kLgVolOpen, &open, 0);
    const bool printing = print && print[0];
    /* The paths given alone are documents to open, as the open key's. */
    const bool opening = (open && open[0]) || lg_base_launch_document_count() > 0;
    if (printing && opening) {
        lg_warning("%s", "both printing.print and volumes.open are set: no document is taken");
        return;
    }
    /* The configuration's text may change under the walk (a path is made
     * into an FSSpec through calls that read values): a copy. */
    const std::string list = printing ? print : open ? open : "";
    append_documents(list.c_str(), printing ? kAppParmPrint : kAppParmOpen);
    for (SInt32 i = 0; i < lg_base_launch_document_count(); ++i)
        append_document(lg_base_launch_document(i), kAppParmOpen);
}

void lg_darudivo_send_document_events()
{
    SInt16 message = 0;
    const SInt16 count = lg_segment_appparam_count(&message);
    if (count < 1)
        return;
    ProcessSerialNumber psn{};
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (GetCurrentProcess(&psn) != noErr || GetProcessInformation(&psn, &info) != noErr)
        return;

    AEDescList list{typeNull, nullptr};
    if (AECreateList(nullptr, 0, false, &list) != noErr)
        return;
    for (SInt16 i = 1; i <= count; ++i) {
        AppFile file;
        FSSpec spec{};
        if (lg_segment_get_appparam(i, &file) && FSMakeFSSpec(file.vRefNum, 0, file.fName, &spec) == noErr)
            AEPutPtr(&list, 0, typeFSS, &spec, sizeof spec);
    }
    if (info.processMode & kLgModeHighLevelEvents) {
        const OSType creator = lg_darudivo_app_info.creator;
        AEAddressDesc target{typeNull, nullptr};
        AppleEvent event{typeNull, nullptr};
        AppleEvent reply{typeNull, nullptr};
        if (AECreateDesc(typeApplSignature, &creator, sizeof creator, &target) == noErr &&
            AECreateAppleEvent(kCoreEventClass, message == kAppParmPrint ? kAEPrintDocuments : kAEOpenDocuments,
                               &target, kAutoGenerateReturnID, kAnyTransactionID, &event) == noErr &&
            AEPutParamDesc(&event, keyDirectObject, &list) == noErr)
            AESend(&event, &reply, kAENoReply, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
        AEDisposeDesc(&reply);
        AEDisposeDesc(&event);
        AEDisposeDesc(&target);
    }
    AEDisposeDesc(&list);
}

void lg_darudivo_atexit()
{
    if (!registered_pid || getpid() != registered_pid)
        return;
    lg_base_note_exiting();
    UnloadScrap();

    /* Unmounting a volume renumbers the ones after it: the volumes are
     * listed first, so that every one of them is flushed. */
    std::vector<SInt16> volumes;
    for (SInt16 index = 1;; ++index) {
        ParamBlockRec pb;
        std::memset(&pb, 0, sizeof pb);
        pb.volumeParam.ioVolIndex = index;
        if (PBGetVInfoSync(&pb) != noErr)
            break;
        volumes.push_back(pb.volumeParam.ioVRefNum);
    }
    for (SInt16 vrefnum : volumes) {
        ParamBlockRec pb;
        std::memset(&pb, 0, sizeof pb);
        pb.volumeParam.ioVRefNum = vrefnum;
        if (PBGetVInfoSync(&pb) != noErr)
            continue;
        const bool files_open = pb.volumeParam.ioVAtrb & kFilesOpenAttribute;
        std::memset(&pb, 0, sizeof pb);
        pb.volumeParam.ioVRefNum = vrefnum;
        PBFlushVolSync(&pb);
        if (files_open)
            continue;
        std::memset(&pb, 0, sizeof pb);
        pb.volumeParam.ioVRefNum = vrefnum;
        PBEject(&pb);
        std::memset(&pb, 0, sizeof pb);
        pb.volumeParam.ioVRefNum = vrefnum;
        PBUnmountVol(&pb);
    }

    CloseResFile(0);
    lg_startup_context context{};
    run(kEjectStep, context);
    /* Without the server, the GUI's steps would only fail again. */
    if (gui_app_display_lost())
        return;
    SystemTask();
    run(kGuiEndSteps, context);
}
