/*
 * Moves saved models between ordinary folders and a test volume, edits them as text, starts and
 * quits the program under test, and checks its printed pages against its window. A model is two
 * files, the data file and a side file beside it whose name begins with "%", and the two are
 * copied together. ModelFiles goes through one fixed name on its volume, so a model carried in
 * replaces the one before. A journey needs its session up, then start() to learn the console
 * window, before either quit can send keys to it. The print check turns PostScript into grey
 * pixels with Ghostscript and looks there for the labels read from the model's text.
 */
#include "tests/e2e/e2e_model.h"
#include "tests/common/test_support.h"

#include "editor/model/fichier.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <sstream>

namespace lorvo_test {

namespace {

// The "%" goes before the last part of the path only: "a/b/net" gives "a/b/%net", and "net" with
// no slash gives "%net".
std::string side_of(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "%" + path : path.substr(0, slash + 1) + "%" + path.substr(slash + 1);
}

// The paths stand between single quotes in a shell command, so spaces in them are fine but a
// single quote is not.
bool copy_one(const std::string &from, const std::string &to)
{
    int status = 0;
    run_command("cp '" + from + "' '" + to + "' 2>&1", &status);
    return status == 0;
}

/* The name the test's volume gives a model carried in or out. */
const char *const kCarried = "carried";

} // namespace

// With times zero or more, exactly that many replacements must be found; a negative times accepts
// one or more. The two texts must have the same length, and from must not be empty, as an empty
// text would be found again without end. The edits are made in memory, so the file stays untouched
// when the result is false.
bool replace_in_side(const std::string &path, const std::string &from, const std::string &to, int times)
{
    const std::string side = side_of(path);
    std::string data = read_file(side);
    int n = 0;
    // The search goes on after the text just put in, so a replacement that itself contains from is
    // not replaced again.
    for (std::size_t at = data.find(from); at != std::string::npos; at = data.find(from, at + to.size())) {
        data.replace(at, from.size(), to);
        ++n;
    }
    if ((times >= 0 ? n != times : n == 0) || from.size() != to.size())
        return false;
    write_file(side, data);
    return true;
}

// The space that ends the head keeps "#1 " from matching the line of "#12 ". The head must open
// the line, so an object listed behind a page prefix is not found here; page_object_line finds
// those. An empty string means no such object.
std::string object_line(const std::vector<std::string> &model, const std::string &ident)
{
    const std::string head = "#" + ident + " ";
    for (const std::string &l : model)
        if (l.compare(0, head.size(), head) == 0)
            return l;
    return "";
}

std::string object_line(const std::vector<std::string> &model, int ident)
{
    return object_line(model, std::to_string(ident));
}

std::string joined_lines(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l + "\n";
    return s;
}

// The side file is tried only once the data file is copied; a false result can therefore leave the
// data file alone at the destination.
bool copy_model_file(const std::string &from, const std::string &to)
{
    return copy_one(from, to) && copy_one(side_of(from), side_of(to));
}

namespace {

/* Every line of the side file that starts with the head given has its
 * next two numbers (the place "v,h," of a window, or "h,v)" of a palette)
 * made the text given, of the same length (so that every length in the
 * file stays as it was). The number of lines changed, or -1 when one of
 * them has a place of another length. The places are the ones the editor
 * chose on the display it ran on, not fixed texts. */
int replace_places(std::string *data, const std::string &head, const std::string &to)
{
    int n = 0;
    for (std::size_t at = data->find(head); at != std::string::npos; at = data->find(head, at + 1)) {
        // The place runs up to and including its second delimiter. After "WP(1,", the text
        // "40,10)" has its comma at 2 and its bracket at 5, so its length is 6, the same as
        // "50,99)", and it can be replaced.
        const std::size_t from = at + head.size();
        std::size_t end = data->find_first_of(",)", from);
        if (end != std::string::npos)
            end = data->find_first_of(",)", end + 1);
        // Places before this one may already be changed in *data when -1 is returned, so the
        // caller must then drop the text and not write it.
        if (end == std::string::npos || end + 1 - from != to.size())
            return -1;
        data->replace(from, to.size(), to);
        ++n;
    }
    return n;
}

} // namespace

// Here pages is the exact number of "WI(-1,100," places expected in the side file, while one
// palette place or more will do. A false result from the second step leaves the first replacement
// already written.
bool make_graphic(const std::string &path, int pages)
{
    if (!replace_in_side(path, "DO(5:petri,10:Petri nets,6)", "DO(5:petri,10:Petri nets,4)", 1))
        return false;
    const std::string side = side_of(path);
    // Read only after replace_in_side has written the file: a copy read earlier would undo that
    // replacement when written back below.
    std::string data = read_file(side);
    if (replace_places(&data, "WP(1,", "50,99)") < 1 || replace_places(&data, "WI(-1,100,", "199,9,") != pages)
        return false;
    write_file(side, data);
    return true;
}

// The count of -1 takes as many palettes as there are, but finding none is a failure.
bool hide_palette(const std::string &path)
{
    return replace_in_side(path, "WP(1,", "WP(2,", -1);
}

// A line that is refused does not stop the work: the model is still saved and copied out, and the
// false result comes at the end.
bool ModelFiles::write_model(const std::vector<std::string> &lines, const std::string &unix_path)
{
    MContext c;
    Fichier *m = volume_.new_model(&c);
    // An EXPECT with a return of its own, because googletest's ASSERT macros return without a
    // value and cannot stand in a function that returns bool.
    EXPECT_NE(m, nullptr) << take_console();
    if (!m)
        return false;
    const std::vector<OSErr> results = send_lines(&c, lines);
    EXPECT_EQ(results, std::vector<OSErr>(lines.size(), noErr)) << take_console();
    FiModifSyntax(m);
    const bool saved = volume_.save_as(m, kCarried);
    EXPECT_TRUE(saved) << take_console();
    close_all_documents();
    take_console();
    // Nothing is copied after a failed save, since the volume may still hold an earlier model
    // under the same name.
    const bool copied = saved && copy_model_file(volume_.path(kCarried), unix_path);
    EXPECT_TRUE(copied) << unix_path;
    return results == std::vector<OSErr>(lines.size(), noErr) && copied;
}

// A failure comes back as a single line giving the reason, so a test that compares the result with
// the lines it wants shows that reason in its message.
std::vector<std::string> ModelFiles::read_model(const std::string &unix_path)
{
    if (!carry_in(unix_path))
        return {"not carried in: " + unix_path + " " + take_console()};
    MContext c;
    Fichier *m = volume_.open_model(&c, kCarried);
    if (!m)
        return {"not opened: " + take_console()};
    open_boxes(FiGetMainPage(m));
    // Described while the model is still open; the lines are strings of their own and outlast the
    // closing below.
    std::vector<std::string> d = describe(FiGetMainPage(m));
    close_all_documents();
    take_console();
    return d;
}

Stored ModelFiles::stored_model(const std::string &unix_path)
{
    carry_in(unix_path);
    return stored(volume_, kCarried);
}

// Gives an empty Stored while either file is missing, so a test can ask again until the program
// has created both. Only their existence is checked, not that their writing has ended.
Stored ModelFiles::stored_model_once_saved(const std::string &unix_path)
{
    struct stat data {}, side {};
    if (stat(unix_path.c_str(), &data) != 0 || stat(side_of(unix_path).c_str(), &side) != 0)
        return Stored{};
    return stored_model(unix_path);
}

bool ModelFiles::carry_in(const std::string &unix_path)
{
    if (!copy_model_file(unix_path, volume_.path(kCarried)))
        return false;
    /* Copied behind the volume's back: mounted again, the volume reads the
     * new file as a new run would, not what it kept of the one before. */
    volume_.unmount();
    return volume_.mount();
}

} // namespace lorvo_test

