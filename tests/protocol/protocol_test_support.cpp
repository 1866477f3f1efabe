/*
 * Puts the protocol's shared state back to a known point around each test, hands single lines to
 * the reception chain and runs the output queue's task by hand. SetUp drains before it records the
 * queue's byte counters, and the two counting methods subtract that baseline. drain() starts from
 * the number of sends already recorded, so earlier ones are not returned again.
 */
#include "tests/protocol/protocol_test_support.h"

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

void VekoFixture::SetUp()
{
    ModelTest::SetUp();
    reset_protocol_fakes();
    /* No line is current: a previous test's lines are gone. */
    CaSauveCommande(nullptr, 0);
    gTraceVEKO_IN = 0;
    gTraceVEKO_OUT = 0;
    DaFinLecture();
    DaSetExternalFile(0, 0, 0);
    CmInit();
    drain();
    // Emptied after the drain, which can itself record sends.
    g_protocol.appels.clear();
    g_protocol.envois.clear();
    g_CommandFrom = kFromPlatform;
    take_console();
    CaGetStat(&queued0_, &sent0_);
}

void VekoFixture::TearDown()
{
    // A test may leave the link full or failing; the drain needs it to accept sends again.
    g_protocol.resultatEnvoi = noErr;
    g_protocol.plein = false;
    drain();
    g_CommandFrom = kFromUser;
    gTraceVEKO_IN = 0;
    gTraceVEKO_OUT = 0;
    DaFinLecture();
    ModelTest::TearDown();
}

OSErr VekoFixture::receive(const std::string &line, MContext *context)
{
    ExactLine exact(line);
    return DaReceptionMessage(context, exact.data(), exact.size());
}

std::vector<std::string> VekoFixture::drain()
{
    std::vector<std::string> lines;
    const std::size_t first = g_protocol.envois.size();
    // The bound keeps a queue that never empties from hanging the test.
    for (int pass = 0; pass < 10000 && !CaFini(); pass++)
        CmVideFile();
    EXPECT_TRUE(CaFini()) << "the queue did not drain";
    for (std::size_t i = first; i < g_protocol.envois.size(); i++)
        for (std::string &l : frames_of(g_protocol.envois[i]))
            lines.push_back(std::move(l));
    return lines;
}

UInt32 VekoFixture::queued_since_start() const
{
    UInt32 q = 0, s = 0;
    CaGetStat(&q, &s);
    return q - queued0_;
}

UInt32 VekoFixture::sent_since_start() const
{
    UInt32 q = 0, s = 0;
    CaGetStat(&q, &s);
    return s - sent0_;
}

} // namespace lorvo_test
