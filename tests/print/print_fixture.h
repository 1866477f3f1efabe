/* Shared by the printing suites: an emulation started as far as printing
 * needs (volumes over a temporary folder, the System file compiled into
 * the program, the unit table and the built-in drivers), and recording
 * drivers that tests register in place of the built-in ones. */
#ifndef LORVO_TESTS_PRINT_PRINT_FIXTURE_H
#define LORVO_TESTS_PRINT_PRINT_FIXTURE_H

#include "resources/startup_table.h"
#include "tests/common/test_support.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/print/device.h"
#include "toolbox/print/print.h"

#include <mac/Devices.h>
#include <mac/Files.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lorvo_test {

/* What the recording drivers saw, one line per entry called. */
inline std::vector<std::string> g_driver_calls;
inline OSErr g_driver_result = noErr;

inline std::string pstring(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

struct PStr {
    Str255 s{};
    explicit PStr(const std::string &t)
    {
        s[0] = static_cast<unsigned char>(t.size());
        for (std::size_t i = 0; i < t.size(); ++i)
            s[i + 1] = static_cast<unsigned char>(t[i]);
    }
    operator StringPtr() { return s; }
};

inline void record_open(ParamBlockRec *pb, DCtlPtr)
{
    g_driver_calls.push_back("open " + (pb->ioNamePtr ? pstring(pb->ioNamePtr) : std::string("-")));
    pb->ioResult = g_driver_result;
}
inline void record_close(ParamBlockRec *pb, DCtlPtr)
{
    g_driver_calls.push_back("close " + std::to_string(pb->cntrlParam.ioCRefNum));
    pb->ioResult = noErr;
}
inline void record_control(ParamBlockRec *pb, DCtlPtr dce)
{
    g_driver_calls.push_back("control " + std::to_string(pb->cntrlParam.csCode) + " " +
                             std::to_string(pb->cntrlParam.csLParam[0]) + " " + std::to_string(dce->dCtlRefNum));
    pb->ioResult = g_driver_result;
}
inline void record_status(ParamBlockRec *pb, DCtlPtr)
{
    g_driver_calls.push_back("status " + std::to_string(pb->cntrlParam.csCode));
    pb->ioResult = g_driver_result;
}

/* A recording driver under a name and ID, with the built-in drivers'
 * flags unless told otherwise. */
inline lg_device_vector recording_driver(const std::string &name, SInt16 id, UInt16 flags = 0x4F00)
{
    lg_device_vector v{flags, 0, 0x016A, 0, &record_open, nullptr, &record_control, &record_status, &record_close,
                       {}, id};
    v.name[0] = static_cast<unsigned char>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        v.name[i + 1] = static_cast<unsigned char>(name[i]);
    return v;
}

inline Handle register_driver(const lg_device_vector &v)
{
    return lg_darudivo_code_resource(0x44525652, v.id, v.name,
                                     reinterpret_cast<ProcPtr>(const_cast<lg_device_vector *>(&v)));
}

/* The emulation starts once per process, as the program does; every test
 * begins with an empty unit table and the built-in drivers registered. */
class PrintTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        g_driver_calls.clear();
        g_driver_result = noErr;
        static bool started = false;
        if (!started) {
            static TempDir volume;
            lg_base_set_values(kLgCatVolumes, kLgVolPath, volume.path().c_str(), 0);
            ASSERT_EQ(InitFS(), noErr);
            lg_device_init();
            lg_resource_memres_init(lorvo_startup_table());
            ASSERT_GT(InitResources(), 0);
            started = true;
            std::atexit([] {
                lg_resource_close_all();
                lg_resource_memres_init(nullptr);
            });
        }
        lg_device_init();
        lg_device_init_drivers();
        lg_print_forget_default();
        PrintErr = 0;
        RomMapInsert = 0;
    }
    void TearDown() override
    {
        lg_print_forget_default();
        /* Drivers that tests registered under IDs of their own. */
        for (SInt16 id : {7, 20})
            lg_darudivo_code_resource(0x44525652, id, nullptr, nullptr);
        TrapTablesTest::TearDown();
    }
    /* The print driver replaced by a recording one. */
    void fake_print_driver()
    {
        print_ = recording_driver(".Print", 2);
        ASSERT_NE(register_driver(print_), nullptr);
    }

    lg_device_vector print_{};
};

} // namespace lorvo_test

#endif
