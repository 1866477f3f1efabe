/*
 * Puts a linked document into a known reading state before each test, feeds command lines to the
 * reception chain and measures what the output queue took and sent. SetUp empties the spies'
 * shared record, then takes the byte counts that the two counting methods later subtract. TearDown
 * undoes the tracing, file reading and failures a test may have left on.
 */
#include "tests/protocol/chain_fixture.h"

#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"
#include "editor/shell/debug.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lorvo_test {

ExactLine::ExactLine(const std::string &bytes)
    : bytes_(new char[bytes.size()]), size_(static_cast<SInt32>(bytes.size()))
{
    if (!bytes.empty())
        std::memcpy(bytes_.get(), bytes.data(), bytes.size());
}

void ChainTest::SetUp()
{
    LinkedDocument::SetUp();
    // A fatal failure in the base SetUp leaves only that function, so it is tested here.
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(open_document());
    ASSERT_NO_FATAL_FAILURE(connect_peer());
    /* No line is current: a previous reading's lines are gone. */
    CaSauveCommande(nullptr, 0);
    gTraceVEKO_IN = 0;
    gTraceVEKO_OUT = 0;
    DaFinLecture();
    DaSetExternalFile(0, 0, 0);
    g_chain = ChainSpies{};
    g_CommandFrom = kFromPlatform;
    (void)take_console();
    CaGetStat(&queued0_, &sent0_);
    // With 500 bytes queued, 20 of them markers, the base is 480; 560 with 30 later reads 50.
    queued0_ -= marker_bytes();
    sent0_ -= marker_bytes();
}

void ChainTest::TearDown()
{
    g_chain.beforeAT = nullptr;
    g_chain.sendFailure = noErr;
    g_chain.full = false;
    gTraceVEKO_IN = 0;
    gTraceVEKO_OUT = 0;
    DaFinLecture();
    DaSetExternalFile(0, 0, 0);
    CaSauveCommande(nullptr, 0);
    LinkedDocument::TearDown();
}

OSErr ChainTest::receive(const std::string &line, MContext *context)
{
    ExactLine exact(line);
    return DaReceptionMessage(context, exact.data(), exact.size());
}

std::vector<std::string> ChainTest::handler_calls() const
{
    std::vector<std::string> calls;
    for (const std::string &c : g_chain.calls)
        if (c.rfind("Cu", 0) != 0)
            calls.push_back(c);
    return calls;
}

UInt32 ChainTest::queued_since_start() const
{
    UInt32 q = 0, s = 0;
    CaGetStat(&q, &s);
    return q - queued0_ - marker_bytes();
}

UInt32 ChainTest::sent_since_start() const
{
    UInt32 q = 0, s = 0;
    CaGetStat(&q, &s);
    return s - sent0_ - marker_bytes();
}

} // namespace lorvo_test
