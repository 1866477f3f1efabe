/* Control Manager: buttons, check boxes, radio buttons and scroll bars in
 * windows, and the Appearance-era embedding calls, which are stubs here. */
#ifndef LORVO_MAC_CONTROLS_H
#define LORVO_MAC_CONTROLS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

/* The Control Manager keeps a control's record in its own layout; only
 * handles to it pass through the interface here. */
struct ControlRecord;
typedef ControlRecord *ControlPtr;
typedef ControlPtr *ControlHandle;
typedef ControlHandle ControlRef;
struct AuxCtlRec;
typedef AuxCtlRec *AuxCtlPtr;
typedef AuxCtlPtr *AuxCtlHandle;
struct CtlCTab;
typedef CtlCTab *CCTabPtr;
typedef CCTabPtr *CCTabHandle;

/* A 'CNTL' resource in native layout. */
struct ControlTemplate {
    Rect controlRect;
    SInt16 controlValue;
    Boolean controlVisible;
    UInt8 fill;
    SInt16 controlMaximum;
    SInt16 controlMinimum;
    SInt16 controlDefProcID;
    SRefCon controlReference;
    Str255 controlTitle;
};
typedef ControlTemplate *ControlTemplatePtr;
typedef ControlTemplatePtr *ControlTemplateHandle;

typedef SInt16 ControlPartCode;
enum : ControlPartCode {
    kControlNoPart = 0,
    inButton = 10,
    inCheckBox = 11,
    inUpButton = 20,
    inDownButton = 21,
    inPageUp = 22,
    inPageDown = 23,
    inThumb = 129,
};

/* Control definition IDs of the standard CDEFs. */
enum : SInt16 {
    pushButProc = 0,
    checkBoxProc = 1,
    radioButProc = 2,
    useWFont = 8,
    scrollBarProc = 16,
    popupMenuProc = 1008,
};

/* Called while TrackControl follows the mouse in an indicator-less part. */
typedef void (*ControlActionProcPtr)(ControlHandle theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;

#include <mac/entries/Controls.def>

/* ---- Appearance and embedding stubs ------------------------------------
 *
 * No manager stands behind these: each stores no trap word, reads and
 * writes none of its arguments (no result parameter is written) and
 * answers 0 (noErr, a nil control, part 0). */

/* The font, size, style and colours of a control's text. */
struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};
typedef ControlFontStyleRec *ControlFontStylePtr;

OSErr SetControlData(ControlHandle inControl, ControlPartCode inPart, ResType inTagName, Size inSize, Ptr inData);
OSErr SetControlFontStyle(ControlHandle inControl, const ControlFontStyleRec *inStyle);
/* Leaves *outControl as the caller set it. */
OSErr GetRootControl(WindowPtr inWindow, ControlHandle *outControl);
OSErr CreateRootControl(WindowPtr inWindow, ControlHandle *outControl);
OSErr ActivateControl(ControlHandle inControl);
OSErr DeactivateControl(ControlHandle inControl);
OSErr AutoEmbedControl(ControlHandle inControl, WindowPtr inWindow);
/* Finds no control; *outPart is not written. */
ControlHandle FindControlUnderMouse(Point inWhere, WindowPtr inWindow, SInt16 *outPart);
/* Reports part 0. */
ControlPartCode HandleControlClick(ControlHandle inControl, Point inWhere, EventModifiers inModifiers,
                                   ControlActionUPP inAction);
void IdleControls(WindowPtr inWindow);

#endif
