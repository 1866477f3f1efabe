/* The core alone, as a program without the layers above it links it: the
 * host table's empty slots answer as a machine without a display, the File
 * Manager's calls as a machine without volumes, and the hooks carry the
 * lower managers' news to whoever set them. */
#include "toolbox/core/base.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The tests read the function tables behind lg_host and lg_files with nothing installed, then
// install a partial host table, and last set two hooks by hand. The hook tests put their hook back
// to null, but the counting beep stays in the host table for the rest of the run. Hooks and slots
// are plain function pointers without a context, so what they see is recorded in variables at file
// scope. host_name gives the prefix expected in display names, or an empty string if the system
// call fails.
std::string host_name()
{
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    // A name cut short by gethostname need not be terminated, so the last byte is set here in any
    // case.
    host[sizeof host - 1] = '\0';
    return host;
}

} // namespace

TEST(HostDisplayless, SlotsAnswerAsAMachineWithoutDisplay)
{
    const lg_host_table &host = lg_host();
    EXPECT_EQ(host.version, kLgHostTableVersion);
    EXPECT_EQ(host.app_get(kGaMenuBarHeight, 0, 0), 0);
    // A timer number of 0 stands for no timer.
    EXPECT_EQ(host.add_timer(10, [](void *, std::uintptr_t) {}, nullptr), 0u);
    EXPECT_EQ(host.cursor_create(), nullptr);
    EXPECT_EQ(host.kchr_cache(), nullptr);
    EventRecord *none = nullptr;
    // The record pointer is null, so the slot has to answer without writing an event.
    EXPECT_EQ(host.os_event_avail(-1, none), 255);
    EXPECT_EQ(host.nm_install(nullptr), noErr);
    EXPECT_EQ(host.nm_remove(nullptr), noErr);
    Str255 family = {3, 'a', 'b', 'c'};
    host.shape_sys_pref_font_family(family, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(family + 1), family[0]), "abc");
    /* The rest have nothing to answer: they return, and nothing waits. */
    host.beep();
    host.block(60);
    host.remove_timer(1);
    host.app_set(kGaCursor, 0, 0);
    host.cursor_set(nullptr, kGkKind, -1, 0);
    host.cursor_free(nullptr);
    host.set_kchr(nullptr);
    const UInt8 samples[4] = {0x80, 0x90, 0x70, 0x80};
    host.play_sound(samples, sizeof samples, 11025.0);
    host.shape_font_init();
}