namespace lorvo_test {

// Unlike make_graphic, this edits the data file and not the side file, and changes just the first
// occurrence of each text. Each pair has equal lengths. Both texts must be found before anything
// is written; otherwise the plain copy stays at the destination.
bool copy_graphic_formalism(const std::string &from, const std::string &to)
{
    if (!copy_model_file(from, to))
        return false;
    std::string formalism = read_file(to);
    for (const auto &[was, is] : {std::pair<std::string, std::string>{"DO(5:petri,10:Petri nets,6)",
                                                                     "DO(5:petri,10:Petri nets,4)"},
                                  {"WI(-1,100,40,10,", "WI(-1,100,199,9,"}}) {
        const std::size_t at = formalism.find(was);
        if (at == std::string::npos)
            return false;
        formalism.replace(at, was.size(), is);
    }
    write_file(to, formalism);
    return true;
}

} // namespace lorvo_test

namespace lorvo_test {

void ProgramJourney::SetUp()
{
    ModelFiles::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be looked
    // for here before a server is started.
    if (HasFatalFailure())
        return;
    /* Its frames move the windows from where the program put them, take
     * the focus on a click and stand above the menu bar's titles. */
    if (!s_.up(with_window_manager()))
        LORVO_SKIP_OR_FAIL(s_.why());
}

// Keeps the console's window in console_, to which both quit methods send their keys. It gets 60
// seconds to show, against the harness's usual 20.
void ProgramJourney::start(const std::vector<std::string> &args)
{
    ASSERT_TRUE(s_.start(args));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
}

void NewModelJourney::SetUp()
{
    ProgramJourney::SetUp();
    // A skip in the base SetUp also returns from that function alone, hence the second test. The
    // formalism is then in place before the test body can start the program.
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), program_folder() + "/petri"));
}

