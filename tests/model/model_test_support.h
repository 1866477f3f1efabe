/* Shared by the model's suites: a console window whose text field is a real
 * styled TextEdit record in a QuickDraw port of its own, which shows nothing
 * (its visible region is empty), so that the suites need no display. The
 * ports are QuickDraw's and the beeps the OS utilities', which count them.
 * The console's text, selection and the colour of each run of its text are
 * read back from the record. */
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

/* A text window's field: a real styled TextEdit record, broken into lines
 * at returns only, in the port of a window record of its own. */
class TextField {
public:
    TextField();
    ~TextField();
    TextField(const TextField &) = delete;
    TextField &operator=(const TextField &) = delete;

    /* The field record of the widgets over the TextEdit record. */
    DiTE dite() { return &dite_; }
    TEHandle te() { return dite_.te; }
    /* The window whose port the record draws in. */
    WindowPtr window() { return reinterpret_cast<WindowPtr>(&window_storage_); }
    /* The text as TextEdit holds it (CR line ends). */
    std::string raw() const;
    /* The same with LF line ends, for readable expectations. */
    std::string text() const;
    /* Replaces the text through TextEdit, in black; the selection at its
     * end. */
    void set_text(const std::string &text);
    void set_selection(SInt16 start, SInt16 end);
    SInt16 sel_start() const { return (*dite_.te)->selStart; }
    SInt16 sel_end() const { return (*dite_.te)->selEnd; }

    /* The record's style runs: each one's text (CR line ends) and colour. */
    struct Run {
        std::string text;
        RGBColor color;
    };
    std::vector<Run> runs() const;

private:
    CWindowRecord window_storage_ = {};
    DiTERec dite_{};
};

/* The beeps asked of the real SysBeep since the test began or since
 * forget_beeps, as the OS utilities count them, and the duration the last
 * one asked for. */
int sys_beeps();
void forget_beeps();
SInt16 last_beep_duration();

/* The current port, as QuickDraw's GetPort answers it. */
GrafPtr current_port();

/* Trap tables saved and restored, the list module's cursor cleared, and a
 * console installed over a TextField. */
class ModelTest : public TrapTablesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* The console's text since the last call, LF line ends; then cleared. */
    std::string take_console();
    /* The console's lines since the last take, without their line ends. */
    std::vector<std::string> take_messages();

    std::unique_ptr<TextField> console_field_;
    /* The caller's port, put back at the end of the test. */
    GrafPtr saved_port_ = nullptr;
    TextStruct console_ = nullptr;
    /* The console's window: the real Window Manager calls that retitle the
     * console read and write its record, a whole one whose port is open. */
    WindowPtr window() { return console_field_->window(); }
};

/* TESetSelect as TextEdit does it: both ends kept within the text, in
 * order. */
void select_within(TERec &rec, SInt32 start, SInt32 end, std::size_t length);

/* Colours compared as (red, green, blue). */
bool same_color(const RGBColor &a, const RGBColor &b);

} // namespace lorvo_test

#endif
