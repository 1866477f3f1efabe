/* A model printed through the real program: a model two pages wide opened
 * from the command line, Command-P, the job dialog answered with the mouse,
 * the job sent to a queue of a CUPS daemon that the test starts for itself
 * (its socket, spool and printcap under the test's folder: never the
 * machine's own) and, through the dialog's PostScript File button and the
 * Save dialog, to a file. Each PostScript is read back with Ghostscript:
 * one page per page of the model, each node on its page where the model
 * puts it. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/print/cups_daemon.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* Two places, the second beyond the width of a Letter page in portrait
 * (552 points of printable width): the model prints on two pages side by
 * side. */
const std::vector<std::string> kTwoPages = {
    "CN(7:Place12,1)", "PO(1,100,60)",
    "CN(7:Place12,2)", "PO(2,700,60)",
};
/* The place type's frame. */
constexpr int kPlaceW = 40, kPlaceH = 30;
/* The default print record: the printable page (0, 0, 728, 552) on Letter
 * paper (-31, -30, 761, 582), whose PostScript media are 612 by 792
 * points with their origin at the paper's bottom left. In landscape the
 * page and the paper turn: (0, 0, 552, 728) on (-30, -31, 582, 761), on
 * media 792 by 612. */
constexpr int kPageW = 552;
struct Paper {
    int left, bottom;
};
constexpr Paper kPortrait{-30, 761}, kLandscape{-31, 582};

/* An item of a dialog, as its item list places it in the window. */
struct Item {
    int top, left, bottom, right;
    int h() const { return (left + right) / 2; }
    int v() const { return (top + bottom) / 2; }
};
/* The job dialog (414 by 218, untitled): Print, and the destination's
 * "Printer" and "PostScript File" buttons. */
constexpr int kJobW = 414, kJobH = 218;
constexpr Item kPrintButton{12, 330, 32, 400};
constexpr Item kToPrinter{158, 120, 174, 200};
constexpr Item kToFile{158, 206, 174, 346};
/* The page setup dialog, which Command-P must not open: OK, Cancel and
 * the landscape icon. */
constexpr int kSetupW = 414, kSetupH = 210;
constexpr Item kSetupOK{12, 330, 32, 400};
constexpr Item kSetupCancel{42, 330, 62, 400};
constexpr Item kSetupLandscape{116, 146, 148, 178};

/* A page's box of ink as Ghostscript's bounding-box device gives it. */
struct Box {
    int llx = 0, lly = 0, urx = 0, ury = 0;
};

std::vector<Box> ink_boxes(const std::string &ps_path)
{
    const std::string out =
        run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps_path + "' 2>&1");
    std::vector<Box> boxes;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        Box b;
        if (std::sscanf(line.c_str(), "%%%%BoundingBox: %d %d %d %d", &b.llx, &b.lly, &b.urx, &b.ury) == 4)
            boxes.push_back(b);
    }
    return boxes;
}

/* The box a place's frame at (h, v) of its page gives in PostScript's
 * points on that paper; Ghostscript's box may take a point more on each
 * side. */
::testing::AssertionResult frames_place(const Box &b, int h, int v, const Paper &paper = kPortrait)
{
    const int left = h - paper.left, right = left + kPlaceW;
    const int top = paper.bottom - v, bottom = top - kPlaceH;
    const auto near = [](int got, int want) { return got >= want - 2 && got <= want + 2; };
    if (near(b.llx, left) && near(b.urx, right) && near(b.lly, bottom) && near(b.ury, top))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink " << b.llx << " " << b.lly << " " << b.urx << " " << b.ury
                                         << ", the place " << left << " " << bottom << " " << right << " " << top;
}

