/* A model of many pages saved by the real program, which is killed
 * (SIGKILL, as a crash or a power cut would end it) at a seeded moment of
 * the save: the file on disk must always be the model before the save or
 * the model after it, every page whole, and the next start must leave no
 * file of the cut save beside it. The moment is taken from the save's own
 * first step (its new file appearing beside the model, seen through
 * inotify) plus a delay drawn from a seeded generator over the time a
 * whole save takes in the same run; a save slower than that one is cut at
 * the latest as its new file takes the model's name. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

using Clock = std::chrono::steady_clock;

/* The boxes beside the first, each with a sub-page of its own: enough
 * pages that a save lasts well beyond the time the test takes to hear
 * that it began, however loaded the machine, so that the seeded moments
 * fall inside it. */
constexpr int kMoreBoxes = 149;

/* The main page: two places, a transition, an arc, a box with its
 * sub-page; then the boxes more, each sub-page holding six named places.
 * Place #6 is the one the journey moves. */
std::vector<std::string> many_pages()
{
    std::vector<std::string> lines = {
        "CN(7:Place12,1)",       "CT(4:name,1,3:one)",      "PO(1,100,60)",     "CN(7:Trans13,2)",
        "PO(2,260,60)",          "CN(7:Place12,6)",         "PO(6,260,200)",    "CA(3:Arc,5,1,2)",
        "CB(3:Box,3,-2)",        "PO(-1,3,60,180,140,240)", "CD(3)",            "CN(7:Place12,12)",
        "CT(4:name,12,5:inner)", "PO(12,40,40)",            "CD(0)",
    };
    auto counted = [](const std::string &s) { return std::to_string(s.size()) + ":" + s; };
    for (int i = 0; i < kMoreBoxes; ++i) {
        const std::string box = std::to_string(100 + i);
        const int h = 20 + (i % 10) * 48, v = 320 + (i / 10) * 40;
        lines.push_back("CB(3:Box," + box + ",-" + std::to_string(3 + i) + ")");
        lines.push_back("PO(-1," + box + "," + std::to_string(h) + "," + std::to_string(v) + "," +
                        std::to_string(h + 40) + "," + std::to_string(v + 30) + ")");
        lines.push_back("CD(" + box + ")");
        for (int j = 0; j < 6; ++j) {
            const std::string node = std::to_string(1000 + i * 10 + j);
            lines.push_back("CN(7:Place12," + node + ")");
            lines.push_back("CT(4:name," + node + "," + counted("p" + std::to_string(i) + "n" + std::to_string(j)) +
                            ")");
            lines.push_back("PO(" + node + "," + std::to_string(30 + 60 * j) + "," + std::to_string(40 + 10 * j) + ")");
        }
        lines.push_back("CD(0)");
    }
    return lines;
}

/* The places of place #6 the journey moves it between, and its frame. */
constexpr int kLeftH = 180, kRightH = 260, kPlaceV = 200, kPlaceW = 40, kPlaceH = 30;

/* The new file a save of "net" writes beside it. */
const char *const kSaving = "net saving 1";

/* The events of the model's folder: what was made and removed there. */
class FolderWatch {
public:
    explicit FolderWatch(const std::string &folder)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;
    bool ok() const { return fd_ >= 0; }

    /* Forgets what happened so far. */
    void drain()
    {
        char buf[4096];
        while (::read(fd_, buf, sizeof buf) > 0) {
        }
        unseen_.clear();
    }

    /* Waits for the event (IN_CREATE, IN_DELETE, IN_MOVED_TO) on the name;
     * the moment it was read. */
    bool wait(std::uint32_t mask, const std::string &name, int timeout_ms, Clock::time_point *when)
    {
        return wait_until(mask, name, Clock::now() + std::chrono::milliseconds(timeout_ms), when);
    }
    /* Events read together with the one waited for stay for the next
     * wait: a fast save's making and removal come in one read. */
    bool wait_until(std::uint32_t mask, const std::string &name, Clock::time_point end, Clock::time_point *when)
    {
        alignas(inotify_event) char buf[4096];
        for (;;) {
            while (!unseen_.empty()) {
                const auto [m, n] = unseen_.front();
                unseen_.pop_front();
                if ((m & mask) && name == n) {
                    *when = Clock::now();
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>((left + 999) / 1000)) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
                if (e->len)
                    unseen_.emplace_back(e->mask, std::string(e->name));
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int fd_ = -1;
    std::deque<std::pair<std::uint32_t, std::string>> unseen_;
};

/* The names in a folder, "." and ".." left out. */
std::set<std::string> names_in(const std::string &folder)
{
    std::set<std::string> out;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.insert(e->d_name);
        ::closedir(d);
    }
    return out;
}

std::string listed(const std::set<std::string> &names)
{
    std::string out;
    for (const std::string &n : names)
        out += "\"" + n + "\" ";
    return out;
}

/* The lines of one description that the other lacks, each way. */
std::string difference(const std::vector<std::string> &got, const std::vector<std::string> &wanted)
{
    const std::set<std::string> a(got.begin(), got.end()), b(wanted.begin(), wanted.end());
    std::string out;
    for (const std::string &l : a)
        if (!b.count(l))
            out += "+ " + l + "\n";
    for (const std::string &l : b)
        if (!a.count(l))
            out += "- " + l + "\n";
    return out;
}

class SaveKillJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        /* No window manager: the places the mouse goes to are where the
         * program put its windows. */
        if (!s_.up(false))
            LORVO_SKIP_OR_FAIL(s_.why());
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        folder_ = s_.home() + "/models";
        ::mkdir(folder_.c_str(), 0755);
        model_ = folder_ + "/net";
        ASSERT_TRUE(write_model(many_pages(), model_));
        ASSERT_TRUE(make_graphic(model_, kMoreBoxes + 2));
    }

