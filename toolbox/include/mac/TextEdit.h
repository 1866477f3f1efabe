/* TextEdit: edit records, styled text, the TextEdit private scrap and its
 * exchange with the desk scrap. */
#ifndef LORVO_MAC_TEXTEDIT_H
#define LORVO_MAC_TEXTEDIT_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

struct TERec;
typedef TERec *TEPtr;
typedef TEPtr *TEHandle;
struct TEStyleRec;
typedef TEStyleRec *TEStylePtr;
typedef TEStylePtr *TEStyleHandle;

/* The record's procedures. wordBreak answers whether the character at
 * charPos of text breaks a word; clikLoop is called on every round of click
 * tracking, and false ends the click. */
typedef Boolean (*WordBreakProcPtr)(Ptr text, SInt16 charPos);
typedef WordBreakProcPtr WordBreakUPP;
typedef Boolean (*TEClickLoopProcPtr)(TEPtr pTE);
typedef TEClickLoopProcPtr TEClickLoopUPP;

/* The edit record in the emulation's native layout (every field naturally
 * aligned; procedures and handles pointer-sized). The record is a handle
 * that grows at its end to hold nLines + 1 line starts: its size is
 * offsetof(TERec, lineStarts) plus two bytes per start, never sizeof. */
struct TERec {
    Rect destRect;          /* text laid out here; its width is the wrapping width */
    Rect viewRect;          /* text visible here (clipping, erasing) */
    Rect selRect;
    SInt16 lineHeight;      /* -1: per-line heights from the style record */
    SInt16 fontAscent;      /* -1: per line */
    Point selPoint;         /* last mouse point of a click, local */
    SInt16 selStart;
    SInt16 selEnd;
    SInt16 active;          /* -1 active, 0 inactive */
    WordBreakUPP wordBreak;
    TEClickLoopUPP clikLoop;
    UInt32 clickTime;       /* tick of the last click */
    SInt16 clickLoc;        /* anchor offset of the last click */
    UInt32 caretTime;       /* tick at which the caret blinks next */
    SInt16 caretState;      /* 1 shown, 0 hidden */
    SInt16 just;            /* 0 left, 1 centre, -1 right */
    SInt16 teLength;
    Handle hText;
    Handle hooks;           /* the record's hook words */
    SInt16 clikStuff;       /* leading-edge flag of the last hit */
    SInt16 crOnly;          /* below 0: lines break only at returns */
    SInt16 txFont;
    UInt8 txFace;
    UInt8 filler;
    SInt16 txMode;
    SInt16 txSize;          /* -1: a styled record, whose styles styleHandle holds */
    /* The style record of a styled record. On the 32-bit Toolbox txFont and
     * txFace together held this handle; a pointer does not fit there, so it
     * has a field of its own and txFont and txFace keep their meaning. */
    TEStyleHandle styleHandle;
    GrafPtr inPort;
    SInt16 nLines;
    SInt16 lineStarts[16001];
};

typedef Handle CharsHandle;

/* A text style as TESetStyle, TEReplaceStyle, TEGetStyle and
 * TEContinuousStyle take it: font, face (and a spare byte), size, colour. */
struct TextStyle {
    SInt16 tsFont;
    UInt8 tsFace;
    UInt8 filler;
    SInt16 tsSize;
    RGBColor tsColor;
};
typedef TextStyle *TextStylePtr;
typedef TextStylePtr *TextStyleHandle;

/* Which attributes a set-style mode names. */
enum : SInt16 {
    doFont = 1,
    doFace = 2,
    doSize = 4,
    doColor = 8,
    doAll = 15,
    addSize = 16,
    doToggle = 32,
};

/* Styled text. A style scrap describes the runs of a range of text: entry i
 * applies from its start (relative to the range) to the next entry's start.
 * Its handle holds offsetof(StScrpRec, scrpStyleTab) plus
 * sizeof(ScrpSTElement) per entry, which may be more entries than the
 * declared bound: index the table through a pointer. */
struct ScrpSTElement {
    SInt32 scrpStartChar;
    SInt16 scrpHeight;
    SInt16 scrpAscent;
    SInt16 scrpFont;
    UInt8 scrpFace;
    UInt8 scrpMode;         /* set-style mode of the entry; 0: every attribute */
    SInt16 scrpSize;
    RGBColor scrpColor;
};
struct StScrpRec {
    SInt16 scrpNStyles;
    ScrpSTElement scrpStyleTab[1601];
};
typedef StScrpRec *StScrpPtr;
typedef StScrpPtr *StScrpHandle;

