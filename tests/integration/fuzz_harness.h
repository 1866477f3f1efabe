/* The whole editor as the fuzz targets use it: started once on the display
 * of the X11 fixture (the console, the X application and the editor's
 * modules, a volume with the formalism file), every document closed after
 * each input so that no input leans on another. */
#ifndef LORVO_TESTS_INTEGRATION_FUZZ_HARNESS_H
#define LORVO_TESTS_INTEGRATION_FUZZ_HARNESS_H

#include "tests/integration/integration_support.h"
#include "tests/model/editor_modules.h"

#include <cstdlib>

namespace lorvo_test {

class FuzzHarness : public WholeVolumeTest {
public:
    static FuzzHarness &get()
    {
        static FuzzHarness *h = [] {
            auto *n = new FuzzHarness;
            n->SetUp();
            if (n->HasFailure())
                std::abort();
            /* The volume and the editor go at the end of the run. */
            std::atexit([] { get().TearDown(); });
            return n;
        }();
        return *h;
    }
    /* After each input: every document closed, the console emptied and
     * the alerts forgotten. */
    void end_input()
    {
        close_all_documents();
        take_console();
        (void)take_alerts();
    }
    void TestBody() override {}

    WholeVolume &volume = volume_;
};

} // namespace lorvo_test

#endif
