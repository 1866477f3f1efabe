#include "tests/shell/shell_test_support.h"

#include "tests/gui/mac_side.h"

#include "resources/startup_table.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"

#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"

#include <mac/Dialogs.h>
#include <mac/LowMem.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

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

UnbuiltCalls &unbuilt()
{
    static UnbuiltCalls u;
    return u;
}

namespace {

void note(const std::string &s)
{
    unbuilt().calls.push_back(s);
}

SInt16 fake_alert(SInt16 id, ModalFilterUPP)
{
    note("Alert " + std::to_string(id));
    return 1;
}

void fake_paramtext(ConstStr255Param a, ConstStr255Param b, ConstStr255Param c, ConstStr255Param d)
{
    unbuilt().params.push_back(from_p(a));
    note("ParamText " + from_p(a) + "|" + from_p(b) + "|" + from_p(c) + "|" + from_p(d));
}

WindowPtr fake_frontwindow()
{
    return unbuilt().front;
}

SInt16 fake_getwvariant(WindowPtr w)
{
    for (HandWindow *h : unbuilt().windows)
        if (h->ptr() == w)
            return h->variant;
    return 0;
}

Boolean fake_isdialogevent(const EventRecord *)
{
    return unbuilt().dialog_event;
}

Boolean fake_dialogselect(const EventRecord *e, DialogPtr *d, SInt16 *item)
{
    note("DialogSelect " + std::to_string(e->what));
    *d = unbuilt().dialog_hit;
    *item = unbuilt().item_hit;
    return unbuilt().item_hit != 0;
}

void fake_getdialogitem(DialogPtr, SInt16 item, SInt16 *type, Handle *h, Rect *r)
{
    note("GetDialogItem " + std::to_string(item));
    *type = unbuilt().item_type;
    *h = nullptr;
    *r = Rect{};
}

SInt16 fake_findwindow(Point, WindowPtr *w)
{
    *w = unbuilt().found;
    return unbuilt().part;
}

void fake_showhide(WindowPtr w)
{
    note("ShowWindow");
    reinterpret_cast<WindowPeek>(w)->visible = 1;
}

void fake_hidewindow(WindowPtr w)
{
    note("HideWindow");
    reinterpret_cast<WindowPeek>(w)->visible = 0;
}

void fake_hilitewindow(WindowPtr, Boolean on)
{
    note(std::string("HiliteWindow ") + (on ? "1" : "0"));
}

void fake_selectwindow(WindowPtr)
{
    note("SelectWindow");
}

Boolean fake_waitnextevent(EventMask, EventRecord *e, UInt32 sleep, RgnHandle)
{
    UnbuiltCalls &u = unbuilt();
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
    mac_init();
    const SInt16 programme = open_programme_resources();
    ASSERT_GT(programme, 0);
    /* The OS utilities as start-up readies them: the Gestalt selectors
     * that SysEnvirons reads. */
    static const OSErr utilitaires = lg_osutil_initutil();
    (void)utilitaires;
    UseResFile(programme);
    ModelTest::SetUp();
    /* The console's field is the fake; the port calls are QuickDraw's. */
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA874 & 0x3FF]), 0xA874 & 0x3FF,
                    kToolboxTrapType);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA873 & 0x3FF]), 0xA873 & 0x3FF,
                    kToolboxTrapType);
    unbuilt() = UnbuiltCalls{};
    DoubleTime = 20;
    InitMenus();
    ClearMenuBar();
    SqTachesInit();
    SqWindowsInit();
    SqMenusInit();
    SqSetFiltre(false);
    SqSetEventMask(0xFFFF);
    SqSetDlogMask(0x016B);
    SqOublieClics();
    patch_unbuilt();
    (void)take_console();
}

void ShellTest::TearDown()
{
    ClearMenuBar();
    ModelTest::TearDown();
}

void ShellTest::patch_unbuilt()
{
    auto tb = [](auto f, UInt16 word) {
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(f), word & 0x3FF, kToolboxTrapType);
    };
    tb(&fake_alert, 0xA985);
    tb(&fake_paramtext, 0xA98B);
    tb(&fake_frontwindow, 0xA924);
    tb(&fake_getwvariant, 0xA80A);
    tb(&fake_isdialogevent, 0xA97F);
    tb(&fake_dialogselect, 0xA980);
    tb(&fake_getdialogitem, 0xA98D);
    tb(&fake_findwindow, 0xA92C);
    tb(&fake_showhide, 0xA915);
    tb(&fake_hidewindow, 0xA916);
    tb(&fake_hilitewindow, 0xA91C);
    tb(&fake_selectwindow, 0xA91F);
    if (!unbuilt().real_wait)
        tb(&fake_waitnextevent, 0xA860);
}

EventRecord key_event(char c, std::uint16_t modifiers, std::uint8_t key_code)
{
    EventRecord e{};
    e.what = keyDown;
    e.message = static_cast<std::uintptr_t>(static_cast<unsigned char>(c)) | (std::uintptr_t{key_code} << 8);
    e.modifiers = modifiers;
    return e;
}

} // namespace lorvo_test