std::size_t count_of(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

/* The PostScript with its creation date taken out, for comparing two jobs
 * of the same document. */
std::string undated(const std::string &ps)
{
    const std::size_t at = ps.find("%%CreationDate:");
    if (at == std::string::npos)
        return ps;
    const std::size_t end = ps.find('\n', at);
    return ps.substr(0, at) + (end == std::string::npos ? "" : ps.substr(end + 1));
}

class PrintJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        /* No window manager: the dialogs' items are where their item lists
         * put them from the windows' corners. */
        if (!s_.up(false))
            LORVO_SKIP_OR_FAIL(s_.why());
        folder_ = s_.home() + "/models";
        ::mkdir(folder_.c_str(), 0755);
        model_ = folder_ + "/net";
        ASSERT_TRUE(write_model(kTwoPages, model_));
        ASSERT_TRUE(hide_palette(model_));
        /* The spooler's files are the test's: an empty printcap, and a
         * socket that no daemon answers until the test starts its own. */
        printcap_ = s_.scratch("printcap");
        write_file(printcap_, "");
        env_ = {{"CUPS_SERVER", s_.scratch("no-cupsd.sock")}, {"PRINTER", "P"}};
    }

    void TearDown() override
    {
        /* The daemon's start named its socket to this process too. */
        ::unsetenv("CUPS_SERVER");
        ModelFiles::TearDown();
    }

    /* The test's own daemon with a raw queue "P" that copies its jobs to a
     * file, the default printer; false, with the reason, when this machine
     * cannot run one. */
    bool start_cups(std::string &why)
    {
        /* The backend runs as lp and writes under the daemon's folder. */
        ::chmod(cups_dir_.path().c_str(), 0755);
        if (!cups_.start(why) || !cups_.add_queue("P", why))
            return false;
        int rc = 0;
        why = run_command("/usr/sbin/lpadmin -d P 2>&1", &rc);
        if (rc != 0)
            return false;
        printcap_ = cups_.printcap();
        env_["CUPS_SERVER"] = cups_.socket();
        return true;
    }

    /* The program on the model, its window made the active one by a click
     * where the model has nothing. */
    void open_model()
    {
        ASSERT_TRUE(s_.start({"-printcap", printcap_, "-open", model_}, env_));
        ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
        ASSERT_TRUE(s_.wait_window("net.root.1", &w_)) << s_.why();
        s_.click(w_.x + 460, w_.y + 280);
        EXPECT_TRUE(place_shown()) << "the first place on the screen where the model puts it";
    }
    /* The first place's frame in the model's window: its corners and the
     * middle of its top black, its middle white. */
    bool place_shown()
    {
        return until([&] {
            const int x = w_.x + 100, y = w_.y + 60;
            return s_.pixel(x, y) == 0 && s_.pixel(x + kPlaceW - 1, y + kPlaceH - 1) == 0 &&
                   s_.pixel(x + kPlaceW / 2, y) == 0 && s_.pixel(x + kPlaceW / 2, y + kPlaceH / 2) == 0xFFFFFFu;
        });
    }

    /* A viewable window of that size now. */
    bool sized(int w, int h, TopWindow *out)
    {
        for (const TopWindow &t : s_.windows())
            if (t.viewable && t.w == w && t.h == h) {
                *out = t;
                return true;
            }
        return false;
    }

    /* Command-P to the model's window: the job dialog, not Page Setup. */
    void job_dialog(TopWindow *job)
    {
        s_.key(w_, "super+p");
        TopWindow setup;
        bool wrong = false;
        ASSERT_TRUE(until([&] { return sized(kJobW, kJobH, job) || (wrong = sized(kSetupW, kSetupH, &setup)); },
                          20000))
            << "no print dialog; windows " << s_.names();
        ASSERT_FALSE(wrong) << "Command-P opened Page Setup";
    }
    /* A click in the item's middle once the dialog has drawn it (some
     * ink in its rectangle): a click before would be lost. */
    void press(const TopWindow &d, const Item &i)
    {
        const bool drawn = until([&] {
            for (std::uint32_t p : s_.pixels(d.x + i.left, d.y + i.top, i.right - i.left, i.bottom - i.top))
                if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96)
                    return true;
            return false;
        });
        EXPECT_TRUE(drawn) << "the item at " << i.left << "," << i.top << " is not drawn";
        s_.click(d.x + i.h(), d.y + i.v());
    }

    /* A button's middle, where its title is, clear of its frame and
     * shadows. */
    std::vector<std::uint32_t> title_pixels(const TopWindow &d, const Item &i)
    {
        return s_.pixels(d.x + i.left + 8, d.y + i.top + 5, i.right - i.left - 16, i.bottom - i.top - 10);
    }
    /* Whether the button shows a title (other than the one it showed
     * before, when given) within a few seconds: ink on several rows of
     * its middle, as a line of text has and a squeezed frame has not. */
    bool titled(const TopWindow &d, const Item &i, const std::vector<std::uint32_t> *before = nullptr)
    {
        const int width = i.right - i.left - 16;
        return until([&] {
            const std::vector<std::uint32_t> now = title_pixels(d, i);
            if (before && now == *before)
                return false;
            int rows = 0;
            for (std::size_t y = 0; width > 0 && y < now.size() / static_cast<std::size_t>(width); ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = now[y * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
                    if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96) {
                        ++rows;
                        break;
                    }
                }
            return rows >= 5;
        });
    }

    /* The job of the model's two pages, printed to a PostScript file named
     * in the Save dialog (from_printer: the dialog opens with the printer
     * as the destination); the file's path under the home. */
    std::string print_to_file(const std::string &name, bool from_printer)
    {
        TopWindow job, save;
        job_dialog(&job);
        if (HasFatalFailure())
            return "";
        EXPECT_TRUE(titled(job, kPrintButton)) << "the job button shows its title";
        const std::vector<std::uint32_t> print_title = title_pixels(job, kPrintButton);
        press(job, kToFile);
        /* Print, titled Save for a file: clicked once that title shows (a
         * change of destination retitles it on the screen). */
        EXPECT_TRUE(titled(job, kPrintButton, from_printer ? &print_title : nullptr))
            << "the retitled button shows its new title";
        e2e_shot(s_, "print-job-to-file");
        press(job, kPrintButton);
        EXPECT_TRUE(s_.wait_window("File Save", &save)) << s_.why();
        s_.focus(save);
        s_.type(name);
        e2e_shot(s_, "print-save-dialog");
        s_.press("Return");
        EXPECT_TRUE(s_.wait_gone("File Save"));
        std::string path;
        until(
            [&] {
                path = run_command("find '" + s_.home() + "' -type f -name '" + name + "'");
                if (!path.empty() && path.back() == '\n')
                    path.pop_back();
                return !path.empty() && path.find('\n') == std::string::npos &&
                       read_file(path).find("%%EOF") != std::string::npos;
            },
            30000);
        /* The Save dialog opens in the program's own folder. */
        EXPECT_EQ(path, s_.home() + "/.lorvo/" + name) << s_.err();
        EXPECT_TRUE(until([&] { return !sized(kJobW, kJobH, &job); })) << "the job dialog went";
        return path;
    }

    /* The PostScript of the two pages, checked with Ghostscript: two pages,
     * each with its place and nothing else; a picture of the first two
     * pages kept beside the suite's screenshots. */
    void expect_two_pages(const std::string &path, const std::string &picture)
    {
        const std::string ps = read_file(path);
        ASSERT_NE(ps.find("%%EOF"), std::string::npos) << ps.substr(0, 300);
        EXPECT_EQ(count_of(ps, "%%Page: "), 2u);
        EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos);
        const std::vector<Box> boxes = ink_boxes(path);
        ASSERT_EQ(boxes.size(), 2u) << "one page per page of the model";
        EXPECT_TRUE(frames_place(boxes[0], 100, 60)) << "page 1";
        EXPECT_TRUE(frames_place(boxes[1], 700 - kPageW, 60)) << "page 2";
        /* The same place on each page, drawn alike: as much ink. */
        const std::vector<PrintedPage> pages = printed_pages(path, s_.scratch(picture));
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_GT(pages[0].ink, 0);
        EXPECT_EQ(pages[0].ink, pages[1].ink) << "the places' frames are drawn with lines of one width";
        EXPECT_TRUE(labels_printed(s_, w_, read_model(model_), pages));
        int status = 0;
        const std::string log =
            run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + e2e_shots_dir() +
                            "/" + picture + "-%d.png' '" + path + "' 2>&1",
                        &status);
        EXPECT_EQ(status, 0) << log;
    }

    /* Command-Q: status 0, nothing written on the standard output or
     * error. */
    void quit()
    {
        s_.key(console_, "super+q");
        EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
        EXPECT_EQ(s_.out(), "");
        EXPECT_EQ(s_.err(), "");
    }

    E2eSession s_;
    TempDir cups_dir_;
    CupsDaemon cups_{cups_dir_.path() + "/cups"};
    TopWindow console_, w_;
    std::string folder_, model_, printcap_;
    std::map<std::string, std::string> env_;
};