TEST(HostDisplayless, MessageIsOneLineOnStandardError)
{
    ::testing::internal::CaptureStderr();
    lg_host().message("Title", "a text");
    // Null title and text are printed as empty strings, which leaves only the separator and the
    // line end.
    lg_host().message(nullptr, nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Title: a text\n: \n");
}

TEST(HostDisplayless, FatalErrorIsWrittenToStandardError)
{
    EXPECT_EXIT(lg_error("no display, code %d", -50), ::testing::ExitedWithCode(1),
                "^Fatal Error: no display, code -50\n$");
}

TEST(HostDisplayless, DisplayNameComesFromTheEnvironment)
{
    const char *saved = std::getenv("DISPLAY");
    // The value is copied because setenv and unsetenv may invalidate the pointer from getenv.
    // Afterwards saved only tells whether the variable was set at all.
    const std::string kept = saved ? saved : "";
    struct Case {
        const char *display;
        std::string name;
    };
    // A display without a host part gets this machine's name in front, one that names a host stays
    // as it is, and an unset variable gives an empty name.
    const std::vector<Case> cases = {
        {":7", host_name() + ":7"},
        {"other:1.0", "other:1.0"},
        {nullptr, ""},
    };
    for (const Case &c : cases) {
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        else
            unsetenv("DISPLAY");
        EXPECT_EQ(lg_host().display_name(), c.name) << (c.display ? c.display : "(unset)");
    }
    if (saved)
        setenv("DISPLAY", kept.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST(HostDisplayless, FileCallsAnswerAsAMachineWithoutVolumes)
{
    FSSpec spec{};
    EXPECT_EQ(lg_files().native_to_fsspec("/tmp", &spec), nsvErr);
    SInt16 ref = 7;
    const UInt8 name[] = {3, 'S', 'y', 's'};
    EXPECT_EQ(lg_files().open_in_memory_file(name, nullptr, 0, true, &ref), nsvErr);
    LgForkStamp stamp;
    EXPECT_EQ(lg_files().fork_stamp(1, &stamp), extFSErr);
    // The old contents make sure that the empty path found afterwards was written by the slot.
    char path[kLgPathMax] = "left over";
    EXPECT_EQ(lg_files().floppy_status(path, 1), 0);
    EXPECT_STREQ(path, "");
    /* Path canonicalization asks for the floppy device first. */
    char out[kLgPathMax];
    ASSERT_EQ(lg_base_canonicalize_path("/", out), noErr);
    EXPECT_STREQ(out, "/");
}

namespace {

int beeps = 0;
void counted_beep()
{
    ++beeps;
}

std::vector<const void *> disposed;
void note_disposed(const void *p)
{
    disposed.push_back(p);
}

std::vector<Handle> released;
void note_released(Handle h)
{
    released.push_back(h);
}

} // namespace

TEST(HostInstall, FillsOnlyTheSlotsGiven)
{
    // Value-initialised, so the slots not named below are null. lg_host_install takes null as not
    // given and keeps the answer already there.
    lg_host_table part{};
    part.version = kLgHostTableVersion;
    part.beep = counted_beep;
    lg_host_install(part);
    EXPECT_EQ(lg_host().beep, &counted_beep);
    EXPECT_EQ(lg_host().message, &lg_host_message_to_stderr);
    EXPECT_EQ(lg_host().app_get(kGaSysFontSize, 0, 0), 0);
    // Counted as a difference, so the test also holds when it is repeated in one process.
    const int before = beeps;
    lg_host().beep();
    EXPECT_EQ(beeps, before + 1);
}

TEST(HostInstall, RefusesATableOfAnotherVersion)
{
    lg_host_table part{};
    part.version = kLgHostTableVersion + 1;
    part.beep = counted_beep;
    // The refusal ends the program, here a child process, so the parent's table stays untouched.
    EXPECT_EXIT(lg_host_install(part), ::testing::ExitedWithCode(1),
                "^Fatal Error: Host table version 2 installed, 1 expected\n$");
}

TEST(HostHooks, DisposePtrTellsTheHookBeforeTheBlockGoes)
{
    lg_memory_init_globals();
    disposed.clear();
    Ptr p = lg_memory_newptr(16);
    ASSERT_NE(p, nullptr);
    /* Without a hook the pointer simply goes. */
    lg_memory_disposeptr(p);
    EXPECT_EQ(MemErr, noErr);
    EXPECT_TRUE(disposed.empty());

    // Set only now, so that the disposal above shows the path without a hook.
    lg_memory_pointer_disposed_hook = note_disposed;
    Ptr q = lg_memory_newptr(16);
    ASSERT_NE(q, nullptr);
    lg_memory_disposeptr(q);
    EXPECT_EQ(MemErr, noErr);
    ASSERT_EQ(disposed.size(), 1u);
    // Only the address is compared; the block itself is gone and must not be read.
    EXPECT_EQ(disposed[0], q);
    /* A pointer the Memory Manager refuses is no news to anyone. */
    lg_memory_disposeptr(nullptr);
    EXPECT_NE(MemErr, noErr);
    EXPECT_EQ(disposed.size(), 1u);
    lg_memory_pointer_disposed_hook = nullptr;
}

TEST(HostHooks, ReleaseResourceTellsTheHookFirst)
{
    lg_memory_init_globals();
    released.clear();
    Handle h = lg_memory_newhandle(8);
    ASSERT_NE(h, nullptr);
    lg_resource_released_hook = note_released;
    /* No resource file holds it: the Resource Manager refuses it, but the
     * Menu Manager has been told of it first, as on a resource. */
    lg_resource_releaseresource(h);
    // Unlike the hook for disposed pointers, which stays silent when the call is refused, this one
    // runs before the Resource Manager has decided. It must therefore cope with handles that are
    // no resources.
    EXPECT_EQ(ResErr, resNotFound);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], h);
    // A null handle is not passed on, so the hook needs no check for it.
    lg_resource_releaseresource(nullptr);
    EXPECT_EQ(released.size(), 1u);
    lg_resource_released_hook = nullptr;
}
