/* The model side of the end-to-end suite: model files written and read
 * back by the test through the real model files, on a volume of the test's
 * own, and carried to and from the program's folders as plain Unix files
 * (the data fork and its side file). */
#ifndef LORVO_TESTS_E2E_E2E_MODEL_H
#define LORVO_TESTS_E2E_E2E_MODEL_H

#include "tests/e2e/e2e_harness.h"
#include "tests/integration/integration_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {

class ModelFiles : public WholeVolumeTest {
protected:
    /* A new model of the fixture formalism built from the command lines,
     * saved as a model file and copied to the Unix path given (with its
     * side file). False, with a failure recorded, when any step failed. */
    bool write_model(const std::vector<std::string> &lines, const std::string &unix_path);
    /* The model file at the Unix path, read back: the description of its
     * main page (every box opened), or one line saying why it could not be. */
    std::vector<std::string> read_model(const std::string &unix_path);
    /* Its stored form (the data fork and the resources of its side file). */
    Stored stored_model(const std::string &unix_path);
    /* The same once the program has saved it there, nothing (and no
     * failure) before: for a test that waits for a first save, since a
     * save puts both files in place whole, by exchange. */
    Stored stored_model_once_saved(const std::string &unix_path);

private:
    /* The model file at the Unix path copied onto the test's volume. */
    bool carry_in(const std::string &unix_path);
};

/* The model file at the Unix path changed in place in its side file, one
 * text for another of the same length (so that every length in the file
 * stays as it was), as many times as given (any number but none for -1). */
bool replace_in_side(const std::string &path, const std::string &from, const std::string &to, int times = -1);

/* The line of the object of the main page in a model's description ("#6
 * class 1 Place12 at 260,200 rect ..."), "" when none; page_object_line
 * below finds the objects of the boxes' sub-pages. */
std::string object_line(const std::vector<std::string> &model, const std::string &ident);
std::string object_line(const std::vector<std::string> &model, int ident);

/* A model's description as one text, for messages. */
std::string joined_lines(const std::vector<std::string> &lines);

/* Copies a file and its side file ("%" + name beside it). */
bool copy_model_file(const std::string &from, const std::string &to);

/* The fixture's formalism is textual (bit 2 of its flag word), which gives
 * its sheets text windows: the journeys want graph windows and the tool
 * palette, so the bit is taken out of the formalism the model at the Unix
 * path carries, in its side file. Its palette (shown, at the place the
 * editor that wrote the model gave it) is put below the menu bar, and the
 * windows of its pages (as many as the model has pages) below that, so
 * that none covers another. */
bool make_graphic(const std::string &path, int pages = 2);

/* The palette of the model at the Unix path saved hidden, in its side
 * file: at its place by default, below the menu bar, it stands over the
 * top left of the model's window, where the journeys look at the first
 * node. False when the model has no shown palette. */
bool hide_palette(const std::string &path);

/* The fixture's formalism file copied (with its side file) and made to
 * draw in graph windows with a palette, its window below the palette: the
 * journeys that make a new model choose it in File > New. False when a
 * step failed. */
bool copy_graphic_formalism(const std::string &from, const std::string &to);

/* A journey through the real program under the Motif window manager, as a
 * user runs it, with the model files beside it: the server and the volume
 * up (the test skipped when no server can start), the program started and
 * its console awaited, and Command-Q that must end it with status 0 and
 * nothing written to its standard output or error. */
class ProgramJourney : public ModelFiles {
protected:
    void SetUp() override;
    /* Without it the windows stand where the program puts them, and the
     * dialogs' items where their lists say. */
    virtual bool with_window_manager() const { return true; }
    void start(const std::vector<std::string> &args = {});
    void quit_with_status_zero();
    /* Command-Q when a model has changed: its close question answered
     * Don't Save, then the same ending. */
    void quit_without_saving_with_status_zero();
    /* The program's own folder in its home, made: where it looks for
     * formalisms first. */
    std::string program_folder();

    E2eSession s_;
    TopWindow console_;
};

/* The same, with the fixture's formalism in the program's own folder,
 * drawn in graph windows with a palette: the journeys that make a new
 * model choose it in File > New. */
class NewModelJourney : public ProgramJourney {
protected:
    void SetUp() override;
};

} // namespace lorvo_test

namespace lorvo_test {

/* The line of the object in the page given of a model's description: the
 * page is the path of the boxes that lead to it from the main page ("3"
 * for box 3's sub-page, "3/20" for box 20's inside it, "" for the main
 * page), and the object's line starts with it ("3/#12 class 1 Place12 at
 * 40,40 ..."). "" when the page has no such object. */
std::string page_object_line(const std::vector<std::string> &model, const std::string &page, int ident);

} // namespace lorvo_test

namespace lorvo_test {

/* The object of the page given (as page_object_line names it) is in both
 * descriptions with the same line. Two descriptions that both lack it do
 * not match: the failure says which lacks it, or shows both lines. */
::testing::AssertionResult same_object(const std::vector<std::string> &got, const std::vector<std::string> &wanted,
                                       const std::string &page, int ident);

/* The line of a long listing (hls -l's, ls -l's) that ends with the name
 * given after a space, without its line feed; "" when none does. */
std::string listed_line(const std::string &listing, const std::string &name);

} // namespace lorvo_test

namespace lorvo_test {

/* ---- What a print shows ---------------------------------------------------
 * A page of PostScript as Ghostscript renders it at four pixels to the
 * point: its size, its dark pixels and its grey levels row by row. */
constexpr int kPrintedPixelsPerPoint = 4;
struct PrintedPage {
    long w = 0, h = 0, ink = 0;
    std::string grey;
    /* Dark pixels in the box of page points given from the paper's top
     * left corner. */
    long ink_in(int left, int top, int width, int height) const;
};

/* Each page of the PostScript rendered, its pictures written beside the
 * name given ("<prefix>-1.pgm" ...); a failure recorded when Ghostscript
 * fails. */
std::vector<PrintedPage> printed_pages(const std::string &ps_path, const std::string &prefix);

/* A label of a model's description: its text and where it stands (its
 * box's top left, in page coordinates). */
struct ModelLabel {
    std::string text;
    int h = 0, v = 0;
    /* The box its text is drawn in, at most: a line of the labels' size,
     * a few points a character. */
    int width() const { return 5 * static_cast<int>(text.size()); }
    static constexpr int kHeight = 12;
};
std::vector<ModelLabel> labels_of(const std::vector<std::string> &model);

/* Where a print puts the model's pages on its paper: the printable page's
 * size and its corner's distance from the paper's top left, in points;
 * the pages numbered across, then down, "across" to a row (0: all the
 * pages in one row). Letter paper in portrait by default. */
struct PrintLayout {
    int page_w = 552, page_h = 728;
    int left = 30, top = 31;
    int across = 0;
};

/* What is printed shows what the window shows: every label of the model
 * that the window shows (ink in its box on the screen, the window's
 * content at (origin_h, origin_v) of the window, unscrolled) has ink in
 * its box on its printed page, not only the white erased under it. A label
 * outside the window's content is not asked of the page. */
::testing::AssertionResult labels_printed(E2eSession &s, const TopWindow &w, const std::vector<std::string> &model,
                                          const std::vector<PrintedPage> &pages, const PrintLayout &layout = {},
                                          int origin_h = 0, int origin_v = 0);

} // namespace lorvo_test

#endif