// The result of mkdir is not looked at, so the folder may exist already and this can be called
// repeatedly. The session must be up first, as home() comes from it.
std::string ProgramJourney::program_folder()
{
    const std::string folder = s_.home() + "/.lorvo";
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

void ProgramJourney::quit_with_status_zero()
{
    s_.key(console_, "super+q");
    // wait_exit gives -1 for a program still running and -2 for one ended by a signal, so neither
    // passes for 0. The output is compared after the exit, when the program can add no more.
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
}

void ProgramJourney::quit_without_saving_with_status_zero()
{
    TopWindow question;
    s_.key(console_, "super+q");
    ASSERT_TRUE(s_.wait_window("Close", &question)) << s_.why();
    // The click is at a fixed distance from the dialog's top left corner, so it depends on the
    // dialog's layout: a dialog at 300,200 is clicked at 370,300.
    s_.click(question.x + 70, question.y + 100);
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
}

} // namespace lorvo_test

namespace lorvo_test {

// An empty page looks for "#5 " at the start of a line, and a page "sub" for "sub/#5 ", so objects
// with the same number on different pages are kept apart.
std::string page_object_line(const std::vector<std::string> &model, const std::string &page, int ident)
{
    const std::string head = (page.empty() ? "" : page + "/") + "#" + std::to_string(ident) + " ";
    for (const std::string &l : model)
        if (l.compare(0, head.size(), head) == 0)
            return l;
    return "";
}

} // namespace lorvo_test

namespace lorvo_test {

::testing::AssertionResult same_object(const std::vector<std::string> &got, const std::vector<std::string> &wanted,
                                       const std::string &page, int ident)
{
    const std::string name = (page.empty() ? "" : page + "/") + "#" + std::to_string(ident);
    const std::string a = page_object_line(got, page, ident), b = page_object_line(wanted, page, ident);
    // Both lines must be known to exist before they are compared: an object missing from both
    // models would give two empty strings, which are equal.
    if (b.empty())
        return ::testing::AssertionFailure() << "no object " << name << " in the model wanted:\n" << joined_lines(wanted);
    if (a.empty())
        return ::testing::AssertionFailure() << "no object " << name << " in the model got:\n" << joined_lines(got);
    if (a != b)
        return ::testing::AssertionFailure() << "object " << name << " got:\n  " << a << "\nwanted:\n  " << b;
    return ::testing::AssertionSuccess();
}

// The space before the name makes it a whole last word: "petri" matches a line ending in " petri"
// but not one ending in " %petri". The size test comes first because the subtraction would wrap
// round on a shorter line.
std::string listed_line(const std::string &listing, const std::string &name)
{
    const std::string tail = " " + name;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            return line;
    return "";
}

} // namespace lorvo_test

namespace lorvo_test {

// The rectangle is in points and is scaled to pixels; at 2 pixels a point, left 10 and width 5
// cover columns 20 to 29. Parts outside the page count as no ink. The cast to unsigned char
// matters where char is signed, as white, 255, would read as -1 and pass for dark.
long PrintedPage::ink_in(int left, int top, int width, int height) const
{
    long n = 0;
    for (long y = static_cast<long>(top) * kPrintedPixelsPerPoint; y < static_cast<long>(top + height) * kPrintedPixelsPerPoint; ++y)
        for (long x = static_cast<long>(left) * kPrintedPixelsPerPoint;
             x < static_cast<long>(left + width) * kPrintedPixelsPerPoint; ++x)
            if (y >= 0 && y < h && x >= 0 && x < w && static_cast<unsigned char>(grey[static_cast<std::size_t>(y * w + x)]) < 128)
                ++n;
    return n;
}

// Ghostscript numbers the page files from 1, and reading stops at the first number whose file does
// not begin with "P5". Use a new prefix for each print, or page files left by a longer one would
// be read as well. At 72 points an inch, the resolution gives kPrintedPixelsPerPoint pixels a
// point.
std::vector<PrintedPage> printed_pages(const std::string &ps_path, const std::string &prefix)
{
    int status = 0;
    const std::string log = run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" +
                                            std::to_string(72 * kPrintedPixelsPerPoint) + " -sOutputFile='" + prefix +
                                            "-%d.pgm' '" + ps_path + "' 2>&1",
                                        &status);
    EXPECT_EQ(status, 0) << log;
    std::vector<PrintedPage> pages;
    for (int i = 1;; ++i) {
        const std::string bytes = read_file(prefix + "-" + std::to_string(i) + ".pgm");
        if (bytes.compare(0, 2, "P5") != 0)
            break;
        /* The width, the height and the largest value, comment lines
         * among them; one byte of white space ends the header. */
        std::vector<long> fields;
        std::size_t at = 2;
        while (fields.size() < 3 && at < bytes.size()) {
            if (bytes[at] == '#')
                at = bytes.find('\n', at);
            else if (bytes[at] >= '0' && bytes[at] <= '9') {
                char *end = nullptr;
                fields.push_back(std::strtol(bytes.c_str() + at, &end, 10));
                at = static_cast<std::size_t>(end - bytes.c_str());
                // The position already stands on the byte after the number, which must not be
                // skipped: after the third number it is the white space that ends the header. In
                // "P5\n3 2\n255\n" that byte is at 10, so the pixels start at 11 and six must
                // follow.
                continue;
            }
            // A comment with no line end leaves npos here; adding one would wrap to 0 and read the
            // header again from its start.
            if (at != std::string::npos)
                ++at;
        }
        const std::size_t start = at + 1;
        if (fields.size() < 3 || fields[0] <= 0 || fields[1] <= 0 ||
            bytes.size() < start + static_cast<std::size_t>(fields[0] * fields[1]))
            break;
        PrintedPage page{fields[0], fields[1], 0, bytes.substr(start, static_cast<std::size_t>(fields[0] * fields[1]))};
        for (char g : page.grey)
            page.ink += static_cast<unsigned char>(g) < 128;
        pages.push_back(page);
    }
    return pages;
}

