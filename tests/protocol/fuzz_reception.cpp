/* Fuzz target over the reception chain. The input is cut into lines at
 * each LF; each line goes through DaReceptionMessage in a block of its
 * exact size, as it would come from the platform, and whatever the chain
 * queued is sent away to the scripted peer, so that a run holds no state
 * but the chain's own. The chain, its handlers, queue and transport are the
 * editor's own, started once as the chain's suites start them: a document
 * shown in its graph window on the suites' display, linked to a peer on
 * 127.0.0.1.
 *
 * CI replays the corpus through fuzz_replay.cpp with the sanitizer build,
 * on the display of the X11 fixture. To extend the corpus, build this file
 * with clang's libFuzzer (-fsanitize=fuzzer,address,undefined) together
 * with the sources that protocol_fuzz_reception links, and run it on a copy
 * of the corpus with a display named as the fixture names it. */
#include "tests/protocol/chain_fixture.h"

#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/debug.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

/* The chain's ground, outside a test: started once for the run. */
struct Editor : lorvo_test::ChainTest {
    void TestBody() override {}
    void start()
    {
        SetUp();
        if (HasFailure() || TCPGetStream() == kTCPNoStream) {
            std::fprintf(stderr, "the editor did not start on the test display\n");
            std::abort();
        }
    }
    void stop() { TearDown(); }
    void flush() { (void)drain(); }
};

void interpret(const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<char[]> line(new char[size]);
    if (size)
        std::memcpy(line.get(), data, size);
    DaReceptionMessage(nullptr, line.get(), static_cast<SInt32>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Editor *editor = nullptr;
    if (!editor) {
        editor = new Editor;
        editor->start();
        /* Taken down at the end of the run, as a suite's test is, so that
         * what it holds is not reported as leaked. */
        std::atexit([] {
            editor->stop();
            delete editor;
        });
    }
    g_CommandFrom = kFromPlatform;
    /* The trace reads the whole line: a wrong length shows there too. */
    gTraceVEKO_IN = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; i++)
        if (i == size || data[i] == '\n') {
            interpret(data + start, i - start);
            start = i + 1;
        }
    editor->flush();
    DaFinLecture();
    gTraceVEKO_IN = 0;
    g_CommandFrom = kFromUser;
    return 0;
}
