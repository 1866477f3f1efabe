/* The record of the start-up suite's application and the wrappers that
 * note the calls of start-up and shut-down, each running its real handler. */
#include "tests/startup/startup_record.h"

#include "tests/gui/message_box_reader.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/file_hooks.h"
#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/packages.h"

#include <mac/Files.h>
#include <mac/Processes.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <unistd.h>

void lorvo_startup_note(const std::string &line)
{
    const char *path = std::getenv("LORVO_STARTUP_LOG");
    if (!path)
        return;
    /* Opened for each line and appended at once: a child made by fork and
     * a process that ends in the middle leave a whole record. */
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) < 0) {
        /* The test finds the line missing. */
    }
    ::close(fd);
}


/* ---- Wrapped functions ------------------------------------------------------ */

#define LORVO_WRAP(symbol, label, result, params, args) \
    extern "C" result __real_##symbol params;            \
    extern "C" result __wrap_##symbol params             \
    {                                                    \
        lorvo_startup_note(label);                       \
        return __real_##symbol args;                     \
    }
#include "tests/startup/startup_wrapped.def"
#undef LORVO_WRAP

/* The X application's start, noted like the others; the variants that
 * need it then wait for the test or read the fatal box. */
extern "C" int __real__Z12gui_app_initiPPcjPKcPKS2_(int argc, char **argv, unsigned creator, const char *name,
                                                   const char *const *fallbacks);
extern "C" int __wrap__Z12gui_app_initiPPcjPKcPKS2_(int argc, char **argv, unsigned creator, const char *name,
                                                   const char *const *fallbacks)
{
    lorvo_startup_note("gui_app_init");
    const int made = __real__Z12gui_app_initiPPcjPKcPKS2_(argc, argv, creator, name, fallbacks);
    const char *wait = std::getenv("LORVO_STARTUP_WAIT");
    const char *go = std::getenv("LORVO_STARTUP_GO");
    if (wait && std::string(wait) == "gui" && go) {
        lorvo_startup_note("waiting");
        while (::access(go, F_OK) != 0)
            ::usleep(20000);
    }
    const char *box = std::getenv("LORVO_STARTUP_READ_BOX");
    if (box && std::string(box) == "early")
        lorvo_test::arm_message_box_reader();
    return made;
}

/* ---- Wrapped trap slots ------------------------------------------------------ */

namespace {

lg_trap_proc &slot(UInt16 word)
{
    return (word & kLgTrapToolboxBit) ? lg_toolbox_traptable[word & kLgToolboxSlotMask]
                                      : lg_os_traptable[word & kLgOSSlotMask];
}

std::map<UInt16, lg_trap_proc> &originals()
{
    static std::map<UInt16, lg_trap_proc> saved;
    return saved;
}

template <UInt16 Word, typename R, typename... A>
R call_original(A... args)
{
    return reinterpret_cast<R (*)(A...)>(originals()[Word])(args...);
}

template <UInt16 Word, typename R, typename... A>
void wrap(R (*wrapper)(A...))
{
    if (!originals().count(Word))
        originals()[Word] = slot(Word);
    slot(Word) = reinterpret_cast<lg_trap_proc>(wrapper);
}

std::string volume_of(const ParamBlockRec *pb)
{
    return pb ? std::to_string(pb->volumeParam.ioVRefNum) : "nil";
}

void get_mouse(Point *point)
{
    lorvo_startup_note("GetMouse");
    call_original<0xA972, void>(point);
}

void system_task()
{
    lorvo_startup_note("SystemTask");
    call_original<0xA9B4, void>();
}

void exit_to_shell()
{
    lorvo_startup_note("ExitToShell");
    call_original<0xA9F4, void>();
}

SInt32 unload_scrap()
{
    lorvo_startup_note("UnloadScrap");
    return call_original<0xA9FA, SInt32>();
}

OSErr flush_vol(ParamBlockRec *pb)
{
    lorvo_startup_note("PBFlushVol " + volume_of(pb));
    return call_original<0xA013, OSErr>(pb);
}

OSErr eject(ParamBlockRec *pb)
{
    lorvo_startup_note("PBEject " + volume_of(pb));
    return call_original<0xA017, OSErr>(pb);
}

OSErr unmount_vol(ParamBlockRec *pb)
{
    lorvo_startup_note("PBUnmountVol " + volume_of(pb));
    return call_original<0xA00E, OSErr>(pb);
}

void close_res_file(SInt16 refnum)
{
    lorvo_startup_note("CloseResFile " + std::to_string(refnum));
    call_original<0xA99A, void>(refnum);
}

/* The Dialog Manager's start-up, which the Window Manager's calls. */
void init_dialogs(void *resume)
{
    lorvo_startup_note("InitDialogs");
    call_original<0xA97B, void>(resume);
}

} // namespace

void lorvo_startup_install_notes()
{
    wrap<0xA972>(&get_mouse);
    wrap<0xA9B4>(&system_task);
    wrap<0xA9F4>(&exit_to_shell);
    /* The calls of the shut-down; the application makes none of them
     * itself after it has started, but for the scrap's. */
    wrap<0xA9FA>(&unload_scrap);
    wrap<0xA013>(&flush_vol);
    wrap<0xA017>(&eject);
    wrap<0xA00E>(&unmount_vol);
    wrap<0xA99A>(&close_res_file);
    wrap<0xA97B>(&init_dialogs);
    lorvo_startup_note_app_dialog();
}

/* ---- The application dialog -------------------------------------------------- */

namespace {

bool (*real_app_dialog)(ConstStr255Param prompt, FSSpec *chosen) = nullptr;

/* The real Standard File dialog that asks the user for the application,
 * noted with the user's answer (the test answers it on the display). */
bool noted_app_dialog(ConstStr255Param prompt, FSSpec *chosen)
{
    lorvo_startup_note("application dialog");
    const bool picked = real_app_dialog(prompt, chosen);
    lorvo_startup_note(picked ? "application dialog chose" : "application dialog cancelled");
    return picked;
}

} // namespace

void lorvo_startup_note_app_dialog()
{
    if (real_app_dialog)
        return;
    real_app_dialog = lg_file_app_dialog_hook;
    lg_file_app_dialog_hook = noted_app_dialog;
}
