#include "tests/model/formalism_test_support.h"
#include "editor/model/texttool.h"

#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lorvo_test {

std::vector<std::string> g_toolbox;

namespace {

std::vector<std::string> g_lines;
std::map<TEHandle, FakeStyledTE *> g_styled;
std::map<SInt16, std::vector<std::string>> g_strings;
std::vector<Handle> g_resources;
const std::set<SInt16> *g_missing = nullptr;

/* The previous handlers of the slots the console's fakes also use. */
using SetSelectProc = void (*)(SInt32, SInt32, TEHandle);
using InsertProc = void (*)(const void *, SInt32, TEHandle);
using DispatchProc = std::intptr_t (*)(SelectorParamBlock *, UInt32);
SetSelectProc g_prev_setselect = nullptr;
InsertProc g_prev_insert = nullptr;
DispatchProc g_prev_dispatch = nullptr;
/* The real TextEdit's, for the records the fakes do not know (the
 * console's). */
using RecordProc = void (*)(TEHandle);
void (*g_prev_settext)(const void *, SInt32, TEHandle) = nullptr;
RecordProc g_prev_caltext = nullptr;
RecordProc g_prev_activate = nullptr;
RecordProc g_prev_deactivate = nullptr;

/* The font state of every port the fakes saw. */
struct PortFont {
    SInt16 font = 0;
    SInt16 size = 12;
    SInt16 face = 0;
};
std::map<GrafPtr, PortFont> g_fonts;

FakeStyledTE *styled(TEHandle te)
{
    auto it = g_styled.find(te);
    return it == g_styled.end() ? nullptr : it->second;
}

FakeStyledTE *styled_or_fail(TEHandle te, const char *call)
{
    FakeStyledTE *f = styled(te);
    if (!f)
        ADD_FAILURE() << call << " on a record the fakes do not know";
    return f;
}

CursHandle fake_getcursor(SInt16 id)
{
    static long long storage;
    static void *master = &storage;
    return g_missing && g_missing->count(id) ? nullptr : reinterpret_cast<CursHandle>(&master);
}

void fake_textfont(SInt16 font)
{
    g_fonts[current_port()].font = font;
}

void fake_textsize(SInt16 size)
{
    g_fonts[current_port()].size = size;
}

void fake_textface(SInt16 face)
{
    g_fonts[current_port()].face = face;
}

/* The console's window, whose real TextEdit record measures and draws its
 * own text: what is done there is not the formalism's. */
GrafPtr g_console_port = nullptr;
bool seen()
{
    return current_port() != g_console_port;
}

/* Metrics that depend on the size only: 10 points give 8 + 2 + 2. */
void fake_getfontinfo(FontInfo *info)
{
    if (seen())
        g_toolbox.push_back(current_port() == TtGetLocalGrafPort() ? "GetFontInfo" : "GetFontInfo elsewhere");
    const PortFont &f = g_fonts[current_port()];
    info->ascent = static_cast<SInt16>((f.size * 3 + 3) / 4);
    info->descent = static_cast<SInt16>(f.size / 4);
    info->widMax = f.size;
    info->leading = 2;
}

void fake_pensize(SInt16 h, SInt16 v)
{
    if (!seen())
        return;
    g_toolbox.push_back("PenSize " + std::to_string(h) + " " + std::to_string(v));
}

void fake_penmode(SInt16 mode)
{
    if (!seen())
        return;
    g_toolbox.push_back("PenMode " + std::to_string(mode));
}

void fake_textmode(SInt16 mode)
{
    if (!seen())
        return;
    g_toolbox.push_back("TextMode " + std::to_string(mode));
}

void fake_penpat(const Pattern *pat)
{
    if (!seen())
        return;
    char hex[32];
    for (int i = 0; i < 8; i++)
        std::snprintf(hex + 2 * i, 3, "%02x", pat->pat[i]);
    g_toolbox.push_back(std::string("PenPat ") + hex);
}

void fake_rgbforecolor(const RGBColor *c)
{
    if (!seen())
        return;
    g_toolbox.push_back("RGBForeColor " + std::to_string(c->red) + " " + std::to_string(c->green) + " " +
                        std::to_string(c->blue));
}

Handle fake_getresource(ResType type, SInt16 id)
{
    if (type != 0x53545223 /* 'STR#' */)
        return nullptr;
    auto it = g_strings.find(id);
    if (it == g_strings.end())
        return nullptr;
    std::string data;
    data += static_cast<char>(it->second.size() >> 8);
    data += static_cast<char>(it->second.size() & 0xFF);
    for (const std::string &s : it->second) {
        data += static_cast<char>(s.size());
        data += s;
    }
    Handle h = NewHandle(static_cast<Size>(data.size()));
    std::memcpy(*h, data.data(), data.size());
    g_resources.push_back(h);
    return h;
}

void fake_tesetselect(SInt32 start, SInt32 end, TEHandle te)
{
    if (FakeStyledTE *f = styled(te)) {
        g_toolbox.push_back("TESetSelect " + std::to_string(start) + " " + std::to_string(end));
        f->select(start, end);
    } else {
        g_prev_setselect(start, end, te);
    }
}

void fake_teinsert(const void *text, SInt32 length, TEHandle te)
{
    if (FakeStyledTE *f = styled(te)) {
        g_toolbox.push_back("TEInsert " + std::string(static_cast<const char *>(text), static_cast<std::size_t>(length)));
        f->insert(static_cast<const char *>(text), length, nullptr);
    } else {
        g_prev_insert(text, length, te);
    }
}

void fake_tesettext(const void *text, SInt32 length, TEHandle te)
{
    if (!styled(te))
        return g_prev_settext(text, length, te);
    g_toolbox.push_back("TESetText " + std::string(static_cast<const char *>(text), static_cast<std::size_t>(length)));
    if (FakeStyledTE *f = styled_or_fail(te, "TESetText"))
        f->set_text(static_cast<const char *>(text), length);
}

void fake_tecaltext(TEHandle te)
{
    if (!styled(te))
        return g_prev_caltext(te);
    g_toolbox.push_back("TECalText");
    styled_or_fail(te, "TECalText");
}

void fake_teactivate(TEHandle te)
{
    if (!styled(te))
        return g_prev_activate(te);
    g_toolbox.push_back("TEActivate");
    if (FakeStyledTE *f = styled_or_fail(te, "TEActivate"))
        f->set_active(true);
}

void fake_tedeactivate(TEHandle te)
{
    if (!styled(te))
        return g_prev_deactivate(te);
    g_toolbox.push_back("TEDeactivate");
    if (FakeStyledTE *f = styled_or_fail(te, "TEDeactivate"))
        f->set_active(false);
}

/* The record of a _TEDispatch call: the last argument of every selector. */
TEHandle record_of(SelectorParamBlock *b, UInt32 selector)
{
    using namespace lg;
    switch (selector) {
    case 0: return selector_arg<0, TEHandle>(b);
    case 2: return selector_arg<4, SInt16, const TextStyle *, const TextStyle *, Boolean, TEHandle>(b);
    case 3: return selector_arg<4, SInt16, TextStyle *, SInt16 *, SInt16 *, TEHandle>(b);
    case 5: return selector_arg<1, TEStyleHandle, TEHandle>(b);
    case 8: return selector_arg<1, SInt16, TEHandle>(b);
    case 9: return selector_arg<2, SInt32, SInt32, TEHandle>(b);
    case 10: return selector_arg<2, SInt16 *, TextStyle *, TEHandle>(b);
    case 12: return selector_arg<2, TEIntHook, UniversalProcPtr *, TEHandle>(b);
    case 13: return selector_arg<2, SInt32, SInt32, TEHandle>(b);
    case 14: return selector_arg<2, SInt16, SInt16, TEHandle>(b);
    case 15: return selector_arg<1, RgnHandle, TEHandle>(b);
    default: return nullptr;
    }
}

std::intptr_t fake_tedispatch(SelectorParamBlock *block, UInt32 selector)
{
    switch (selector) {
    case 1: {
        auto te = lg::selector_arg<3, SInt16, const TextStyle *, Boolean, TEHandle>(block);
        FakeStyledTE *f = styled(te);
        if (!f)
            return g_prev_dispatch(block, selector);
        auto mode = lg::selector_arg<0, SInt16, const TextStyle *, Boolean, TEHandle>(block);
        auto style = lg::selector_arg<1, SInt16, const TextStyle *, Boolean, TEHandle>(block);
        g_toolbox.push_back("TESetStyle " + std::to_string(mode));
        f->set_style(mode, *style);
        return 0;
    }
    case 4: {
        auto te = lg::selector_arg<0, TEHandle>(block);
        if (!styled(te))
            return g_prev_dispatch(block, selector);
        FakeStyledTE *f = styled_or_fail(te, "TEGetStyleHandle");
        return f ? reinterpret_cast<std::intptr_t>(f->styles()) : 0;
    }
    case 6: {
        auto te = lg::selector_arg<0, TEHandle>(block);
        if (!styled(te))
            return g_prev_dispatch(block, selector);
        g_toolbox.push_back("TEGetStyleScrapHandle");
        FakeStyledTE *f = styled_or_fail(te, "TEGetStyleScrapHandle");
        return f ? reinterpret_cast<std::intptr_t>(f->style_scrap()) : 0;
    }
    case 7: {
        auto text = lg::selector_arg<0, const void *, SInt32, StScrpHandle, TEHandle>(block);
        auto length = lg::selector_arg<1, const void *, SInt32, StScrpHandle, TEHandle>(block);
        auto scrap = lg::selector_arg<2, const void *, SInt32, StScrpHandle, TEHandle>(block);
        auto te = lg::selector_arg<3, const void *, SInt32, StScrpHandle, TEHandle>(block);
        if (!styled(te))
            return g_prev_dispatch(block, selector);
        g_toolbox.push_back("TEStyleInsert " + std::to_string(scrap ? (*scrap)->scrpNStyles : -1));
        if (FakeStyledTE *f = styled_or_fail(te, "TEStyleInsert"))
            f->insert(static_cast<const char *>(text), length, scrap);
        return 0;
    }
    case 11: {
        auto start = lg::selector_arg<0, SInt32, SInt32, StScrpHandle, Boolean, TEHandle>(block);
        auto end = lg::selector_arg<1, SInt32, SInt32, StScrpHandle, Boolean, TEHandle>(block);
        auto scrap = lg::selector_arg<2, SInt32, SInt32, StScrpHandle, Boolean, TEHandle>(block);
        auto te = lg::selector_arg<4, SInt32, SInt32, StScrpHandle, Boolean, TEHandle>(block);
        if (!styled(te))
            return g_prev_dispatch(block, selector);
        g_toolbox.push_back("TEUseStyleScrap " + std::to_string(start) + " " + std::to_string(end));
        if (FakeStyledTE *f = styled_or_fail(te, "TEUseStyleScrap"))
            f->use_scrap(start, end, scrap);
        return 0;
    }
    default:
        if (styled(record_of(block, selector))) {
            ADD_FAILURE() << "_TEDispatch selector " << selector << " not expected";
            return 0;
        }
        return g_prev_dispatch(block, selector);
    }
}

template <typename F>
void patch(UInt16 word, F *f)
{
    NSetTrapAddress(as_proc(f), word & 0x3FF, kToolboxTrapType);
}

/* TextEdit measures a style whose font, face or size changed, with the
 * metrics of the font fakes. */
void measure(FakeStyledTE::Style &s)
{
    s.ascent = static_cast<SInt16>((s.size * 3 + 3) / 4);
    s.height = static_cast<SInt16>(s.ascent + s.size / 4 + 2);
}

Handle new_handle(Size size)
{
    Handle h = NewHandleClear(size);
    EXPECT_NE(h, nullptr);
    return h;
}

} // namespace

