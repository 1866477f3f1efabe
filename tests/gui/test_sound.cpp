/* Sound output through ALSA: the "default" device of a test configuration
 * under the test's HOME is ALSA's file plugin over the null device, so the
 * mu-law bytes that reach the device are read back from the file. */
#include "tests/common/test_support.h"
#include "toolbox/gui/sound.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using Bytes = std::vector<unsigned char>;

/* G.711 mu-law of a 16-bit sample, the segment found by searching for the
 * magnitude's highest bit. */
unsigned char reference_mu_law(int sample)
{
    const int sign = sample < 0 ? 0x80 : 0;
    int magnitude = std::abs(sample);
    // Clipping at 32635 keeps the sum with the bias of 132 at 32767 or less, so bit 14 is the
    // highest that can be set.
    if (magnitude > 32635)
        magnitude = 32635;
    magnitude += 132;
    // Exponent 7 stands for bit 14 and exponent 0 for bit 7. The bias makes the magnitude at least
    // 132, so bit 7 or a higher one is set.
    int exponent = 7;
    for (int mask = 0x4000; exponent > 0 && !(magnitude & mask); mask >>= 1)
        --exponent;
    // These are the four bits below the highest one. For -256 the magnitude is 388, the exponent 1
    // and the mantissa 8; sign, exponent and mantissa make 0x98, which inverts to 0x67.
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<unsigned char>(~(sign | exponent << 4 | mantissa));
}

/* What the device must receive: blocks of 1,024 input samples, the last
 * padded with the zero level, each block giving `out` bytes, byte k the
 * input sample at floor((k + 1) * 1024 / out), counted from 1. */
Bytes reference(const Bytes &in, double rate, unsigned device_rate)
{
    // The fraction is dropped for each block: 8000 * 1024 / 22254.5 is about 368.1 and gives 368
    // bytes.
    const std::size_t out = static_cast<std::size_t>(device_rate * 1024.0 / rate);
    const std::size_t blocks = (in.size() + 1023) / 1024;
    Bytes expected;
    for (std::size_t b = 0; b < blocks; ++b)
        for (std::size_t k = 0; k < out; ++k) {
            // With 368 bytes a block, k = 0 gives 2 and so index 1, and k = 367 gives 1024 and so
            // index 1023. With 2,048 bytes, k = 0 gives 0, which must stay 0 because the unsigned
            // subtraction would wrap.
            std::size_t at = static_cast<std::size_t>(std::floor((k + 1) * 1024.0 / static_cast<double>(out)));
            at = at == 0 ? 0 : at - 1;
            const std::size_t i = b * 1024 + at;
            const int u = i < in.size() ? in[i] : 0x80;
            // Unsigned 8-bit samples are centred on 128, so the scaled range is -32768 to 32512.
            expected.push_back(reference_mu_law((u - 128) * 256));
        }
    return expected;
}

class SoundTest : public ::testing::Test {
protected:
    // HOME must point at the temporary directory before the configuration is written and read. The
    // two ALSA variables are removed so that the caller's environment can't choose another
    // configuration or card.
    void SetUp() override
    {
        saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home_.path().c_str(), 1);
        unsetenv("ALSA_CONFIG_PATH");
        unsetenv("ALSA_CARD");
        use_file_device();
    }
    void TearDown() override
    {
        setenv("HOME", saved_home_.c_str(), 1);
        // ALSA keeps the parsed configuration for the whole process; freeing it stops this test's
        // device from being used after HOME is restored.
        snd_config_update_free_global();
    }
    /* The test's ~/.asoundrc; ALSA reads it again at the next open. */
    void configure(const std::string &text)
    {
        lorvo_test::write_file(home_.file(".asoundrc"), text);
        snd_config_update_free_global();
    }
    void use_file_device()
    {
        configure("pcm.!default {\n"
                  "    type file\n"
                  "    slave { pcm \"null\" }\n"
                  "    file \"" + played() + "\"\n"
                  "    format \"raw\"\n"
                  "}\n");
    }
    std::string played() const { return home_.file("played.raw"); }
    Bytes played_bytes() const
    {
        const std::string s = lorvo_test::read_file(played());
        return Bytes(s.begin(), s.end());
    }
    bool played_exists() const
    {
        struct stat st;
        return ::stat(played().c_str(), &st) == 0;
    }

    lorvo_test::TempDir home_;
    std::string saved_home_;
};

// The i / 3 term makes successive blocks differ. With i * 7 alone the bytes would repeat every 256
// samples, every block of 1,024 would be the same, and a swapped or repeated block would go
// unnoticed.
Bytes ramp(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i * 7 + i / 3);
    return b;
}

