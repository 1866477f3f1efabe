/* The corpus of hostile lines: each is refused with -50, nothing is read
 * outside it (every line lies in a block of its exact size), and the chain
 * handles the next line normally. The chain is the editor's own, reading
 * into a document shown in its graph window, and what it sends is read by
 * a scripted peer. */
#include "tests/protocol/chain_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using VekoCorpus = ChainTest;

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
    int type = 20;
    for (const auto &path : files) {
        SCOPED_TRACE(path.filename().string());
        /* Each comes after an object's lines of the formalism (its looks,
         * then its names), so that a line of its attributes has its
         * arguments read. */
        const std::string number = std::to_string(type++);
        const std::string name = "T" + number;
        const std::string looks = "EO(-2,1," + number + ",3,0,1,0,1,0,0,2,2,2,2,40,30,20,15)";
        const std::string object =
            "OB(-2,1," + number + "," + std::to_string(name.size()) + ":" + name + ",5:Place,5:Place,6)";
        ASSERT_EQ(receive(looks), 0) << looks << "\n" << take_console();
        ASSERT_EQ(receive(object), 0) << object << "\n" << take_console();
        take_console();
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