/* ---- FakeStyledTE --------------------------------------------------------- */

FakeStyledTE::FakeStyledTE() : rec_(std::make_unique<TERec>())
{
    master_ = rec_.get();
    rec_->txSize = -1;
    rec_->lineHeight = -1;
    rec_->fontAscent = -1;
    style_rec_ = reinterpret_cast<TEStyleHandle>(new_handle(sizeof(TEStyleRec)));
    (*style_rec_)->nRuns = 1;
    (*style_rec_)->nStyles = 1;
    STHandle st = reinterpret_cast<STHandle>(new_handle(sizeof(STElement)));
    **st = {1, 16, 12, 0, 0, 0, 12, {0, 0, 0}};
    (*style_rec_)->styleTab = st;
    LHHandle lh = reinterpret_cast<LHHandle>(new_handle(sizeof(LHElement)));
    **lh = {16, 12};
    (*style_rec_)->lhTab = lh;
    NullSTHandle ns = reinterpret_cast<NullSTHandle>(new_handle(sizeof(NullSTRec)));
    (*ns)->nullScrap = reinterpret_cast<StScrpHandle>(new_handle(offsetof(StScrpRec, scrpStyleTab)));
    (*style_rec_)->nullStyle = ns;
    g_styled[te()] = this;
    sync();
}