/* To the queue, then to a file through the dialog's PostScript File
 * button: the queue's copy and the file are the same document. */
TEST_F(PrintJourney, ATwoPageModelPrintsToTheQueueAndToAFile)
{
    std::string why;
    if (!start_cups(why))
        LORVO_SKIP_OR_FAIL("no CUPS daemon of the test's own can run here: " << why << "\n" << cups_.log());
    open_model();
    TopWindow job;
    job_dialog(&job);
    /* The job brought the print record up to date and the model's window
     * is drawn again for its page breaks: while the dialog still shows. */
    const bool covered = job.x < w_.x + 100 + kPlaceW && w_.x + 100 < job.x + job.w && job.y < w_.y + 60 + kPlaceH &&
                         w_.y + 60 < job.y + job.h;
    if (!covered) {
        EXPECT_TRUE(place_shown()) << "the model's window drawn while the job dialog shows";
    }
    e2e_shot(s_, "print-job-dialog");
    press(job, kToPrinter);
    press(job, kPrintButton);
    std::string queued;
    EXPECT_TRUE(until(
        [&] {
            queued = read_file(cups_.out("P"));
            return queued.find("%%EOF") != std::string::npos;
        },
        30000))
        << "nothing reached the queue\n" << cups_.log() << s_.err();
    ASSERT_TRUE(until([&] { return !sized(kJobW, kJobH, &job); })) << "the job dialog went";
    expect_two_pages(cups_.out("P"), "print-queued");

    const std::string file = print_to_file("printed", true);
    ASSERT_FALSE(file.empty());
    expect_two_pages(file, "print-file");
    EXPECT_EQ(undated(read_file(file)), undated(queued)) << "the file and the queue hold one document";
    quit();
}

