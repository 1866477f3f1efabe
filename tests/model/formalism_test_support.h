/* Shared by the formalism suites: the console of the model's tests and
 * recording handlers patched into the slots of the Toolbox calls the
 * formalism makes (cursors, the port's font and its metrics, the pen,
 * 'STR#' resources and a styled TextEdit record); the fonts' names and
 * numbers are the Font Manager's own. Definition lines written through the
 * test writer can be read back. */
#ifndef LORVO_TESTS_MODEL_FORMALISM_TEST_SUPPORT_H
#define LORVO_TESTS_MODEL_FORMALISM_TEST_SUPPORT_H

#include "tests/model/model_test_support.h"

#include "editor/model/attribut.h"
#include "editor/model/esthetic.h"
#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <mac/TextEdit.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lorvo_test {

/* A styled TextEdit record kept by the fakes: every character carries its
 * style; runs are made from neighbours of equal style. The record's style
 * handle holds one style-table entry, one line-height entry and the null
 * style, which the fake uses as TextEdit does. */
class FakeStyledTE {
public:
    struct Style {
        SInt16 font = 0;
        UInt8 face = 0;
        SInt16 size = 12;
        RGBColor color = {0, 0, 0};
        SInt16 height = 16;
        SInt16 ascent = 12;
        bool operator==(const Style &o) const
        {
            return font == o.font && face == o.face && size == o.size && color.red == o.color.red &&
                   color.green == o.color.green && color.blue == o.color.blue && height == o.height &&
                   ascent == o.ascent;
        }
    };
    struct Run {
        SInt32 start;
        Style style;
    };

    FakeStyledTE();
    ~FakeStyledTE();
    FakeStyledTE(const FakeStyledTE &) = delete;
    FakeStyledTE &operator=(const FakeStyledTE &) = delete;

    TEHandle te() { return &master_; }
    const std::string &text() const { return text_; }
    std::vector<Run> runs() const;
    /* The record's style handle and what it holds. */
    TEStyleHandle styles() { return style_rec_; }
    STElement &style_table() { return **(*style_rec_)->styleTab; }
    LHElement &line_heights() { return **(*style_rec_)->lhTab; }
    StScrpHandle null_scrap() { return (*(*style_rec_)->nullStyle)->nullScrap; }
    /* Replaces the text, every character in one style, without recording. */
    void set(const std::string &text, const Style &style);
    void set_selection(SInt16 start, SInt16 end);
    bool active() const { return rec_->active != 0; }
    void set_active(bool on) { rec_->active = on ? -1 : 0; }

    /* TextEdit behaviour, called by the recording handlers. */
    void select(SInt32 start, SInt32 end);
    void insert(const char *text, SInt32 length, StScrpHandle scrap);
    void set_text(const char *text, SInt32 length);
    void use_scrap(SInt32 start, SInt32 end, StScrpHandle scrap);
    void set_style(SInt16 mode, const TextStyle &style);
    StScrpHandle style_scrap();

private:
    Style insertion_style() const;
    Style apply(Style s, SInt16 mode, const TextStyle &ts) const;
    void sync();

    std::string text_;
    std::vector<Style> chars_;
    std::unique_ptr<TERec> rec_;
    TEPtr master_ = nullptr;
    char *text_master_ = nullptr;
    TEStyleHandle style_rec_ = nullptr;
};

/* Every Toolbox call of the fakes that the tests look at, as text:
 * "PenSize 2 2", "PenMode 8", "TextMode 8", "PenPat ff..", "RGBForeColor 1 2 3",
 * "GetFontInfo", "TEStyleInsert 3", "TEUseStyleScrap 0 3", "TESetStyle 15",
 * "TESetText abc", "TEInsert abc", "TECalText", "TEActivate", "TEDeactivate". */
extern std::vector<std::string> g_toolbox;

/* Starts the editor's own modules that the formalism calls, after the
 * Toolbox handlers are patched: the suites over the real shell start its
 * text tool and fonts (editor_modules.cpp). */
void start_editor_modules();
/* Ends what start_editor_modules started, before the trap tables go. */
void end_editor_modules();

/* The console's messages without the error mark "### ", empty ones left
 * out. */
std::vector<std::string> errors_of(const std::vector<std::string> &messages);

class FormalismFixture : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* The lines written through writer() since the last call; then cleared. */
    std::vector<std::string> take_lines();
    static void writer(MContext *contexte, const char *texte, SInt32 longueur);
    /* Error messages of the console since the last take, without "### ". */
    std::vector<std::string> take_errors();

    /* 'STR#' resources that GetResource answers. */
    void set_strings(SInt16 id, const std::vector<std::string> &items);
    /* 'CURS' ids that GetCursor does not find. */
    std::set<SInt16> missing_cursors_;

    MContext context_{};
};

/* A Pascal string from a C++ string (at most 255 bytes). */
struct PStr {
    explicit PStr(const std::string &s);
    unsigned char bytes[256];
    operator StringPtr() { return bytes; }
    operator ConstStr255Param() const { return bytes; }
};
std::string from_pstr(ConstStr255Param p);
/* A long name as messages quote it: its first 64 bytes and "...". */
inline std::string cut(const std::string &name)
{
    return name.size() > 64 ? name.substr(0, 64) + "..." : name;
}

/* The data words of a list's live cells, in order (a walk, so that the scan
 * cursor is left as walks leave it). */
std::vector<void *> list_elements(Liste *l);
template <typename T>
std::vector<T *> elements(Liste *l)
{
    std::vector<T *> r;
    for (void *p : list_elements(l))
        r.push_back(static_cast<T *>(p));
    return r;
}

/* A text attribute of that name, flags and default (none when null) made
 * and added to the type. */
AttributT *add_attribute(TypeObjet *owner, const std::string &name, UInt16 flags, const char *def);

} // namespace lorvo_test

#endif