FakeStyledTE::~FakeStyledTE()
{
    g_styled.erase(te());
    NullSTHandle ns = (*style_rec_)->nullStyle;
    DisposeHandle(reinterpret_cast<Handle>((*ns)->nullScrap));
    DisposeHandle(reinterpret_cast<Handle>(ns));
    DisposeHandle(reinterpret_cast<Handle>((*style_rec_)->lhTab));
    DisposeHandle(reinterpret_cast<Handle>((*style_rec_)->styleTab));
    DisposeHandle(reinterpret_cast<Handle>(style_rec_));
}

std::vector<FakeStyledTE::Run> FakeStyledTE::runs() const
{
    std::vector<Run> r;
    for (std::size_t i = 0; i < chars_.size(); i++)
        if (r.empty() || !(r.back().style == chars_[i]))
            r.push_back({static_cast<SInt32>(i), chars_[i]});
    return r;
}

void FakeStyledTE::set(const std::string &text, const Style &style)
{
    text_ = text;
    chars_.assign(text.size(), style);
    rec_->selStart = rec_->selEnd = static_cast<SInt16>(text.size());
    sync();
}

void FakeStyledTE::set_selection(SInt16 start, SInt16 end)
{
    rec_->selStart = start;
    rec_->selEnd = end;
}