    /* A start on the model: its graph window and the formalism's palette
     * shown, and the folder holding the model and its side file only. */
    void start_on_model()
    {
        ASSERT_TRUE(s_.start({"-open", model_}));
        ASSERT_TRUE(s_.wait_window("net.root.1", &w_, 60000)) << s_.why();
        ASSERT_TRUE(s_.wait_window("Petri nets", &palette_)) << s_.why();
        const std::set<std::string> left = names_in(folder_);
        EXPECT_EQ(left, (std::set<std::string>{"net", "%net"})) << "what the start left: " << listed(left);
    }

    static bool dark(std::uint32_t p)
    {
        return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96;
    }
    /* Place #6's frame with its left edge at h: its sides and top dark,
     * its middle white. */
    bool place_at(int h)
    {
        const int x = w_.x + h, y = w_.y + kPlaceV;
        return until([&] {
            return dark(s_.pixel(x, y + kPlaceH / 2)) && dark(s_.pixel(x + kPlaceW - 1, y + kPlaceH / 2)) &&
                   dark(s_.pixel(x + kPlaceW / 2, y)) && s_.pixel(x + kPlaceW / 2, y + kPlaceH / 2) == 0xFFFFFFu;
        });
    }
    /* Place #6 dragged with the palette's selector (its first tool, 5
     * pixels in, 22 wide) from the place it is at to the other, after a
     * click in an empty place has made the window the active one. */
    void move_place(int from, int to)
    {
        s_.click(w_.x + 460, w_.y + 280);
        ASSERT_TRUE(choose_tool(s_, palette_, 0)) << "the selector";
        s_.drag(w_.x + from + 20, w_.y + kPlaceV + 15, w_.x + to + 20, w_.y + kPlaceV + 15);
        ASSERT_TRUE(place_at(to)) << "the place moved to " << to;
    }

    E2eSession s_;
    TopWindow w_, palette_;
    std::string folder_, model_;
};

