/* The X server of a benchmark that draws or reads X input: an Xvfb of its
 * own (tests/common/xvfb.sh) in LORVO_XVFB_DIR, stopped when the program
 * ends. The server's owner is the benchmark itself: the script would
 * otherwise watch the shell that ran it, gone at once, and end the server
 * a second later under the benchmark. */
#ifndef LORVO_BENCH_BENCH_XVFB_H
#define LORVO_BENCH_BENCH_XVFB_H

#include "tests/common/test_support.h"

#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace lg_bench {

struct XvfbServer {
    XvfbServer()
    {
        setenv("LORVO_XVFB_OWNER", std::to_string(getpid()).c_str(), 1);
        int status = 0;
        lorvo_test::run_command(script() + " start " + LORVO_XVFB_DIR + " >/dev/null", &status);
        ok = status == 0;
    }
    ~XvfbServer() { lorvo_test::run_command(script() + " stop " + LORVO_XVFB_DIR); }
    static std::string script() { return std::string(LORVO_SOURCE_DIR) + "/tests/common/xvfb.sh"; }
    bool ok = false;
};

} // namespace lg_bench

#endif
