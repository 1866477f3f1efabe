/* The corpus of hostile lines: each is refused with -50, nothing is read
 * outside it (every line lies in a block of its exact size), and the chain
 * handles the next line normally. */
#include "tests/protocol/protocol_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using VekoCorpus = VekoFixture;

std::vector<std::filesystem::path> corpus_files()
{
    std::vector<std::filesystem::path> files;
    for (const auto &e : std::filesystem::directory_iterator(LORVO_SOURCE_DIR "/tests/protocol/corpus"))
        if (e.is_regular_file())
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(VekoCorpus, EveryHostileLineIsRefusedAndTheNextOneIsRead)
{
    const std::vector<std::filesystem::path> files = corpus_files();
    ASSERT_GE(files.size(), 20u);
    for (const auto &path : files) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(receive(line), -50);
        const std::string console = take_console();
        if (line.size() > 3 && line.compare(1, 3, " <-") != 0) {
            EXPECT_NE(console, "") << "a refused line is reported";
        }
        EXPECT_TRUE(drain().empty()) << "a hostile line sends nothing";
        EXPECT_EQ(receive("EC(1)"), 0);
        EXPECT_EQ(drain(), (std::vector<std::string>{"EC(1)"}));
        EXPECT_EQ(take_console(), "");
    }
}

} // namespace
} // namespace lorvo_test
