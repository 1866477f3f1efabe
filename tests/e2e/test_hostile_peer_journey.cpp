/* The real program against a hostile platform: a model saved on disk is
 * open while the platform, after each login, plays one hostile part (one
 * byte at a time, an end in the middle of a line, lengths that lie, a
 * zero length, a line far too long, garbage). The program never stops,
 * answers only with well-formed lines, lets the user connect again each
 * time, and leaves the saved model as it was. The peer and the program
 * have 127.0.0.1:7001 to themselves in a private network namespace. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lorvo_test {
namespace {

const std::vector<std::string> kModel = {"CN(7:Place12,1)", "CT(4:name,1,3:one)", "PO(1,100,60)"};

struct HostilePart {
    const char *name;
    std::function<void(Conn &)> act;
};

std::string length_word(std::uint32_t n)
{
    return frame(std::string(n, '\0')).substr(0, 4);
}

class HostilePeerJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        /* The editor of the test's own process joins its display, and the
         * program's server starts, before the private network. */
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        std::string why;
        if (up_in_private_network(s_, &why) != PrivateNetwork::kEntered)
            LORVO_SKIP_OR_FAIL(why);
        /* The garbage frame's line, which the program reports as it shows it. */
        s_.allow_console_line(std::string("### \x01?garbage((\x7F\0)", 18));
        const std::string folder = s_.home() + "/models";
        ::mkdir(folder.c_str(), 0755);
        model_ = folder + "/net";
        side_ = folder + "/%net";
        ASSERT_TRUE(write_model(kModel, model_));
    }

    E2eSession s_;
    std::string model_;
    std::string side_;
};

TEST_F(HostilePeerJourney, AHostilePlatformNeitherStopsTheProgramNorTouchesItsSavedModel)
{
    const HostilePart parts[] = {
        {"byte by byte", [](Conn &c) { c.send_bytewise(frame("OC(3,7)"), 3); }},
        {"an end in the middle of a line", [](Conn &c) { c.send_all(frame("OC(3,7)").substr(0, 7)); }},
        {"a length longer than the line", [](Conn &c) { c.send_all(length_word(200) + "OC(3,7)"); }},
        {"a length shorter than the line", [](Conn &c) { c.send_all(length_word(3) + "OC(3,7)"); }},
        {"a zero length", [](Conn &c) { c.send_all(length_word(0)); }},
        {"a line of 70000 bytes", [](Conn &c) { c.send_all(frame(std::string(70000, 'X'))); }},
        {"garbage in a well-made frame",
         [](Conn &c) {
             c.send_all(frame(std::string("\x01\xFFgarbage((\x7F\0)", 14)));
             c.send_all(frame("OC(3,7)"));
         }},
    };
    const int count = static_cast<int>(sizeof parts / sizeof parts[0]);
    const std::string data_before = read_file(model_);
    const std::string side_before = read_file(side_);
    ASSERT_FALSE(data_before.empty());

    const int listening = listen_on_platform_port();
    ASSERT_GE(listening, 0) << "127.0.0.1:7001 in the private namespace";
    std::mutex m;
    std::vector<std::string> heard;
    std::atomic<int> served{0};
    std::thread peer([&] {
        for (const HostilePart &part : parts) {
            pollfd p{listening, POLLIN, 0};
            if (poll(&p, 1, 90000) != 1)
                return;
            Conn c{accept4(listening, nullptr, nullptr, SOCK_CLOEXEC)};
            if (c.fd < 0)
                return;
            std::string l;
            auto add = [&](const std::string &line) {
                std::lock_guard<std::mutex> g(m);
                heard.push_back(line);
            };
            if (c.read_frame(l, 30000)) {
                add(l);
                c.send_all(frame("SC(8:platform)"));
                if (c.read_frame(l, 30000)) {
                    add(l);
                    part.act(c);
                    /* Whatever else comes must be whole frames. */
                    while (c.read_frame(l, 1000))
                        add(l);
                }
            }
            c.close_now();
            ++served;
        }
    });

    /* The peer gives up waiting when the test ends early. */
    struct Joiner {
        std::thread &t;
        int fd;
        ~Joiner()
        {
            shutdown(fd, SHUT_RDWR);
            if (t.joinable())
                t.join();
            close(fd);
        }
    } joiner{peer, listening};

    ASSERT_TRUE(s_.start({"-open", model_}));
    TopWindow console, bar, login;
    ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("net.root.1", nullptr, 30000)) << s_.names();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar)) << s_.why();
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(parts[i].name);
        /* Platform > Connection… > localhost, once the menu offers it
         * again: the program has to have ended the last link first. The
         * walk is made once. */
        std::string why;
        ASSERT_TRUE(wait_menu_item_enabled(s_, static_cast<int>(s_.menu_titles().size()) - 1, 1, &why, 60000))
            << "Platform > Connection… enabled again: " << why;
        s_.key(bar, "F10 Left Down Right Return");
        ASSERT_TRUE(wait_window_or_alert(s_, "Login", &login, &why, 15000)) << why;
        s_.focus(login);
        s_.type("secret");
        s_.press("Return");
        ASSERT_TRUE(until([&] { return served.load() == i + 1; }, 60000)) << served.load();
        ASSERT_TRUE(s_.running()) << s_.why();
    }
    e2e_shot(s_, "hostile-peer-after");

    s_.key(console, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    peer.join();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");

    /* Each login went as it should, and nothing else was ever sent. */
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(2 * count));
    for (std::size_t i = 0; i < heard.size(); i += 2) {
        EXPECT_EQ(heard[i], "SC(13:Darudivo User,6:secret)");
        EXPECT_EQ(heard[i + 1].rfind("OC(16:Lorvo 11/25/2000,3:2.9,13:Darudivo User,", 0), 0u) << heard[i + 1];
    }
    /* The saved model is byte for byte what it was, and reads back. */
    EXPECT_EQ(read_file(model_), data_before);
    EXPECT_EQ(read_file(side_), side_before);
    const std::vector<std::string> model = read_model(model_);
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(model.front().rfind("#1 ", 0), 0u) << model.front();
}

} // namespace
} // namespace lorvo_test
