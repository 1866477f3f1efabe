/* The fixture of the Colour QuickDraw suites. */
#include "tests/quickdraw/colour_test_support.h"

#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

#include "tests/core/resource_volume.h"
#include "tests/traps/trap_test_support.h"

#include "resources/startup_table.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"

#include <mac/Resources.h>

#include <cstring>

namespace lorvo_test {

namespace {

// Negative lets every allocation through, zero refuses each one, and a positive count drops by one
// per allocation until it reaches zero.
int handles_before_failure = -1;

lg_trap_proc real_newhandle = nullptr;

Handle failing_newhandle(Size size)
{
    // Zero is not decremented, so once the count runs out every later call fails too. After
    // fail_handles_after(2), two calls succeed and the third and all following return null with
    // MemErr set to memFullErr.
    if (handles_before_failure == 0) {
        MemErr = memFullErr;
        return nullptr;
    }
    if (handles_before_failure > 0)
        --handles_before_failure;
    return reinterpret_cast<Handle (*)(Size)>(real_newhandle)(size);
}

SInt16 open_system_image()
{
    // An entry whose kind is zero ends the table.
    for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
        if (f->kind != kLgMemfileSystem)
            continue;
        SInt16 ref = 0;
        EXPECT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &ref), noErr);
        return ref;
    }
    ADD_FAILURE() << "no System image";
    return -1;
}

} // namespace

void fail_handles_after(int after)
{
    // The real routine is saved only while none is held. Saving it again on a second call would
    // store failing_newhandle itself, which would then call itself without end.
    handles_before_failure = after;
    if (!real_newhandle)
        real_newhandle = slot_of(0xA122);
    /* NewHandle and NewHandleClear share the slot. */
    slot_of(0xA122) = reinterpret_cast<lg_trap_proc>(&failing_newhandle);
}

void stop_failing_handles()
{
    // The trap slot keeps the wrapper; at -1 it merely forwards to the real routine.
    handles_before_failure = -1;
}

void ColourTest::SetUp()
{
    MemoryTest::SetUp();
    real_newhandle = slot_of(0xA122);
    handles_before_failure = -1;
    volume_install(dir_.path());
    ResLoad = 1;
    CurApRefNum = 0;
    sys_ = open_system_image();
    ASSERT_GT(sys_, 0);
    ASSERT_EQ(lg_resource_init_chain(sys_), sys_);
    lg_qd_port_list_reset();
    thePort = nullptr;
    /* QuickDraw's own GetPort. */
    slot_of(0xA874) = lg_toolbox_base_traptable[0x074];
    saved_the_ = TheGDevice;
    saved_main_ = MainDevice;
    saved_list_ = DeviceList;
    saved_seed_ = TableSeed;
    saved_masks_ = lg_qd_direct16_masks;
    saved_qdcolors_ = QDColors;
    // Starting from null means that whatever TearDown finds here was made during the test and can
    // be disposed without touching the saved table.
    QDColors = nullptr;
    TheGDevice = MainDevice = DeviceList = nullptr;
    RowBits = 640;
    ColLines = 480;
    ScrHRes = ScrVRes = 72;
    lg_qd_err = 0;
    lg_qd_black_index = lg_qd_white_index = -1;
    lg_qd_set_screen_pixel_byte_order(0);
    lg_qd_colour_cache_flush();
}

void ColourTest::TearDown()
{
    // Comes first so that the cleanup below cannot run into refused allocations.
    stop_failing_handles();
    /* The ports a test opened live in its frame: forget them first. */
    lg_qd_port_list_reset();
    // The devices go while the test's own globals are still in place; the saved values return
    // afterwards.
    for (GDHandle d : devices_)
        lg_qd_disposegdevice(d);
    if (QDColors)
        DisposeHandle(QDColors);
    lg_qd_port_list_dispose();
    TheGDevice = saved_the_;
    MainDevice = saved_main_;
    DeviceList = saved_list_;
    TableSeed = saved_seed_;
    lg_qd_direct16_masks = saved_masks_;
    QDColors = saved_qdcolors_;
    thePort = nullptr;
    lg_resource_close_all();
    volume_remove();
    MemoryTest::TearDown();
}

// The fixture keeps the device in devices_ and disposes it in TearDown, so a test must not dispose
// it as well. The new device always becomes TheGDevice, but MainDevice and DeviceList change only
// when main is set.
GDHandle ColourTest::make_device(SInt32 mode, bool main)
{
    // Mode -1 needs no X application. For other modes one is started if none runs yet: modes 132
    // and 133 ask for visual kind 2, the rest for kind 0, both in colour.
    if (mode != -1 && !gui_application_runs())
        set_visual(mode == 132 || mode == 133 ? 2 : 0, 1);
    GDHandle gd = lg_qd_newgdevice(0, mode);
    EXPECT_NE(gd, nullptr);
    if (!gd)
        return nullptr;
    devices_.push_back(gd);
    TheGDevice = gd;
    if (main) {
        MainDevice = gd;
        DeviceList = gd;
    }
    return gd;
}

CTabHandle ColourTest::make_table(const std::vector<RGBColor> &colours, SInt32 seed)
{
    // An empty list still gets room for one entry, though its ctSize becomes -1. ctSize is the
    // last index, so three colours give 2. A seed of zero requests a fresh one.
    const std::size_t n = colours.empty() ? 1 : colours.size();
    auto h = reinterpret_cast<CTabHandle>(NewHandleClear(static_cast<Size>(lg_qd_ctab_bytes(n))));
    (**h).ctSeed = seed ? seed : lg_qd_getctseed();
    (**h).ctSize = static_cast<SInt16>(static_cast<int>(colours.size()) - 1);
    for (std::size_t i = 0; i < colours.size(); ++i)
        (**h).ctTable[i] = {static_cast<SInt16>(i), colours[i]};
    return h;
}

void ColourTest::set_visual(std::intptr_t kind, std::intptr_t colour, bool depth16)
{
    int depth = 0;
    if (kind == 0)
        depth = 8;
    else if (kind == 2 && colour)
        depth = depth16 ? 16 : 24;
    // Depth is still 0 for any pair not handled above, such as kind 2 without colour.
    ASSERT_NE(depth, 0) << "no X server of this machine has a visual of kind " << kind << " and colour " << colour;
    if (!gui_application_runs()) {
        const std::string display = private_display(depth, kind == 0 && !colour);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start at depth " << depth;
        ASSERT_EQ(start_gui_application(display), "");
    }
    // An application that was already running is not restarted, so these checks stop a test that
    // wants a different visual from the one in use.
    ASSERT_EQ(gui_app_get(kGaDeviceKind), kind) << "the X application runs on another visual";
    ASSERT_EQ(gui_app_get(kGaColourDevice), colour) << "the X application runs on another visual";
    ASSERT_EQ(gui_display_depth(), depth);
}

std::vector<GrafPtr> port_list_ports()
{
    std::vector<GrafPtr> out;
    Handle list = lg_qd_port_list();
    if (!list || !*list)
        return out;
    SInt16 count = 0;
    std::memcpy(&count, *list, sizeof count);
    for (SInt16 i = 0; i < count; ++i) {
        GrafPtr p = nullptr;
        // The pointers follow the count at the first offset aligned for a GrafPtr. With 8-byte
        // pointers, entry 2 lies at 8 + 2 * 8 = 24.
        std::memcpy(&p, *list + alignof(GrafPtr) + static_cast<std::size_t>(i) * sizeof(GrafPtr), sizeof p);
        out.push_back(p);
    }
    return out;
}

} // namespace lorvo_test
