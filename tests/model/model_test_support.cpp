#include "tests/model/model_test_support.h"

#include "editor/model/liste.h"

#include "toolbox/core/osutil.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace lorvo_test {

std::vector<std::string> g_calls;

namespace {

UInt32 g_beeps_before = 0;

} // namespace

int sys_beeps()
{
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

std::map<TEHandle, FakeField *> g_fields;

FakeField *field_of(TEHandle te)
{
    auto it = g_fields.find(te);
    if (it == g_fields.end()) {
        ADD_FAILURE() << "TextEdit call on a record the fakes do not know";
        return nullptr;
    }
    return it->second;
}

/* A record the fakes do not know is a real one (the label editor's, a
 * dialog's): its calls go to the real TextEdit, unrecorded. */
template <typename F>
F real(UInt16 trap)
{
    return reinterpret_cast<F>(lg_toolbox_base_traptable[trap & 0x3FF]);
}
bool known(TEHandle te)
{
    return g_fields.count(te) != 0;
}

void fake_tesetselect(SInt32 start, SInt32 end, TEHandle te)
{
    if (!known(te))
        return real<void (*)(SInt32, SInt32, TEHandle)>(0xA9D1)(start, end, te);
    g_calls.push_back("TESetSelect " + std::to_string(start) + " " + std::to_string(end));
    if (FakeField *f = field_of(te))
        f->select(start, end);
}

void fake_tedelete(TEHandle te)
{
    if (!known(te))
        return real<void (*)(TEHandle)>(0xA9D7)(te);
    g_calls.push_back("TEDelete");
    if (FakeField *f = field_of(te))
        f->erase();
}

void fake_teinsert(const void *text, SInt32 length, TEHandle te)
{
    if (!known(te))
        return real<void (*)(const void *, SInt32, TEHandle)>(0xA9DE)(text, length, te);
    g_calls.push_back("TEInsert " + std::string(static_cast<const char *>(text), static_cast<std::size_t>(length)));
    if (FakeField *f = field_of(te))
        f->insert(static_cast<const char *>(text), length);
}

/* The record of a _TEDispatch call: the last argument of every selector. */
TEHandle record_of(SelectorParamBlock *b, UInt32 selector)
{
    using namespace lg;
    switch (selector) {
    case 0: return selector_arg<0, TEHandle>(b);
    case 1: return selector_arg<3, SInt16, const TextStyle *, Boolean, TEHandle>(b);
    case 2: return selector_arg<4, SInt16, const TextStyle *, const TextStyle *, Boolean, TEHandle>(b);
    case 3: return selector_arg<4, SInt16, TextStyle *, SInt16 *, SInt16 *, TEHandle>(b);
    case 4: return selector_arg<0, TEHandle>(b);
    case 5: return selector_arg<1, TEStyleHandle, TEHandle>(b);
    case 6: return selector_arg<0, TEHandle>(b);
    case 7: return selector_arg<3, const void *, SInt32, StScrpHandle, TEHandle>(b);
    case 8: return selector_arg<1, SInt16, TEHandle>(b);
    case 9: return selector_arg<2, SInt32, SInt32, TEHandle>(b);
    case 10: return selector_arg<2, SInt16 *, TextStyle *, TEHandle>(b);
    case 11: return selector_arg<4, SInt32, SInt32, StScrpHandle, Boolean, TEHandle>(b);
    case 12: return selector_arg<2, TEIntHook, UniversalProcPtr *, TEHandle>(b);
    case 13: return selector_arg<2, SInt32, SInt32, TEHandle>(b);
    case 14: return selector_arg<2, SInt16, SInt16, TEHandle>(b);
    case 15: return selector_arg<1, RgnHandle, TEHandle>(b);
    default: return nullptr;
    }
}
bool real_record_call(SelectorParamBlock *b, UInt32 selector)
{
    TEHandle te = record_of(b, selector);
    return te && !known(te);
}

std::intptr_t fake_tedispatch(SelectorParamBlock *block, UInt32 selector)
{
    /* Every selector of a record the fakes do not know is TextEdit's own;
     * the last argument of each is the record. */
    if (selector != 1) {
        if (real_record_call(block, selector))
            return real<std::intptr_t (*)(SelectorParamBlock *, UInt32)>(0xA83D)(block, selector);
        ADD_FAILURE() << "_TEDispatch selector " << selector << " not expected";
        return 0;
    }
    auto mode = lg::selector_arg<0, SInt16, const TextStyle *, Boolean, TEHandle>(block);
    auto style = lg::selector_arg<1, SInt16, const TextStyle *, Boolean, TEHandle>(block);
    auto redraw = lg::selector_arg<2, SInt16, const TextStyle *, Boolean, TEHandle>(block);
    auto te = lg::selector_arg<3, SInt16, const TextStyle *, Boolean, TEHandle>(block);
    if (!known(te))
        return real<std::intptr_t (*)(SelectorParamBlock *, UInt32)>(0xA83D)(block, selector);
    g_calls.push_back("TESetStyle " + std::to_string(mode) + " " + std::to_string(style->tsColor.red) + " " +
                      std::to_string(style->tsColor.green) + " " + std::to_string(style->tsColor.blue) + " " +
                      std::to_string(redraw));
    if (FakeField *f = field_of(te))
        if (mode & doColor)
            f->color = style->tsColor;
    return 0;
}

std::string lf(std::string s)
{
    std::replace(s.begin(), s.end(), '\r', '\n');
    return s;
}

} // namespace