/* With no printer the job dialog's only destination is a file. Page
 * Setup is Shift-Command-P. */
TEST_F(PrintJourney, WithNoPrinterATwoPageModelPrintsToAFile)
{
    open_model();
    s_.key(w_, "super+shift+p");
    TopWindow setup, job;
    ASSERT_TRUE(until([&] { return sized(kSetupW, kSetupH, &setup); }, 20000))
        << "Shift-Command-P sets the page up; windows " << s_.names();
    EXPECT_FALSE(sized(kJobW, kJobH, &job));
    e2e_shot(s_, "print-page-setup");
    press(setup, kSetupCancel);
    ASSERT_TRUE(until([&] { return !sized(kSetupW, kSetupH, &setup); })) << "Cancel closes Page Setup";
    const std::string file = print_to_file("alone", false);
    ASSERT_FALSE(file.empty());
    e2e_shot(s_, "print-alone-done");
    EXPECT_TRUE(place_shown()) << "the model's window shows its place again after the job";
    expect_two_pages(file, "print-alone");
    quit();
}

/* A new model, made with File > New from a formalism in the program's
 * folder and given a place with its palette tool, set up in landscape
 * (Shift-Command-P, the landscape icon, OK) and printed to a file: the
 * page is wider than high and the place stands on it where the landscape
 * page puts it. */