TEST(SoundMuLaw, ReferenceEncodesTheKnownLevels)
{
    EXPECT_EQ(reference_mu_law(0), 0xFF) << "silence";
    EXPECT_EQ(reference_mu_law(-32768), 0x00) << "the loudest negative level";
    EXPECT_EQ(reference_mu_law(32512), 0x80);
    EXPECT_EQ(reference_mu_law(-256), 0x67);
}

TEST_F(SoundTest, Rate22254Gives368BytesPerBlockAtTheDevicesRate)
{
    const Bytes in = ramp(3 * 1024);
    gui_play_sound(in.data(), in.size(), 22254.5);
    const Bytes out = played_bytes();
    ASSERT_EQ(out.size(), 3u * 368u);
    EXPECT_EQ(out, reference(in, 22254.5, 8000));
}

TEST_F(SoundTest, ConversionMatchesTheReferenceAcrossRates)
{
    struct Case {
        std::size_t count;
        double rate;
        std::size_t bytes;
    };
    const Case cases[] = {
        {1, 22254.5, 368},        /* one sample still plays a whole block */
        {1025, 11127.25, 2 * 736}, /* a second, padded block */
        {1024, 8000, 1024},       /* the device's own rate */
        {700, 4000, 2048},        /* slower than the device: samples repeat */
        {5000, 44100, 5 * 185},
    };
    for (const Case &c : cases) {
        use_file_device();
        const Bytes in = ramp(c.count);
        gui_play_sound(in.data(), in.size(), c.rate);
        // The size and bytes expected are those of one case alone, so the file must hold only the
        // latest sound, not the earlier ones as well.
        const Bytes out = played_bytes();
        EXPECT_EQ(out.size(), c.bytes) << c.count << " at " << c.rate;
        EXPECT_EQ(out, reference(in, c.rate, 8000)) << c.count << " at " << c.rate;
    }
}

TEST_F(SoundTest, TheLastBlockIsPaddedWithSilence)
{
    const Bytes in(10, 0xFF);
    gui_play_sound(in.data(), in.size(), 8000);
    const Bytes out = played_bytes();
    ASSERT_EQ(out.size(), 1024u);
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[9], 0x80);
    // 0xFF means different things on the two sides: as an input sample it is the highest level,
    // which encodes to 0x80, while as mu-law it is silence.
    for (std::size_t k = 10; k < out.size(); ++k)
        ASSERT_EQ(out[k], 0xFF) << k;
}

TEST_F(SoundTest, ALongSoundIsWrittenWhole)
{
    const Bytes in = ramp(200 * 1024);
    gui_play_sound(in.data(), in.size(), 22254.5);
    const Bytes out = played_bytes();
    ASSERT_EQ(out.size(), 200u * 368u);
    EXPECT_EQ(out, reference(in, 22254.5, 8000));
}

TEST_F(SoundTest, ARateOfZeroOrBelowIsRefused)
{
    const Bytes in = ramp(100);
    // NaN needs its own case because every ordered comparison with it is false, so a test for rate
    // <= 0 alone would let it through.
    for (double rate : {0.0, -22254.5, std::nan("")}) {
        ::testing::internal::CaptureStderr();
        gui_play_sound(in.data(), in.size(), rate);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("/dev/audio"), std::string::npos) << rate;
        EXPECT_FALSE(played_exists()) << "the device is not even opened at " << rate;
    }
}

TEST_F(SoundTest, NoSamplesPlayNothing)
{
    const Bytes in = ramp(4);
    gui_play_sound(in.data(), 0, 8000);
    // A null pointer is refused even with a nonzero count.
    gui_play_sound(nullptr, 10, 8000);
    EXPECT_FALSE(played_exists());
}

TEST_F(SoundTest, WithoutADeviceTheOpenFailureIsReportedAndTheSoundDropped)
{
    // The test relies on the machine having no sound card numbered 31.
    configure("pcm.!default {\n    type hw\n    card 31\n}\n");
    const Bytes in = ramp(2048);
    ::testing::internal::CaptureStderr();
    gui_play_sound(in.data(), in.size(), 22254.5);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Finding the prefix at position 0 shows that nothing was printed before it.
    EXPECT_EQ(err.rfind("/dev/audio open: ", 0), 0u) << err;
    // More than one character must follow the prefix, so a bare newline does not pass for a
    // reason.
    EXPECT_GT(err.size(), std::string("/dev/audio open: ").size() + 1) << "ALSA's reason follows";
    EXPECT_FALSE(played_exists());
}

} // namespace