// Takes labels written like name="P1"@120,45/, here the text P1 with 120 and 45, and several from
// one line. Empty texts and texts holding a "|" are passed over.
std::vector<ModelLabel> labels_of(const std::vector<std::string> &model)
{
    static const std::regex label(R"re(\w+="([^"|]+)"@(-?\d+),(-?\d+)/)re");
    std::vector<ModelLabel> out;
    for (const std::string &l : model)
        for (std::sregex_iterator i(l.begin(), l.end(), label), end; i != end; ++i)
            out.push_back(ModelLabel{(*i)[1].str(), std::stoi((*i)[2].str()), std::stoi((*i)[3].str())});
    return out;
}

::testing::AssertionResult labels_printed(E2eSession &s, const TopWindow &w, const std::vector<std::string> &model,
                                          const std::vector<PrintedPage> &pages, const PrintLayout &layout,
                                          int origin_h, int origin_v)
{
    // The three channels together must stay below 288: 0x404040 sums to 192 and is dark, 0x808080
    // sums to 384 and is not.
    const auto dark = [](std::uint32_t p) { return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96; };
    /* The window's content less its scroll bars. */
    const int content_w = w.w - 16 - origin_h, content_h = w.h - 16 - origin_v;
    // With no number of columns given, the pages are taken as one single row.
    const int across = layout.across > 0 ? layout.across : static_cast<int>(pages.size());
    std::string missing;
    for (const ModelLabel &l : labels_of(model)) {
        // A label that does not lie wholly inside the visible content is left out of the check,
        // since the window cannot vouch for it.
        if (l.h < 0 || l.v < 0 || l.h + l.width() > content_w || l.v + ModelLabel::kHeight > content_h)
            continue;
        // The pixels are read again until one dark pixel shows or the wait of until runs out,
        // which gives the window time to draw.
        const bool shown = until([&] {
            for (std::uint32_t p : s.pixels(w.x + origin_h + l.h, w.y + origin_v + l.v, l.width(), ModelLabel::kHeight))
                if (dark(p))
                    return true;
            return false;
        });
        const std::string where = "\"" + l.text + "\" at " + std::to_string(l.h) + "," + std::to_string(l.v);
        if (!shown) {
            missing += "  the window does not show " + where + "\n";
            continue;
        }
        const int col = l.h / layout.page_w, row = l.v / layout.page_h;
        // Pages are numbered along each row. With pages 500 wide and 2 across, a label at 620,30
        // is in column 1, row 0, so page index 1, and is looked for 120 from that page's left plus
        // the margin. The test of col below keeps a label beyond the last column from being looked
        // for on the next row's page.
        const std::size_t page = static_cast<std::size_t>(row * across + col);
        if (col >= across || page >= pages.size()) {
            missing += "  no printed page for " + where + "\n";
            continue;
        }
        if (pages[page].ink_in(l.h - col * layout.page_w + layout.left, l.v - row * layout.page_h + layout.top,
                               l.width(), ModelLabel::kHeight) == 0)
            missing += "  page " + std::to_string(page + 1) + " does not show " + where + "\n";
    }
    if (!missing.empty())
        return ::testing::AssertionFailure() << "labels the window shows and the print does not:\n" << missing;
    return ::testing::AssertionSuccess();
}

} // namespace lorvo_test