TEST_F(SaveKillJourney, AKillAtAnyMomentOfASaveLeavesTheOldModelOrTheNewWhole)
{
    FolderWatch watch(folder_);
    ASSERT_TRUE(watch.ok());
    /* The model as written: place #6 on the right. */
    const std::vector<std::string> at_right = read_model(model_);
    /* Every page is there: each box's sub-page holds its last place with
     * its own name. */
    const std::string all = joined_lines(at_right);
    for (int i = 0; i < kMoreBoxes; ++i)
        ASSERT_NE(page_object_line(at_right, std::to_string(100 + i), 1000 + i * 10 + 5)
                      .find(" text name=\"p" + std::to_string(i) + "n5\"@"),
                  std::string::npos)
            << "page " << 3 + i << "\n" << all;
    ASSERT_EQ(object_line(at_right, 6).rfind("#6 class 1 Place12 at 260,200 ", 0), 0u) << all;

    /* A whole save first: the model with place #6 on the left, and the
     * time the save takes from its new file's making to its removal. */
    ASSERT_NO_FATAL_FAILURE(start_on_model());
    ASSERT_TRUE(place_at(kRightH));
    ASSERT_NO_FATAL_FAILURE(move_place(kRightH, kLeftH));
    watch.drain();
    Clock::time_point made, gone;
    /* Command-S held down while the save is watched: the save starts at
     * the press, and a save shorter than a key's press and release would
     * otherwise be over before the watch began. */
    s_.key_down(w_, "super+s");
    const bool began = watch.wait(IN_CREATE, kSaving, 30000, &made);
    const bool ended = began && watch.wait(IN_DELETE, kSaving, 30000, &gone);
    s_.key_up("super+s");
    ASSERT_TRUE(began) << "the save began";
    ASSERT_TRUE(ended) << "the save ended";
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(gone - made);
    e2e_shot(s_, "save-kill-saved");
    s_.kill_now();
    const std::vector<std::string> at_left = read_model(model_);
    ASSERT_EQ(difference(at_left, at_right), "+ #6 class 1 Place12 at 180,200 rect 180,200,220,230\n"
                                             "- #6 class 1 Place12 at 260,200 rect 260,200,300,230\n")
        << "the saved model differs from the one written only by the place moved";
    std::printf("a whole save of the model took %lld us\n", static_cast<long long>(span.count()));

    /* Twenty saves cut: each moves the place to the other side and is
     * killed at its seeded moment; the file is then one of the two models
     * and the next start finds nothing else beside it. */
    int cut_inside = 0, kept_old = 0;
    std::vector<std::string> before = at_left;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const bool on_left = before == at_left;
        const std::vector<std::string> &saved = on_left ? at_right : at_left;
        std::mt19937 random(seed);
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, span.count() + span.count() / 4)(random));
        ASSERT_NO_FATAL_FAILURE(start_on_model()) << "seed " << seed;
        ASSERT_TRUE(place_at(on_left ? kLeftH : kRightH)) << "seed " << seed << ": the model reopened as saved";
        ASSERT_NO_FATAL_FAILURE(move_place(on_left ? kLeftH : kRightH, on_left ? kRightH : kLeftH))
            << "seed " << seed;
        watch.drain();
        s_.key_down(w_, "super+s");
        if (!watch.wait(IN_CREATE, kSaving, 30000, &made)) {
            s_.key_up("super+s");
            FAIL() << "seed " << seed << ": the save began";
        }
        /* A save slower than the whole one is cut at the latest as its new
         * file takes the model's name, between the steps that finish it. */
        Clock::time_point exchanged;
        const bool at_exchange = watch.wait_until(IN_MOVED_TO, "net", made + delay, &exchanged);
        const auto killed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - made);
        s_.kill_now();
        s_.key_up("super+s");
        const std::set<std::string> names = names_in(folder_);
        const bool inside = names != std::set<std::string>{"net", "%net"};
        cut_inside += inside;
        const std::vector<std::string> after = read_model(model_);
        const bool old_one = after == before;
        kept_old += old_one;
        std::printf("seed %2u: killed %7lld us after the save began (%s %lld); %s; left beside it: %s\n", seed,
                    static_cast<long long>(killed.count()), at_exchange ? "at the exchange, before" : "drawn",
                    static_cast<long long>(delay.count()),
                    old_one ? "the model before" : "the model saved", inside ? listed(names).c_str() : "nothing");
        ASSERT_TRUE(old_one || after == saved)
            << "seed " << seed << ": the file is neither model; against the model saved:\n" << difference(after, saved);
        before = after;
    }
    std::printf("%d of 20 kills cut the save, %d left the model before it\n", cut_inside, kept_old);
    /* The moments are drawn over the whole save: some fall inside it. */
    EXPECT_GT(cut_inside, 0);

    /* The start after the last kill cleans too; Command-Q ends quietly. */
    ASSERT_NO_FATAL_FAILURE(start_on_model());
    e2e_shot(s_, "save-kill-reopened");
    s_.key(w_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
}

/* A save killed as soon as its new file is there leaves that file beside
 * the model; the next start, which opens no model, removes it before the
 * user can meet it, and leaves alone the user's own files that carry a
 * name of the same kind (a model copied as "net saving 2", an empty
 * "net saving 3"). */
TEST_F(SaveKillJourney, WhatAKilledSaveLeftIsGoneAtTheNextStartAndAUsersLikeNamedFilesStay)
{
    FolderWatch watch(folder_);
    ASSERT_TRUE(watch.ok());
    ASSERT_NO_FATAL_FAILURE(start_on_model());
    ASSERT_TRUE(place_at(kRightH));
    ASSERT_NO_FATAL_FAILURE(move_place(kRightH, kLeftH));
    watch.drain();
    Clock::time_point made;
    s_.key_down(w_, "super+s");
    const bool began = watch.wait(IN_CREATE, kSaving, 30000, &made);
    s_.kill_now();
    s_.key_up("super+s");
    ASSERT_TRUE(began) << "the save began";
    const std::set<std::string> left = names_in(folder_);
    ASSERT_TRUE(left.count(kSaving)) << "the kill came after the save ended: " << listed(left);

    /* The user's own files under names of the same kind. */
    const std::string model = read_file(model_), side = read_file(folder_ + "/%net");
    write_file(folder_ + "/net saving 2", model);
    write_file(folder_ + "/%net saving 2", side);
    write_file(folder_ + "/net saving 3", "");
    const std::set<std::string> users{"net saving 2", "%net saving 2", "net saving 3"};

    ASSERT_TRUE(s_.start({}));
    TopWindow console;
    ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
    std::set<std::string> after;
    EXPECT_TRUE(until([&] {
        after = names_in(folder_);
        return !after.count(kSaving) && !after.count(std::string("%") + kSaving);
    })) << "what the start left: " << listed(after);
    std::set<std::string> wanted{"net", "%net"};
    wanted.insert(users.begin(), users.end());
    EXPECT_EQ(after, wanted) << listed(after);
    EXPECT_EQ(read_file(folder_ + "/net saving 2"), model);
    EXPECT_EQ(read_file(folder_ + "/%net saving 2"), side);
    EXPECT_EQ(read_file(folder_ + "/net saving 3"), "");
    e2e_shot(s_, "save-kill-next-start");
    s_.key(console, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.err(), "");
}

} // namespace
} // namespace lorvo_test
