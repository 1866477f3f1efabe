/* TextEdit's handlers (the TextEdit trap slots and the _TEDispatch
 * selectors) and the procedures the rest of the emulation calls. */
#ifndef LORVO_UI_TEXTEDIT_H
#define LORVO_UI_TEXTEDIT_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

/* The most characters a record holds: its lengths and offsets are 16-bit. */
inline constexpr SInt32 kLgTextMaxLength = 32767;

/* ---- Trap slots ------------------------------------------------------- */
void lg_text_teinit();
TEHandle lg_text_tenew(const Rect *destRect, const Rect *viewRect);
TEHandle lg_text_testylenew(const Rect *destRect, const Rect *viewRect);
void lg_text_tedispose(TEHandle hTE);
void lg_text_tesettext(const void *text, SInt32 length, TEHandle hTE);
CharsHandle lg_text_tegettext(TEHandle hTE);
void lg_text_tecaltext(TEHandle hTE);
void lg_text_tesetselect(SInt32 selStart, SInt32 selEnd, TEHandle hTE);
void lg_text_teactivate(TEHandle hTE);
void lg_text_tedeactivate(TEHandle hTE);
void lg_text_teidle(TEHandle hTE);
void lg_text_teclick(Point pt, Boolean extend, TEHandle hTE);
void lg_text_tekey(CharParameter key, TEHandle hTE);
void lg_text_teupdate(const Rect *rUpdate, TEHandle hTE);
void lg_text_tetextbox(const void *text, SInt32 length, const Rect *box, SInt16 just);
void lg_text_tescroll(SInt16 dh, SInt16 dv, TEHandle hTE);
void lg_text_tepinscroll(SInt16 dh, SInt16 dv, TEHandle hTE);
void lg_text_teselview(TEHandle hTE);
void lg_text_teautoview(Boolean fAuto, TEHandle hTE);
SInt16 lg_text_tegetoffset(Point pt, TEHandle hTE);
void lg_text_tecut(TEHandle hTE);
void lg_text_tecopy(TEHandle hTE);
void lg_text_tepaste(TEHandle hTE);
void lg_text_tedelete(TEHandle hTE);
void lg_text_teinsert(const void *text, SInt32 length, TEHandle hTE);
void lg_text_tesetalignment(SInt16 just, TEHandle hTE);

/* ---- _TEDispatch ------------------------------------------------------ */
void lg_text_testylepaste(TEHandle hTE);
void lg_text_tesetstyle(SInt16 mode, const TextStyle *newStyle, Boolean fRedraw, TEHandle hTE);
void lg_text_tereplacestyle(SInt16 mode, const TextStyle *oldStyle, const TextStyle *newStyle, Boolean fRedraw,
                            TEHandle hTE);
void lg_text_tegetstyle(SInt16 offset, TextStyle *theStyle, SInt16 *lineHeight, SInt16 *fontAscent, TEHandle hTE);
TEStyleHandle lg_text_tegetstylehandle(TEHandle hTE);
void lg_text_tesetstylehandle(TEStyleHandle theHandle, TEHandle hTE);
StScrpHandle lg_text_tegetstylescraphandle(TEHandle hTE);
void lg_text_testyleinsert(const void *text, SInt32 length, StScrpHandle hST, TEHandle hTE);
Point lg_text_tegetpoint(SInt16 offset, TEHandle hTE);
SInt32 lg_text_tegetheight(SInt32 endLine, SInt32 startLine, TEHandle hTE);
Boolean lg_text_tecontinuousstyle(SInt16 *mode, TextStyle *aStyle, TEHandle hTE);
void lg_text_teusestylescrap(SInt32 rangeStart, SInt32 rangeEnd, StScrpHandle newStyles, Boolean fRedraw,
                             TEHandle hTE);
void lg_text_tecustomhook(TEIntHook which, UniversalProcPtr *addr, TEHandle hTE);
SInt32 lg_text_tenumstyles(SInt32 rangeStart, SInt32 rangeEnd, TEHandle hTE);
SInt16 lg_text_tefeatureflag(SInt16 feature, SInt16 action, TEHandle hTE);
/* The outline of the highlighted selection in the record's local
 * coordinates, as the highlight draws it: up to three rectangles (the
 * partial first line, the whole middle lines, the partial last line), each
 * clipped to viewRect. An empty selection gives an empty region. 0, or -50
 * for a nil region or record. */
OSErr lg_text_tegethilitergn(RgnHandle region, TEHandle hTE);

/* ---- Called by the rest of the emulation ------------------------------ */
/* Forgets the highlight on the screen: the window's contents were redrawn
 * without it. */
void lg_darudivo_caret_erased(TEHandle hTE);
/* The caller wrote the record's line heights table itself, from line
 * fromLine on: TextEdit's tops of the lines below are measured again. */
void lg_darudivo_line_heights_changed(TEHandle hTE, SInt32 fromLine);
/* The default click loop of a record (auto-scroll while a drag leaves the
 * view); always true. */
Boolean TEClickLoop(TEPtr pTE);

/* Procedures kept for their names; each does nothing (0 when it returns a
 * value) and lg_text_terecal answers its argument. */
void lg_text_tedotext();
Boolean lg_text_teeolhook();
SInt16 lg_text_tewidthhook();
SInt16 lg_text_tenwidthhook();
SInt16 lg_text_tetextwidthhook();
void lg_text_tedrawhook();
SInt16 lg_text_tehittesthook();
Boolean lg_text_tefindword();
void lg_text_tehighhook();
void lg_text_tecarhook();
std::intptr_t lg_text_terecal(std::intptr_t value);

#endif
