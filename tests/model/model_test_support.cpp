/*
 * Gives the suites a console they can read back without a display, and beep counts relative to a
 * baseline. A TextField opens a port in its own window storage and creates the TextEdit record
 * there; ModelTest wraps that field in a text structure and installs it as the console. Taking the
 * console's text also empties the field, so each take returns only what came after the previous
 * one.
 */
#include "tests/model/model_test_support.h"

#include "editor/model/liste.h"

#include "toolbox/core/osutil.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace lorvo_test {

namespace {

UInt32 g_beeps_before = 0;

} // namespace

int sys_beeps()
{
    // The system's count is never reset, so the result is the difference from the baseline that
    // forget_beeps stored.
    return static_cast<int>(lg_osutil_beep_count() - g_beeps_before);
}

void forget_beeps()
{
    g_beeps_before = lg_osutil_beep_count();
}

SInt16 last_beep_duration()
{
    return lg_osutil_last_beep_duration();
}

GrafPtr current_port()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

namespace {

std::string lf(std::string s)
{
    std::replace(s.begin(), s.end(), '\r', '\n');
    return s;
}

} // namespace

/* ---- TextField ------------------------------------------------------------ */

TextField::TextField()
{
    GrafPtr caller = nullptr;
    GetPort(&caller);
    GrafPtr port = reinterpret_cast<GrafPtr>(&window_storage_);
    // OpenPort makes the new port current, and TEStyleNew ties its record to the current port; the
    // caller's port therefore comes back only after the record exists.
    OpenPort(port);
    /* The port shows nothing, whatever screen the process has: the suites
     * read the record, not pixels. */
    SetEmptyRgn(port->visRgn);
    const Rect frame = {0, 0, 400, 600};
    dite_.window = window();
    dite_.frame = frame;
    dite_.multiStyled = 1;
    dite_.te = TEStyleNew(&frame, &frame);
    EXPECT_NE(dite_.te, nullptr) << "a styled TextEdit record";
    if (dite_.te)
        (*dite_.te)->crOnly = -1;
    SetPort(caller);
}

TextField::~TextField()
{
    // The record goes before the port it draws in is closed.
    if (dite_.te)
        TEDispose(dite_.te);
    GrafPtr port = reinterpret_cast<GrafPtr>(&window_storage_);
    ClosePort(port);
}

std::string TextField::raw() const
{
    const TEPtr p = *dite_.te;
    return std::string(*p->hText, static_cast<std::size_t>(p->teLength));
}

std::string TextField::text() const
{
    return lf(raw());
}

void TextField::set_text(const std::string &text)
{
    /* TextEdit keeps at most 32767 characters; the tests stay below. */
    EXPECT_LE(text.size(), 32767u);
    TESetText(text.data(), static_cast<SInt32>(text.size()), dite_.te);
    /* In black, whatever the record's first run was. */
    TESetSelect(0, 32767, dite_.te);
    // A zeroed TextStyle is black, and doColor applies only its colour, so the zero font and size
    // are ignored.
    TextStyle black = {};
    TESetStyle(doColor, &black, false, dite_.te);
    TESetSelect(32767, 32767, dite_.te);
}

void TextField::set_selection(SInt16 start, SInt16 end)
{
    TESetSelect(start, end, dite_.te);
}

std::vector<TextField::Run> TextField::runs() const
{
    std::vector<Run> r;
    const std::string all = raw();
    TEStyleHandle styles = TEGetStyleHandle(dite_.te);
    if (!styles || all.empty())
        return r;
    const TEStylePtr st = *styles;
    for (SInt16 i = 0; i < st->nRuns; ++i) {
        const std::size_t from = static_cast<std::size_t>(st->runs[i].startChar);
        // A run ends where the next entry starts, and the entry after the last run can lie past
        // the text. With 3 characters and a next start of 4, the end becomes 3.
        const std::size_t to = std::min(all.size(), static_cast<std::size_t>(st->runs[i + 1].startChar));
        if (from >= to)
            continue;
        r.push_back({all.substr(from, to - from), (*st->styleTab)[st->runs[i].styleIndex].stColor});
    }
    return r;
}

void select_within(TERec &rec, SInt32 start, SInt32 end, std::size_t length)
{
    const SInt32 n = static_cast<SInt32>(length);
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    // Swapping after clamping keeps the ends ordered: with length 5, a request of 9 to 2 becomes 5
    // to 2, then 2 to 5.
    if (start > end)
        std::swap(start, end);
    rec.selStart = static_cast<SInt16>(start);
    rec.selEnd = static_cast<SInt16>(end);
}

/* ---- ModelTest ------------------------------------------------------------ */

void ModelTest::SetUp()
{
    TrapTablesTest::SetUp();
    forget_beeps();
    // Saved before the TextField is built, so that TearDown can put back the port the test started
    // with.
    GetPort(&saved_port_);
    ListeInit();
    console_field_ = std::make_unique<TextField>();
    ASSERT_NE(console_field_->te(), nullptr);
    console_ = TxNewTextStruct(window(), console_field_->dite());
    ASSERT_NE(console_, nullptr);
    TxSetConsole(console_);
}

void ModelTest::TearDown()
{
    // The text structure was built over the field's record, so it is disposed of while the field
    // still exists.
    TxDisposeTextStruct(console_);
    console_field_.reset();
    ListeSetAllocateur(nullptr);
    TxSetNiveau(kTxNiveauNormal);
    SetPort(saved_port_);
    TrapTablesTest::TearDown();
}

std::string ModelTest::take_console()
{
    std::string s = console_field_->text();
    console_field_->set_text("");
    return s;
}

std::vector<std::string> ModelTest::take_messages()
{
    std::string s = take_console();
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < s.size()) {
        std::size_t end = s.find('\n', at);
        if (end == std::string::npos)
            end = s.size();
        lines.push_back(s.substr(at, end - at));
        // Skipping the line end means a final one adds no empty message, while blank lines inside
        // stay: "a\n\nb\n" gives "a", "" and "b".
        at = end + 1;
    }
    return lines;
}

bool same_color(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace lorvo_test
