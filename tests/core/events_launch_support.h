/* The launch of the application from its in-memory image, for the suites
 * that need a live process: the image, an empty resource file, opens on a
 * temporary boot volume of the real File Manager; the Resource Manager's
 * and the working-directory calls of the launch are faked by patching their
 * slots. */
#ifndef LORVO_TESTS_CORE_EVENTS_LAUNCH_SUPPORT_H
#define LORVO_TESTS_CORE_EVENTS_LAUNCH_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/core/events_test_support.h"
#include "tests/core/resource_volume.h"

#include "toolbox/core/process.h"
#include "toolbox/core/resource_map.h"
#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Processes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {

/* What the launch's fakes answer and saw. */
struct LaunchFakes {
    std::vector<UInt8> size0;  /* 'SIZE' 0, empty for none */
    std::vector<UInt8> size_1; /* 'SIZE' -1 */
    std::vector<SInt16> closed;
    std::vector<UInt32> fs_selectors;
    SInt32 opened_wd_dir = 0;
    /* The File Manager's own dispatcher, for the calls the launch's fake
     * leaves to it. */
    lg_trap_proc real_hfs_dispatch = nullptr;
};
inline LaunchFakes launch;

inline Handle fake_get1resource(ResType type, SInt16 id)
{
    const std::vector<UInt8> *bytes = nullptr;
    if (type == four_cc("SIZE") && id == 0)
        bytes = &launch.size0;
    if (type == four_cc("SIZE") && id == -1)
        bytes = &launch.size_1;
    if (!bytes || bytes->empty())
        return nullptr;
    Handle h = NewHandle(static_cast<Size>(bytes->size()));
    std::memcpy(*h, bytes->data(), bytes->size());
    return h;
}

inline Handle fake_getresource(ResType, SInt16)
{
    return nullptr;
}

inline void fake_closeresfile(SInt16 refnum)
{
    launch.closed.push_back(refnum);
}

inline void fake_rsrczoneinit() {}

inline std::intptr_t fake_hfs_dispatch(SelectorParamBlock *block, UInt32 selector)
{
    launch.fs_selectors.push_back(selector);
    WDPBRec *pb = lg::selector_arg<0, WDPBRec *>(block);
    if (selector == 7) { /* working-directory information of the boot drive */
        pb->ioWDVRefNum = -1;
        pb->ioWDDirID = 2;
    } else if (selector == 1) {
        launch.opened_wd_dir = pb->ioWDDirID;
        pb->ioVRefNum = -32000;
    } else {
        return reinterpret_cast<lg::selector_dispatcher>(launch.real_hfs_dispatch)(block, selector);
    }
    return noErr;
}

inline OSErr fake_setvol(ParamBlockRec *)
{
    return noErr;
}

inline std::vector<UInt8> size_resource(UInt16 flags, UInt32 preferred, UInt32 minimum)
{
    return {static_cast<UInt8>(flags >> 8), static_cast<UInt8>(flags),
            static_cast<UInt8>(preferred >> 24), static_cast<UInt8>(preferred >> 16),
            static_cast<UInt8>(preferred >> 8), static_cast<UInt8>(preferred),
            static_cast<UInt8>(minimum >> 24), static_cast<UInt8>(minimum >> 16),
            static_cast<UInt8>(minimum >> 8), static_cast<UInt8>(minimum)};
}

class EventsProcessTest : public EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        volume_install(dir_.path());
        launch = LaunchFakes{};
        launch.size0 = size_resource(0x00C0, 0x00200000, 0x00100000);
        slot_of(0xA81F) = as_proc(&fake_get1resource);
        slot_of(0xA9A0) = as_proc(&fake_getresource);
        slot_of(0xA99A) = as_proc(&fake_closeresfile);
        slot_of(0xA996) = as_proc(&fake_rsrczoneinit);
        launch.real_hfs_dispatch = slot_of(0xA060);
        slot_of(0xA060) = as_proc(&fake_hfs_dispatch);
        slot_of(0xA015) = as_proc(&fake_setvol);
        /* The program's own image, as start-up registers it. */
        static const std::vector<UInt8> image = lg::resfile_empty_fork();
        static const lg_resource_memfile table[] = {
            {"\x05lorvo", kLgMemfileApplication, image.data(), static_cast<SInt32>(image.size())},
            {{0}, 0, nullptr, 0},
        };
        lg_resource_memres_init(table);
        lg_process_startup_creator = four_cc("WZKS");
    }
    void TearDown() override
    {
        lg_resource_memres_init(nullptr);
        /* The maps the launch read go, and the files under them. */
        lg_resource_close_all();
        volume_remove();
        TheZone = saved_zone_;
        EventsTest::TearDown();
    }

    ProcessSerialNumber launch_app()
    {
        LaunchParamBlockRec block{};
        block.launchBlockID = extendedBlock;
        block.launchEPBLength = 32;
        EXPECT_EQ(LaunchApplication(&block), noErr);
        return block.launchProcessSN;
    }

    /* The files of the launch's image that the File Manager holds open,
     * by reference number. */
    static std::vector<SInt16> image_files()
    {
        std::vector<SInt16> out;
        for (SInt16 i = 1;; ++i) {
            FCBPBRec pb{};
            Str255 name{};
            pb.ioNamePtr = name;
            pb.ioFCBIndx = i;
            if (PBGetFCBInfoSync(&pb) != noErr)
                return out;
            if (std::string(reinterpret_cast<const char *>(name + 1), name[0]) == "lorvo")
                out.push_back(pb.ioRefNum);
        }
    }

    THz saved_zone_ = TheZone;
    TempDir dir_;
};

} // namespace lorvo_test

#endif