TEST_F(PrintJourney, ANewModelSetUpInLandscapePrintsOnPagesWiderThanHigh)
{
    /* The fixture's formalism, typed as one, where the open dialog starts;
     * drawn in graph windows with a palette, its window clear of the
     * palette. */
    const std::string own = s_.home() + "/.lorvo";
    ::mkdir(own.c_str(), 0755);
    ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), own + "/petri"));

    ASSERT_TRUE(s_.start({"-printcap", printcap_}, env_));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    /* The list starts on its folders: the formalism is chosen by typing
     * the start of its name. */
    TopWindow palette;
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &w_, "print"))
        << s_.why() << "; windows " << s_.names();

    /* A place made with its tool by a click at (200, 100) of the window:
     * ink of its frame there. Where the sheet puts it the saved model
     * tells below. */
    EXPECT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
    s_.click(w_.x + 200, w_.y + 100);
    EXPECT_TRUE(until([&] {
        for (std::uint32_t p : s_.pixels(w_.x + 200 - kPlaceW, w_.y + 100 - kPlaceH, 2 * kPlaceW, 2 * kPlaceH))
            if ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96)
                return true;
        return false;
    })) << "the place made with the mouse";
    e2e_shot(s_, "print-new-place");

    s_.key(w_, "super+shift+p");
    TopWindow setup;
    ASSERT_TRUE(until([&] { return sized(kSetupW, kSetupH, &setup); }, 20000)) << s_.names();
    press(setup, kSetupLandscape);
    e2e_shot(s_, "print-new-landscape");
    press(setup, kSetupOK);
    ASSERT_TRUE(until([&] { return !sized(kSetupW, kSetupH, &setup); })) << "OK closes Page Setup";

    const std::string file = print_to_file("landscape", false);
    ASSERT_FALSE(file.empty());
    const std::string ps = read_file(file);
    EXPECT_EQ(count_of(ps, "%%Page: "), 1u);
    /* Rendered, the page is wider than high. */
    const std::vector<PrintedPage> pages = printed_pages(file, s_.scratch("landscape"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].w, pages[0].h) << "a landscape page";
    const std::vector<Box> boxes = ink_boxes(file);
    int status = 0;
    const std::string log = run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" +
                                            e2e_shots_dir() + "/print-landscape-%d.png' '" + file + "' 2>&1",
                                        &status);
    EXPECT_EQ(status, 0) << log;

    /* Saved with Command-S (a new model asks where), and the program
     * quits without a question. */
    EXPECT_TRUE(save_new_model(s_, w_, own, "drawn")) << "the model is saved; " << s_.why();
    const std::vector<std::string> model = read_model(own + "/drawn");
    EXPECT_TRUE(labels_printed(s_, w_, model, pages, PrintLayout{728, 552, 31, 30, 0}));
    quit();

    /* The place where the saved model puts it, near the click; printed
     * there on the landscape page. */
    const std::string all = joined_lines(model);
    const std::regex place_at(R"( Place12 at (\d+),(\d+) )");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(all, m, place_at)) << all;
    const int h = std::stoi(m[1]), v = std::stoi(m[2]);
    EXPECT_NEAR(h + kPlaceW / 2, 200, 16) << all;
    EXPECT_NEAR(v + kPlaceH / 2, 100, 16) << all;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(frames_place(boxes[0], h, v, kLandscape));
}

/* A model whose window shows two labels: the transition's guard, in its
 * node, and the box's title, above it. */
const std::vector<std::string> kLabelled = {
    "CN(7:Place12,1)", "PO(1,100,60)",        "CN(7:Trans13,2)", "CT(5:guard,2,2:t1)",     "PO(2,260,60)",
    "CA(3:Arc,5,1,2)", "CB(3:Box,3,-2)",      "CT(5:title,3,3:sub)", "PO(-1,3,60,180,140,240)",
};

/* What is printed shows what the window shows: every label of the model,
 * drawn in the window, has ink in its box on the printed page too, not only
 * the white of the box that is erased under it. */
TEST_F(PrintJourney, EveryLabelTheWindowShowsIsPrinted)
{
    ASSERT_TRUE(write_model(kLabelled, model_));
    ASSERT_TRUE(hide_palette(model_));
    const std::vector<std::string> model = read_model(model_);
    ASSERT_EQ(labels_of(model).size(), 2u) << joined_lines(model);
    open_model();
    e2e_shot(s_, "print-labels-window");

    const std::string file = print_to_file("labels", false);
    ASSERT_FALSE(file.empty());
    const std::vector<PrintedPage> pages = printed_pages(file, s_.scratch("labels"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(labels_printed(s_, w_, model, pages));
    int status = 0;
    const std::string log = run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" +
                                            e2e_shots_dir() + "/print-labels-%d.png' '" + file + "' 2>&1",
                                        &status);
    EXPECT_EQ(status, 0) << log;
    quit();
}

} // namespace
} // namespace lorvo_test
