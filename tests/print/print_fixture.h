/* Shared by the printing suites: an emulation started as far as printing
 * needs (volumes over a temporary folder, the System file compiled into
 * the program, the unit table and the built-in drivers), a spy on the
 * real print driver, and recording drivers that tests install as drivers
 * of their own. */
#ifndef LORVO_TESTS_PRINT_PRINT_FIXTURE_H
#define LORVO_TESTS_PRINT_PRINT_FIXTURE_H

#include "resources/startup_table.h"
#include "tests/gui/app_start.h"
#include "tests/gui/mac_side.h"
#include "tests/common/test_support.h"
#include "tests/traps/trap_test_support.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/print/device.h"
#include "toolbox/print/print.h"

#include <mac/Devices.h>
#include <mac/Files.h>
#include <mac/Printing.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace lorvo_test {

/* What the drivers saw, one line per entry called: the recording drivers
 * that tests install as their own, and the spy on the real print driver. */
inline std::vector<std::string> g_driver_calls;
/* A result a test forces on the recording drivers, or on the real print
 * driver's open and control after they ran; noErr forces nothing. */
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

/* PrGeneral's block that sets a record's resolution (its operation 5). */
struct RslBlock {
    SInt16 iOpCode, iError;
    SInt32 lReserved;
    THPrint hPrint;
    SInt16 iXRsl, iYRsl;
};

inline std::string open_line(const ParamBlockRec *pb)
{
    return "open " + (pb->ioNamePtr ? pstring(pb->ioNamePtr) : std::string("-"));
}
inline std::string close_line(const ParamBlockRec *pb)
{
    return "close " + std::to_string(pb->cntrlParam.ioCRefNum);
}
inline std::string control_line(const ParamBlockRec *pb, DCtlPtr dce)
{
    return "control " + std::to_string(pb->cntrlParam.csCode) + " " + std::to_string(pb->cntrlParam.csLParam[0]) +
           " " + std::to_string(dce->dCtlRefNum);
}

inline void record_open(ParamBlockRec *pb, DCtlPtr)
{
    g_driver_calls.push_back(open_line(pb));
    pb->ioResult = g_driver_result;
}
inline void record_close(ParamBlockRec *pb, DCtlPtr)
{
    g_driver_calls.push_back(close_line(pb));
    pb->ioResult = noErr;
}
inline void record_control(ParamBlockRec *pb, DCtlPtr dce)
{
    g_driver_calls.push_back(control_line(pb, dce));
    pb->ioResult = g_driver_result;
}
inline void record_status(ParamBlockRec *pb, DCtlPtr)
{
    g_driver_calls.push_back("status " + std::to_string(pb->cntrlParam.csCode));
    pb->ioResult = g_driver_result;
}

/* The built-in print driver's record, as the program registers it. */
inline const lg_device_vector &real_print_driver()
{
    for (const lg_device_vector *const *v = lg_device_builtin_drivers; *v; ++v)
        if (pstring((*v)->name) == ".Print")
            return **v;
    ADD_FAILURE() << "no built-in .Print driver";
    static const lg_device_vector none{};
    return none;
}

/* The spy's entries: each call is written down, then the real driver's
 * entry runs; a result a test forces replaces the real one afterwards. */
inline void spy_open(ParamBlockRec *pb, DCtlPtr dce)
{
    g_driver_calls.push_back(open_line(pb));
    real_print_driver().open(pb, dce);
    if (g_driver_result != noErr)
        pb->ioResult = g_driver_result;
}
inline void spy_close(ParamBlockRec *pb, DCtlPtr dce)
{
    g_driver_calls.push_back(close_line(pb));
    real_print_driver().close(pb, dce);
}
inline void spy_control(ParamBlockRec *pb, DCtlPtr dce)
{
    g_driver_calls.push_back(control_line(pb, dce));
    real_print_driver().control(pb, dce);
    if (g_driver_result != noErr)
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
        if (!started && with_display()) {
            /* The program's own start-up on the display: volumes, the
             * System file, the Event Manager and the windows. */
            configure_for_start_up();
            ASSERT_TRUE(start_gui_app("X11"));
            started = true;
        }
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
    /* Suites whose jobs look at the keyboard (Command-period) or at the
     * front window run with the X application started, as the program
     * prints; the others need no display. */
    virtual bool with_display() const { return false; }
    void TearDown() override
    {
        lg_print_forget_default();
        /* Drivers that tests registered under IDs of their own. */
        for (SInt16 id : {7, 20})
            lg_darudivo_code_resource(0x44525652, id, nullptr, nullptr);
        TrapTablesTest::TearDown();
    }
    /* The real print driver under its name and ID, its calls written
     * down by a spy that runs each of them. */
    void spy_print_driver()
    {
        /* No spooler answers: the driver's list of printers is empty. */
        ::setenv("CUPS_SERVER", "/nonexistent/lorvo-no-cups.sock", 1);
        ::unsetenv("PRINTER");
        ::unsetenv("LPDEST");
        lg_print_driver_reset();
        print_ = real_print_driver();
        print_.open = &spy_open;
        print_.control = &spy_control;
        print_.close = &spy_close;
        ASSERT_NE(register_driver(print_), nullptr);
    }

    lg_device_vector print_{};
};

} // namespace lorvo_test

#endif