void FakeStyledTE::select(SInt32 start, SInt32 end)
{
    select_within(*rec_, start, end, text_.size());
}

FakeStyledTE::Style FakeStyledTE::insertion_style() const
{
    StScrpHandle ns = (*(*style_rec_)->nullStyle)->nullScrap;
    if ((*ns)->scrpNStyles == 1) {
        const ScrpSTElement &e = (*ns)->scrpStyleTab[0];
        return {e.scrpFont, e.scrpFace, e.scrpSize, e.scrpColor, e.scrpHeight, e.scrpAscent};
    }
    SInt32 at = rec_->selStart;
    if (at > 0 && !chars_.empty())
        return chars_[static_cast<std::size_t>(at - 1)];
    if (!chars_.empty())
        return chars_[0];
    const STElement &st = **(*style_rec_)->styleTab;
    return {st.stFont, st.stFace, st.stSize, st.stColor, st.stHeight, st.stAscent};
}

void FakeStyledTE::insert(const char *text, SInt32 length, StScrpHandle scrap)
{
    if (length <= 0)
        return;
    std::size_t at = static_cast<std::size_t>(rec_->selStart);
    Style s = insertion_style();
    text_.insert(at, text, static_cast<std::size_t>(length));
    chars_.insert(chars_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(length), s);
    SetHandleSize(reinterpret_cast<Handle>(null_scrap()), offsetof(StScrpRec, scrpStyleTab));
    (*null_scrap())->scrpNStyles = 0;
    rec_->selStart = static_cast<SInt16>(at + static_cast<std::size_t>(length));
    rec_->selEnd = rec_->selStart;
    sync();
    if (scrap)
        use_scrap(static_cast<SInt32>(at), static_cast<SInt32>(at) + length, scrap);
}

void FakeStyledTE::set_text(const char *text, SInt32 length)
{
    Style s = chars_.empty() ? insertion_style() : chars_[0];
    text_.assign(text, static_cast<std::size_t>(length));
    chars_.assign(text_.size(), s);
    rec_->selStart = rec_->selEnd = static_cast<SInt16>(text_.size());
    sync();
}

