/* The whole model as the fuzz targets use it: started once (the console,
 * the trap patches of the formalism suites, a volume with the formalism
 * file), every document closed after each input so that no input leans on
 * another. */
#ifndef LORVO_TESTS_INTEGRATION_FUZZ_HARNESS_H
#define LORVO_TESTS_INTEGRATION_FUZZ_HARNESS_H

#include "tests/integration/fake_unbuilt.h"
#include "tests/integration/integration_support.h"
#include "tests/model/formalism_test_support.h"

#include <cstdlib>

namespace lorvo_test {

class FuzzHarness : public FormalismFixture {
public:
    static FuzzHarness &get()
    {
        static FuzzHarness *h = [] {
            auto *n = new FuzzHarness;
            n->SetUp();
            if (!n->volume.start(full_formalism()))
                std::abort();
            /* The volume and the System file go at the end of the run. */
            std::atexit([] { get().volume.stop(); });
            return n;
        }();
        return *h;
    }
    /* After each input: every document closed, the console emptied. */
    void end_input()
    {
        close_all_documents();
        take_console();
        reset_windows_only();
    }
    void TestBody() override {}

    WholeVolume volume;

private:
    void reset_windows_only()
    {
        const SInt16 v = g_unbuilt.prefVRefNum;
        const SInt32 d = g_unbuilt.prefDirID;
        reset_unbuilt();
        g_unbuilt.prefVRefNum = v;
        g_unbuilt.prefDirID = d;
    }
};

} // namespace lorvo_test

#endif
