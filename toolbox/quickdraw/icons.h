/* Icon Utilities and the icon calls of Colour QuickDraw: the handlers of
 * _IconDispatch's selectors and of the 'ICON' and 'cicn' traps. */
#ifndef LORVO_QUICKDRAW_ICONS_H
#define LORVO_QUICKDRAW_ICONS_H

#include <mac/Icons.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

OSErr lg_icons_newiconsuite(Handle *theSuite);
OSErr lg_icons_geticonsuite(Handle *theSuite, SInt16 theID, IconSelectorValue selector);
OSErr lg_icons_addicontosuite(Handle theIconData, Handle theSuite, ResType theType);
OSErr lg_icons_geticonfromsuite(Handle *theIconData, Handle theSuite, ResType theType);
OSErr lg_icons_foreachicondo(Handle theSuite, IconSelectorValue selector, IconActionUPP action, void *yourDataPtr);
OSErr lg_icons_disposeiconsuite(Handle theSuite, Boolean disposeData);
SInt16 lg_icons_getsuitelabel(Handle theSuite);
OSErr lg_icons_setsuitelabel(Handle theSuite, SInt16 theLabel);
OSErr lg_icons_makeiconcache(Handle *theCache, IconGetterUPP proc, void *yourDataPtr);
OSErr lg_icons_geticoncachedata(Handle theCache, void **theData);
OSErr lg_icons_seticoncachedata(Handle theCache, void *theData);
OSErr lg_icons_geticoncacheproc(Handle theCache, IconGetterUPP *theProc);
OSErr lg_icons_seticoncacheproc(Handle theCache, IconGetterUPP theProc);
/* The icon chosen for the rectangle is fetched into its slot (a colour
 * large or small icon's '#' mask too); -1000 when it cannot be had. */
OSErr lg_icons_loadiconcache(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                             Handle theSuite);
/* Plot the icon that fits the rectangle and the current port's depth, at
 * its own size at the rectangle's top-left, through its mask; an icon
 * whose data is shorter than its kind needs is not drawn (-1000). */
OSErr lg_icons_ploticonid(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                          SInt16 theResID);
OSErr lg_icons_ploticonsuite(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                             Handle theSuite);
OSErr lg_icons_plotsicnhandle(const Rect *theRect, IconAlignmentType align, IconTransformType transform,
                              Handle theSICN);
OSErr lg_icons_iconidtorgn(RgnHandle theRgn, const Rect *iconRect, IconAlignmentType align, SInt16 iconID);
OSErr lg_icons_iconsuitetorgn(RgnHandle theRgn, const Rect *iconRect, IconAlignmentType align, Handle theSuite);
Boolean lg_icons_ptiniconid(Point testPt, Rect *iconRect, IconAlignmentType align, SInt16 iconID);
Boolean lg_icons_rectiniconid(const Rect *testRect, Rect *iconRect, IconAlignmentType align, SInt16 iconID);
Boolean lg_icons_ptiniconsuite(Point testPt, Rect *iconRect, IconAlignmentType align, Handle theSuite);
Boolean lg_icons_rectiniconsuite(const Rect *testRect, Rect *iconRect, IconAlignmentType align, Handle theSuite);
OSErr lg_icons_getlabel(SInt16 labelNumber, RGBColor *labelColor, StringPtr labelString);

Handle lg_icons_geticon(SInt16 iconID);
void lg_icons_ploticon(const Rect *theRect, Handle theIcon);
CIconHandle lg_icons_getcicon(SInt16 iconID);
void lg_icons_plotcicon(const Rect *theRect, CIconHandle theIcon);
void lg_icons_disposecicon(CIconHandle theIcon);

#endif
