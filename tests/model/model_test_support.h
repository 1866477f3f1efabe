/* Shared by the model's suites: a console window whose text field is a fake
 * TextEdit record, reached through the real entry points whose slots are
 * patched with recording handlers (TextEdit). The ports are QuickDraw's and
 * the beeps the OS utilities', which count them. The console's text, the
 * calls made and the colour of every insertion can be read back. */
#ifndef LORVO_TESTS_MODEL_MODEL_TEST_SUPPORT_H
#define LORVO_TESTS_MODEL_MODEL_TEST_SUPPORT_H

#include "editor/shell/dite.h"
#include "tests/traps/trap_test_support.h"

#include "editor/model/console.h"

#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>
#include <mac/Windows.h>

#include <memory>
#include <string>
#include <vector>

namespace lorvo_test {

/* One TextEdit record kept by the fakes. Line starts break at CR only. */
class FakeField {
public:
    FakeField();
    ~FakeField();
    FakeField(const FakeField &) = delete;
    FakeField &operator=(const FakeField &) = delete;

    /* A field record of the widgets over the fake TextEdit record. */
    DiTE dite() { return &dite_; }
    TEHandle te() { return &te_master_; }
    /* The text as TextEdit holds it (CR line ends). */
    const std::string &raw() const { return text_; }
    /* The same with LF line ends, for readable expectations. */
    std::string text() const;
    /* Replaces the text without recording a call; the selection at its end. */
    void set_text(const std::string &text);
    void set_selection(SInt16 start, SInt16 end);

    /* Each insertion with the colour of the last TESetStyle before it. */
    struct Insertion {
        std::string text;
        RGBColor color;
        GrafPtr port; /* the current port when it was inserted */
    };
    std::vector<Insertion> insertions;

    /* Fake TextEdit behaviour, called by the recording handlers. */
    void select(SInt32 start, SInt32 end);
    void erase();
    void insert(const char *text, SInt32 length);
    RGBColor color{0, 0, 0};

private:
    void sync();
    std::string text_;
    char *text_master_ = nullptr;
    std::unique_ptr<TERec> rec_;
    TEPtr te_master_ = nullptr;
    DiTERec dite_{};
};

/* Every call the fakes saw, as text: "TESetSelect 0 5000", "TEDelete",
 * "TESetStyle 8 65535 0 0 0", "TEInsert <text>". */
extern std::vector<std::string> g_calls;

/* The beeps asked of the real SysBeep since the test began or since
 * forget_beeps, as the OS utilities count them, and the duration the last
 * one asked for. */
int sys_beeps();
void forget_beeps();
SInt16 last_beep_duration();

/* The current port, as QuickDraw's GetPort answers it. */
GrafPtr current_port();

/* Trap tables saved and restored, recording handlers patched, the list
 * module's cursor cleared, and a console installed over a FakeField. */
class ModelTest : public TrapTablesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* The console's text since the last call, LF line ends; then cleared. */
    std::string take_console();
    /* The console's lines since the last take, without their line ends. */
    std::vector<std::string> take_messages();

    std::unique_ptr<FakeField> console_field_;
    /* The caller's port, put back at the end of the test. */
    GrafPtr saved_port_ = nullptr;
    TextStruct console_ = nullptr;
    /* Any window address will do for the fakes; the real Window Manager
     * calls that retitle the console read and write its record, so it is
     * a whole one, empty. */
    WindowPtr window() { return reinterpret_cast<WindowPtr>(&window_storage_); }

private:
    CWindowRecord window_storage_ = {};
};

/* TESetSelect as TextEdit does it: both ends kept within the text, in
 * order. */
void select_within(TERec &rec, SInt32 start, SInt32 end, std::size_t length);

/* Colours compared as (red, green, blue). */
bool same_color(const RGBColor &a, const RGBColor &b);

} // namespace lorvo_test

#endif