/* The style record of a styled edit record (TEGetStyleHandle): its style
 * table, its per-line heights and the null style that the next typed text
 * takes. Its handle holds nRuns + 1 runs. */
struct STElement {
    SInt16 stCount;         /* runs using the style */
    SInt16 stHeight;        /* -1: not measured yet */
    SInt16 stAscent;
    SInt16 stFont;
    UInt8 stFace;
    UInt8 filler;
    SInt16 stSize;
    RGBColor stColor;
};
typedef STElement *STPtr;
typedef STPtr *STHandle;
struct LHElement {
    SInt16 lhHeight;        /* bit 15: fixed by the application */
    SInt16 lhAscent;
};
typedef LHElement *LHPtr;
typedef LHPtr *LHHandle;
struct NullSTRec {
    SInt32 teReserved;
    StScrpHandle nullScrap; /* 0 or 1 entry */
};
typedef NullSTRec *NullSTPtr;
typedef NullSTPtr *NullSTHandle;
struct StyleRun {
    SInt16 startChar;
    SInt16 styleIndex;
};
struct TEStyleRec {
    SInt16 nRuns;
    SInt16 nStyles;
    STHandle styleTab;
    LHHandle lhTab;
    SRefCon teRefCon;
    NullSTHandle nullStyle;
    StyleRun runs[8001];
};

/* Which hook TECustomHook exchanges. */
typedef SInt16 TEIntHook;
enum : TEIntHook {
    intEOLHook = 0,
    intDrawHook = 1,
    intWidthHook = 2,
    intHitTestHook = 3,
    intNWidthHook = 6,
    intTextWidthHook = 7,
};

/* The record's hooks (the handle in its hooks field): twelve words, each
 * wide enough for a procedure. Word 5 holds what the stored lines owe to the
 * next line calculation of a styled record; words 8 to 10 the highlight now
 * on the screen as three (start, end) offset pairs, -1 for none; word 11 the
 * handle of per-line horizontal offsets of centred and right-aligned text. */
struct TEHookRec {
    std::intptr_t words[12];
};
typedef TEHookRec *TEHookPtr;
typedef TEHookPtr *TEHookHandle;

/* The procedures a hook word holds. */
typedef Boolean (*TEEOLHookProcPtr)(UInt8 theChar, TEPtr pTE);
typedef void (*TEDrawHookProcPtr)(SInt16 textOffset, SInt16 drawLen, Ptr textBufferPtr, TEPtr pTE);
typedef SInt16 (*TEWidthHookProcPtr)(Ptr textBufferPtr, SInt16 textOffset, SInt16 textLen);
/* Gives the offset within the segment (-1 with the pixel width still left
 * when the pixel lies beyond it) and the leading-edge flag. */
typedef SInt16 (*TEHitTestHookProcPtr)(SInt16 textLen, Fixed pixel, Fixed slop, Ptr textBufferPtr, TEPtr pTE,
                                       Boolean *leadingEdge, Fixed *widthRemaining);
typedef SInt16 (*TENWidthHookProcPtr)(Ptr textBufferPtr, SInt16 textOffset, SInt16 textLen, Fixed slop);

/* TEFeatureFlag: the feature bits and the actions. */
enum : SInt16 {
    teFAutoScroll = 0,
    teBitClear = 0,
    teBitSet = 1,
    teBitTest = -1,
};
/* The justifications. */
enum : SInt16 {
    teFlushDefault = 0,
    teCenter = 1,
    teFlushRight = -1,
};

#include <mac/entries/TextEdit.def>

/* ---- Glue without a trap word ---------------------------------------- */

/* The TextEdit private scrap (low-memory TEScrpHandle). */
Handle TEScrapHandle();
/* TEScrpLength, sign-extended from 16 bits. */
SInt32 TEGetScrapLength();
/* Keeps the low 16 bits of length in TEScrpLength. */
void TESetScrapLength(SInt32 length);
/* Store the procedure in the record's wordBreak or clikLoop field, with no
 * trap and no redraw; a nil record is left alone. */
void TESetWordBreak(WordBreakUPP wBrkProc, TEHandle hTE);
void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE);
/* Copies the desk scrap's 'TEXT' into the private scrap. A text TextEdit
 * cannot hold (32,768 bytes or more) is not taken in part: the private scrap
 * is emptied and memFullErr answered. Without 'TEXT' the private scrap is
 * emptied and GetScrap's error answered. */
OSErr TEFromScrap();
/* Clears the desk scrap and puts the private scrap on it as 'TEXT'. */
OSErr TEToScrap();

#endif