void FakeStyledTE::use_scrap(SInt32 start, SInt32 end, StScrpHandle scrap)
{
    if (!scrap)
        return;
    SInt16 n = (*scrap)->scrpNStyles;
    const ScrpSTElement *tab = (*scrap)->scrpStyleTab;
    for (SInt16 i = 0; i < n; i++) {
        SInt32 from = start + tab[i].scrpStartChar;
        SInt32 to = i + 1 < n ? std::min(start + tab[i + 1].scrpStartChar, end) : end;
        Style s = {tab[i].scrpFont, tab[i].scrpFace, tab[i].scrpSize, tab[i].scrpColor, 0, 0};
        measure(s);
        for (SInt32 c = std::max<SInt32>(from, 0); c < to && c < static_cast<SInt32>(chars_.size()); c++)
            chars_[static_cast<std::size_t>(c)] = s;
        if (to >= end)
            break;
    }
}

FakeStyledTE::Style FakeStyledTE::apply(Style s, SInt16 mode, const TextStyle &ts) const
{
    if (mode & doFont)
        s.font = ts.tsFont;
    if (mode & doFace)
        s.face = ts.tsFace == 0 ? 0 : static_cast<UInt8>(s.face | ts.tsFace);
    if (mode & doSize)
        s.size = ts.tsSize;
    if (mode & doColor)
        s.color = ts.tsColor;
    if (mode & (doFont | doFace | doSize))
        measure(s);
    return s;
}

void FakeStyledTE::set_style(SInt16 mode, const TextStyle &ts)
{
    if (rec_->selStart < rec_->selEnd) {
        for (SInt16 c = rec_->selStart; c < rec_->selEnd; c++)
            chars_[static_cast<std::size_t>(c)] = apply(chars_[static_cast<std::size_t>(c)], mode, ts);
        return;
    }
    Style s = apply(insertion_style(), mode, ts);
    StScrpHandle ns = null_scrap();
    SetHandleSize(reinterpret_cast<Handle>(ns), offsetof(StScrpRec, scrpStyleTab) + sizeof(ScrpSTElement));
    (*ns)->scrpNStyles = 1;
    ScrpSTElement &e = (*ns)->scrpStyleTab[0];
    e = {0, s.height, s.ascent, s.font, s.face, 0, s.size, s.color};
}

StScrpHandle FakeStyledTE::style_scrap()
{
    if (rec_->selStart >= rec_->selEnd)
        return nullptr;
    std::vector<Run> r;
    for (SInt16 c = rec_->selStart; c < rec_->selEnd; c++)
        if (r.empty() || !(r.back().style == chars_[static_cast<std::size_t>(c)]))
            r.push_back({c - rec_->selStart, chars_[static_cast<std::size_t>(c)]});
    Handle h = new_handle(static_cast<Size>(offsetof(StScrpRec, scrpStyleTab) + r.size() * sizeof(ScrpSTElement)));
    StScrpHandle scrap = reinterpret_cast<StScrpHandle>(h);
    (*scrap)->scrpNStyles = static_cast<SInt16>(r.size());
    ScrpSTElement *tab = (*scrap)->scrpStyleTab;
    for (std::size_t i = 0; i < r.size(); i++) {
        const Style &s = r[i].style;
        tab[i] = {r[i].start, s.height, s.ascent, s.font, s.face, 0, s.size, s.color};
    }
    return scrap;
}

void FakeStyledTE::sync()
{
    text_master_ = text_.data();
    rec_->hText = &text_master_;
    rec_->teLength = static_cast<SInt16>(text_.size());
}

/* ---- The fixture ---------------------------------------------------------- */

