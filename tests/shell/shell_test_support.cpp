#include "tests/shell/shell_test_support.h"

#include "tests/gui/app_start.h"
#include "tests/gui/mac_side.h"

#include "resources/startup_table.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"

#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "toolbox/ui/dialog_internal.h"

#include <mac/Dialogs.h>
#include <mac/Fonts.h>
#include <mac/LowMem.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>

#include <cstring>

namespace lorvo_test {

P::P(const std::string &s)
{
    const std::size_t n = s.size() > 255 ? 255 : s.size();
    bytes[0] = static_cast<unsigned char>(n);
    std::memcpy(bytes + 1, s.data(), n);
}

std::string from_p(const unsigned char *p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

PatchedCalls &patched()
{
    static PatchedCalls u;
    return u;
}

namespace {

/* Each new window a little further down and right, so that none hides
 * another on the shared screen. */
Rect next_bounds()
{
    static SInt16 n = 0;
    const SInt16 d = static_cast<SInt16>(40 + (n++ % 12) * 16);
    return Rect{static_cast<SInt16>(d + 20), d, static_cast<SInt16>(d + 180), static_cast<SInt16>(d + 260)};
}

void put_be16(std::vector<UInt8> &b, SInt16 v)
{
    b.push_back(static_cast<UInt8>(static_cast<UInt16>(v) >> 8));
    b.push_back(static_cast<UInt8>(v & 0xFF));
}

} // namespace

TestWindow::TestWindow(SInt16 procID, bool visible)
{
    const Rect r = next_bounds();
    w = NewCWindow(nullptr, &r, P("Shell test"), visible, procID, reinterpret_cast<WindowPtr>(-1), true, 0);
}

TestWindow::~TestWindow()
{
    if (w)
        DisposeWindow(w);
}

TestDialog::TestDialog(SInt16 procID, const std::vector<SInt16> &types)
{
    /* The items as a 'DITL' resource holds them: the count less one, then
     * per item a handle slot, its rectangle, its type and its text. */
    std::vector<UInt8> b;
    put_be16(b, static_cast<SInt16>(types.size() - 1));
    SInt16 top = 10;
    for (SInt16 t : types) {
        b.insert(b.end(), 4, 0);
        for (SInt16 v : {top, SInt16{10}, static_cast<SInt16>(top + 16), SInt16{200}})
            put_be16(b, v);
        b.push_back(static_cast<UInt8>(t));
        b.push_back(4);
        for (char c : std::string("Item"))
            b.push_back(static_cast<UInt8>(c));
        top = static_cast<SInt16>(top + 20);
    }
    Handle items = NewHandle(static_cast<Size>(b.size()));
    std::memcpy(*items, b.data(), b.size());
    const Rect r = next_bounds();
    d = NewDialog(nullptr, &r, P(""), true, procID, reinterpret_cast<WindowPtr>(-1), false, 0, items);
}

TestDialog::~TestDialog()
{
    if (d)
        DisposeDialog(d);
}

namespace {

void note(const std::string &s)
{
    patched().calls.push_back(s);
}

/* The text of ^0 to ^3 as the real ParamText left them. */
std::string param(char digit)
{
    const UInt8 caret[] = {'^', static_cast<UInt8>(digit)};
    Handle text = lg_dialog_resolve_bytes(caret, sizeof caret);
    if (!text)
        return "";
    std::string s(*text, static_cast<std::size_t>(GetHandleSize(text)));
    DisposeHandle(text);
    return s;
}

/* Alert records the parameters it would show and its resource, instead of
 * holding the test in a modal loop. */
SInt16 recording_alert(SInt16 id, ModalFilterUPP)
{
    patched().params.push_back(param('0'));
    note("ParamText " + param('0') + "|" + param('1') + "|" + param('2') + "|" + param('3'));
    note("Alert " + std::to_string(id));
    return 1;
}

Boolean scripted_waitnextevent(EventMask, EventRecord *e, UInt32 sleep, RgnHandle)
{
    PatchedCalls &u = patched();
    u.sleeps.push_back(sleep);
    if (u.events.empty()) {
        *e = EventRecord{};
        return false;
    }
    *e = u.events.front();
    u.events.pop_front();
    return e->what != nullEvent;
}

} // namespace

SInt16 open_programme_resources()
{
    static SInt16 programme = 0;
    if (!programme) {
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            if (f->kind == kLgMemfileApplication &&
                lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &programme) != noErr)
                programme = 0;
        }
    }
    return programme;
}

void ShellTest::SetUp()
{
    ASSERT_TRUE(start_gui_app("X11"));
    start_toolbox_once();
    /* The program's own resources above the System file, as the launch of
     * the program opens them; once per process. */
    const SInt16 programme = open_programme_resources();
    ASSERT_GT(programme, 0);
    /* The OS utilities as start-up readies them: the Gestalt selectors
     * that SysEnvirons reads. */
    static const OSErr utilitaires = lg_osutil_initutil();
    (void)utilitaires;
    UseResFile(programme);
    ModelTest::SetUp();
    /* The console's field is a real TextEdit record; the port calls are
     * QuickDraw's. */
    use_quickdraw_port_calls();
    patched() = PatchedCalls{};
    DoubleTime = 20;
    start_shell_events();
    patch_slots();
    (void)take_console();
}

void ShellTest::TearDown()
{
    ClearMenuBar();
    ModelTest::TearDown();
}

void ShellTest::patch_slots()
{
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&recording_alert), 0xA985 & 0x3FF, kToolboxTrapType);
    if (!patched().real_wait)
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&scripted_waitnextevent), 0xA860 & 0x3FF,
                        kToolboxTrapType);
}

EventRecord key_event(char c, std::uint16_t modifiers, std::uint8_t key_code)
{
    EventRecord e{};
    e.what = keyDown;
    e.message = static_cast<std::uintptr_t>(static_cast<unsigned char>(c)) | (std::uintptr_t{key_code} << 8);
    e.modifiers = modifiers;
    return e;
}

void start_toolbox_once()
{
    static const bool toolbox = [] {
        InitGraf(nullptr);
        InitFonts();
        InitWindows();
        TEInit();
        return true;
    }();
    (void)toolbox;
}

void use_quickdraw_port_calls()
{
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA874 & 0x3FF]), 0xA874 & 0x3FF,
                    kToolboxTrapType);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA873 & 0x3FF]), 0xA873 & 0x3FF,
                    kToolboxTrapType);
}

void start_shell_events()
{
    InitMenus();
    ClearMenuBar();
    SqTachesInit();
    SqWindowsInit();
    SqMenusInit();
    SqSetFiltre(false);
    SqSetEventMask(0xFFFF);
    SqSetDlogMask(0x016B);
    SqOublieClics();
}

} // namespace lorvo_test
