/* What the TextEdit sources share: the walk over a record's style runs, its
 * lines, the port it draws in, and the steps of an edit that the plain and
 * the styled calls both take. */
#ifndef LORVO_UI_TEXTEDIT_INTERNAL_H
#define LORVO_UI_TEXTEDIT_INTERNAL_H

#include "toolbox/ui/textedit.h"

#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

#include <cstdint>

namespace lg_te {

/* One style run clipped to the text: [start, end), its style index (-1 in an
 * unstyled record, whose only run is the whole text). */
struct Run {
    SInt32 start;
    SInt32 end;
    SInt16 style;
};

/* The record's style record, nil when it is unstyled. */
TEStyleHandle styles_of(TEHandle te);
/* The runs, by index; the number of runs (1 for an unstyled record). */
SInt32 run_count(TEHandle te);
Run run_at(TEHandle te, SInt32 index);
/* The index of the run holding offset (start <= offset < next start). */
SInt32 run_index(TEHandle te, SInt32 offset);
/* Puts the style of a run (or, for -1, the record's own text style) into the
 * current port, measuring a style's height and ascent when they are not
 * known yet. */
void use_style(TEHandle te, SInt16 style);
/* A style table entry by index, for reading and writing. */
STElement *style_entry(TEStyleHandle sh, SInt16 index);
/* The style runs' raw array (nRuns + 1 entries). */
StyleRun *raw_runs(TEStyleHandle sh);

/* Makes c the port's foreground colour when it is not already. */
void set_fore_colour(const RGBColor &c);

/* Saves the current port and the record's port's text state and foreground
 * colour, makes the record's port current, and gives them back. */
class PortScope {
public:
    explicit PortScope(TEHandle te);
    ~PortScope();
    PortScope(const PortScope &) = delete;
    PortScope &operator=(const PortScope &) = delete;

private:
    GrafPtr saved_ = nullptr;
    GrafPtr port_ = nullptr;
    SInt16 font_ = 0, mode_ = 0, size_ = 0;
    UInt8 face_ = 0;
    RGBColor fg_{};
};

/* Hides the highlight and caret while the text changes, and brings them
 * back (as the record's state wants them) when it ends. */
void hilite_hide(TEHandle te);
void hilite_update(TEHandle te);

/* Redraws from the lines the last line calculation changed (or only the
 * line of offset when none). */
void redraw_changed(TEHandle te, SInt32 offset);

/* The styles changed without the lines following them: the next line
 * calculation measures the whole text. */
void mark_lines_owed(TEHandle te);

/* The line holding an offset, its top and its height. */
SInt32 line_of(TEHandle te, SInt32 offset);
SInt32 line_top(TEHandle te, SInt32 line);
SInt16 line_height(TEHandle te, SInt32 line);
/* The first of the first count lines whose bottom lies below v, and its
 * top (count, or the line past the known heights, when none does). */
SInt32 first_line_below(TEHandle te, SInt32 v, SInt32 count, SInt32 *top);
/* The line heights table changed from line `from` on: the tops summed past
 * it are summed again when asked. */
void line_heights_written(TEHandle te, SInt32 from);

/* Makes the text [start, end) the selection without drawing or scrolling. */
void set_selection_quietly(TEHandle te, SInt32 start, SInt32 end);

/* The styled parts of an edit (the style file): the runs and null style
 * after a deletion of [start, end), before it closes up the text; the runs
 * after an insertion of length bytes at offset; the style scrap or null
 * style applied over the inserted range. */
void styles_after_delete(TEHandle te, SInt32 start, SInt32 end);
void styles_after_insert(TEHandle te, SInt32 offset, SInt32 length);
void styles_apply_inserted(TEHandle te, SInt32 start, SInt32 end, StScrpHandle scrap);
/* Every run over the whole text in the style of the first run (TESetText on
 * a styled record). */
void styles_reset(TEHandle te);
/* Disposes the style record and what it holds. */
void styles_dispose(TEStyleHandle sh);
/* Makes a style record for a record just made (TEStyleNew). */
TEStyleHandle styles_new(TEHandle te);
/* The style and measures of the null style for the line height of an empty
 * line at the end; false when the null style is empty. */
bool null_style_measure(TEHandle te, SInt16 *height, SInt16 *ascent);

/* The style scrap in the byte layout exchanged on the desk scrap
 * (big-endian), and back; nil when the bytes are not a whole scrap. */
Handle style_scrap_to_bytes(StScrpHandle scrap);
StScrpHandle style_scrap_from_bytes(const UInt8 *bytes, SInt32 size);

/* The plain insertion and deletion steps of the record (the core file). */
void insert_text(TEHandle te, const void *text, SInt32 length, StScrpHandle scrap);
void delete_selection(TEHandle te, bool scroll);

} // namespace lg_te

#endif
