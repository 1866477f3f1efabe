/* The ground of the command language's suites: the editor's own chain,
 * handlers, output queue and transport, reading into a document shown in
 * its graph window and linked to a scripted peer that reads what is sent;
 * the spies of chain_spies.h note what the chain reaches. */
#ifndef LORVO_TESTS_PROTOCOL_CHAIN_FIXTURE_H
#define LORVO_TESTS_PROTOCOL_CHAIN_FIXTURE_H

#include "tests/protocol/chain_spies.h"
#include "tests/protocol/linked_document.h"

#include "editor/protocol/mcontext.h"

#include <memory>
#include <string>
#include <vector>

namespace lorvo_test {

/* A copy of the bytes in a heap block of exactly their size, so that a
 * read past a line's end is caught. */
class ExactLine {
public:
    explicit ExactLine(const std::string &bytes);
    const char *data() const { return bytes_.get(); }
    SInt32 size() const { return size_; }

private:
    std::unique_ptr<char[]> bytes_;
    SInt32 size_;
};

class ChainTest : public LinkedDocument {
protected:
    void SetUp() override;
    void TearDown() override;

    /* The line through DaReceptionMessage, as the platform's. */
    OSErr receive(const std::string &line, MContext *context = nullptr);
    /* The handlers' calls without the cursor's. */
    std::vector<std::string> handler_calls() const;
    /* Runs the output queue until the peer has read every line queued;
     * answers those lines, in order. */
    std::vector<std::string> drain() { return sent(); }
    /* Bytes queued and sent since SetUp, the peer's marker lines left
     * out. */
    UInt32 queued_since_start() const;
    UInt32 sent_since_start() const;

private:
    UInt32 queued0_ = 0;
    UInt32 sent0_ = 0;
};

} // namespace lorvo_test

#endif
