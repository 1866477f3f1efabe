/* Fuzz target: any bytes played as a picture (its first ten bytes being the
 * header) into a port whose bottlenecks only write down what they get. */
#include "tests/quickdraw/picture_test_support.h"

#include "toolbox/quickdraw/pictures.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Fixture : lorvo_test::PictureTest {
    void TestBody() override {}
    void start()
    {
        SetUp();
        record_bottlenecks();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fixture *fixture = [] {
        auto *f = new Fixture;
        f->start();
        return f;
    }();
    (void)fixture;
    lorvo_test::bottleneck_calls().clear();
    const Rect dst{0, 0, 300, 400};
    lg_qd_play_picture_bytes(data, size, &dst);
    return 0;
}