void FormalismFixture::SetUp()
{
    ModelTest::SetUp();
    g_toolbox.clear();
    g_lines.clear();
    g_strings.clear();
    g_fonts.clear();
    g_missing = &missing_cursors_;
    g_console_port = reinterpret_cast<GrafPtr>(window());
    g_CommandFrom = kFromUser;
    FmSetCalloc(nullptr);

    g_prev_setselect = reinterpret_cast<SetSelectProc>(NGetTrapAddress(0xA9D1 & 0x3FF, kToolboxTrapType));
    g_prev_insert = reinterpret_cast<InsertProc>(NGetTrapAddress(0xA9DE & 0x3FF, kToolboxTrapType));
    g_prev_dispatch = reinterpret_cast<DispatchProc>(NGetTrapAddress(0xA83D & 0x3FF, kToolboxTrapType));
    g_prev_settext = reinterpret_cast<decltype(g_prev_settext)>(NGetTrapAddress(0xA9CF & 0x3FF, kToolboxTrapType));
    g_prev_caltext = reinterpret_cast<RecordProc>(NGetTrapAddress(0xA9D0 & 0x3FF, kToolboxTrapType));
    g_prev_activate = reinterpret_cast<RecordProc>(NGetTrapAddress(0xA9D8 & 0x3FF, kToolboxTrapType));
    g_prev_deactivate = reinterpret_cast<RecordProc>(NGetTrapAddress(0xA9D9 & 0x3FF, kToolboxTrapType));
    patch(0xA9B9, &fake_getcursor);
    patch(0xA887, &fake_textfont);
    patch(0xA88A, &fake_textsize);
    patch(0xA888, &fake_textface);
    patch(0xA88B, &fake_getfontinfo);
    patch(0xA89B, &fake_pensize);
    patch(0xA89C, &fake_penmode);
    patch(0xA889, &fake_textmode);
    patch(0xA89D, &fake_penpat);
    patch(0xAA14, &fake_rgbforecolor);
    patch(0xA9A0, &fake_getresource);
    patch(0xA9D1, &fake_tesetselect);
    patch(0xA9DE, &fake_teinsert);
    patch(0xA9CF, &fake_tesettext);
    patch(0xA9D0, &fake_tecaltext);
    patch(0xA9D8, &fake_teactivate);
    patch(0xA9D9, &fake_tedeactivate);
    patch(0xA83D, &fake_tedispatch);
    start_editor_modules();
    MFInit();
    /* The text tool's start makes its records in the real ports: what the
     * tests look at begins here. */
    g_toolbox.clear();
}

/* Weak: a suite that does not link the real shell has nothing to start. */
__attribute__((weak)) void start_editor_modules() {}
__attribute__((weak)) void end_editor_modules() {}

void FormalismFixture::TearDown()
{
    for (Handle h : g_resources)
        DisposeHandle(h);
    g_resources.clear();
    end_editor_modules();
    g_missing = nullptr;
    g_console_port = nullptr;
    g_CommandFrom = kFromUser;
    FmSetCalloc(nullptr);
    ModelTest::TearDown();
}

void FormalismFixture::writer(MContext *, const char *texte, SInt32 longueur)
{
    g_lines.emplace_back(texte, static_cast<std::size_t>(longueur));
}

std::vector<std::string> FormalismFixture::take_lines()
{
    std::vector<std::string> r;
    r.swap(g_lines);
    return r;
}

std::vector<std::string> errors_of(const std::vector<std::string> &messages)
{
    std::vector<std::string> r;
    for (const std::string &m : messages)
        if (m.rfind("### ", 0) == 0)
            r.push_back(m.substr(4));
        else if (!m.empty())
            r.push_back(m);
    return r;
}

std::vector<std::string> FormalismFixture::take_errors()
{
    return errors_of(take_messages());
}

void FormalismFixture::set_strings(SInt16 id, const std::vector<std::string> &items)
{
    g_strings[id] = items;
}

PStr::PStr(const std::string &s)
{
    std::size_t n = std::min<std::size_t>(s.size(), 255);
    bytes[0] = static_cast<unsigned char>(n);
    std::memcpy(bytes + 1, s.data(), n);
}

std::string from_pstr(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

namespace {
std::intptr_t collect(void *donnee, std::intptr_t out, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<void *> *>(out)->push_back(donnee);
    return 0;
}
} // namespace

std::vector<void *> list_elements(Liste *l)
{
    std::vector<void *> r;
    ParcoursListe(l, collect, reinterpret_cast<std::intptr_t>(&r));
    return r;
}

AttributT *add_attribute(TypeObjet *owner, const std::string &name, UInt16 flags, const char *def)
{
    AttributT *at = AtCreerAttributT(PStr(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                     def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
    CfAddAttributT(owner, at);
    return at;
}

} // namespace lorvo_test
