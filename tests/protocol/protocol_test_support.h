/* Shared by the command language's suites: the console of the model's
 * tests, the neighbours' fakes reset, the output queue created and empty,
 * and lines handed to the reception chain in buffers of their exact size,
 * so that a read past a line's end is caught. */
#ifndef LORVO_TESTS_PROTOCOL_PROTOCOL_TEST_SUPPORT_H
#define LORVO_TESTS_PROTOCOL_PROTOCOL_TEST_SUPPORT_H

#include "tests/model/model_test_support.h"
#include "tests/protocol/fake_neighbours.h"

#include "editor/protocol/mcontext.h"

#include <memory>
#include <string>
#include <vector>

namespace lorvo_test {

/* A copy of the bytes in a heap block of exactly their size. */
class ExactLine {
public:
    explicit ExactLine(const std::string &bytes);
    const char *data() const { return bytes_.get(); }
    SInt32 size() const { return size_; }

private:
    std::unique_ptr<char[]> bytes_;
    SInt32 size_;
};

class VekoFixture : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* The line through DaReceptionMessage. */
    OSErr receive(const std::string &line, MContext *context = nullptr);
    /* Runs the task "VEKO" with a transport that accepts every send until
     * the queue is empty; answers the lines sent, in order. */
    std::vector<std::string> drain();
    /* Bytes queued and sent since SetUp. */
    UInt32 queued_since_start() const;
    UInt32 sent_since_start() const;

private:
    UInt32 queued0_ = 0;
    UInt32 sent0_ = 0;
};

} // namespace lorvo_test

#endif