/* ---- FakeField ------------------------------------------------------------ */

FakeField::FakeField() : rec_(std::make_unique<TERec>())
{
    te_master_ = rec_.get();
    dite_.te = &te_master_;
    g_fields[te()] = this;
    sync();
}

FakeField::~FakeField()
{
    g_fields.erase(te());
}

std::string FakeField::text() const
{
    return lf(text_);
}

void FakeField::set_text(const std::string &text)
{
    text_ = text;
    sync();
    rec_->selStart = rec_->selEnd = static_cast<SInt16>(text_.size());
}

void FakeField::set_selection(SInt16 start, SInt16 end)
{
    rec_->selStart = start;
    rec_->selEnd = end;
}

void select_within(TERec &rec, SInt32 start, SInt32 end, std::size_t length)
{
    const SInt32 n = static_cast<SInt32>(length);
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    if (start > end)
        std::swap(start, end);
    rec.selStart = static_cast<SInt16>(start);
    rec.selEnd = static_cast<SInt16>(end);
}

void FakeField::select(SInt32 start, SInt32 end)
{
    select_within(*rec_, start, end, text_.size());
}

void FakeField::erase()
{
    text_.erase(static_cast<std::size_t>(rec_->selStart), static_cast<std::size_t>(rec_->selEnd - rec_->selStart));
    rec_->selEnd = rec_->selStart;
    sync();
}

void FakeField::insert(const char *text, SInt32 length)
{
    text_.insert(static_cast<std::size_t>(rec_->selStart), text, static_cast<std::size_t>(length));
    insertions.push_back({std::string(text, static_cast<std::size_t>(length)), color, current_port()});
    rec_->selStart = static_cast<SInt16>(rec_->selStart + length);
    rec_->selEnd = static_cast<SInt16>(rec_->selEnd + length);
    sync();
}

void FakeField::sync()
{
    /* TextEdit keeps at most 32767 characters; the tests stay below. */
    EXPECT_LE(text_.size(), 32767u);
    text_master_ = text_.data();
    rec_->hText = &text_master_;
    rec_->teLength = static_cast<SInt16>(text_.size());
    SInt16 lines = 0;
    rec_->lineStarts[0] = 0;
    for (std::size_t i = 0; i < text_.size(); i++)
        if (text_[i] == '\r' || i + 1 == text_.size()) {
            if (lines >= 16000) {
                ADD_FAILURE() << "more lines than a TextEdit record holds";
                break;
            }
            rec_->lineStarts[++lines] = static_cast<SInt16>(i + 1);
        }
    rec_->nLines = lines;
}

/* ---- ModelTest ------------------------------------------------------------ */

void ModelTest::SetUp()
{
    TrapTablesTest::SetUp();
    g_calls.clear();
    forget_beeps();
    GetPort(&saved_port_);
    NSetTrapAddress(as_proc(&fake_tesetselect), 0xA9D1 & 0x3FF, kToolboxTrapType);
    NSetTrapAddress(as_proc(&fake_tedelete), 0xA9D7 & 0x3FF, kToolboxTrapType);
    NSetTrapAddress(as_proc(&fake_teinsert), 0xA9DE & 0x3FF, kToolboxTrapType);
    NSetTrapAddress(as_proc(&fake_tedispatch), 0xA83D & 0x3FF, kToolboxTrapType);
    ListeInit();
    console_field_ = std::make_unique<FakeField>();
    console_ = TxNewTextStruct(window(), console_field_->dite());
    ASSERT_NE(console_, nullptr);
    TxSetConsole(console_);
}

void ModelTest::TearDown()
{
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
    console_field_->insertions.clear();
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
        at = end + 1;
    }
    return lines;
}

bool same_color(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace lorvo_test
