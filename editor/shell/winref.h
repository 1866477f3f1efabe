/* The editor's windows are made and shown through this layer: it chooses
 * the window definition from a class and attribute bits, marks floating
 * windows so that the GUI layer keeps them above the documents, and calls
 * each window's activate handler when it is shown, hidden, activated or
 * deactivated. */
#ifndef LORVO_EDITOR_SHELL_WINREF_H
#define LORVO_EDITOR_SHELL_WINREF_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstdint>

typedef void (*WindowActivateHandler)(WindowPtr window, Boolean active);

/* What follows the Window Manager's record in every window of the layer. */
struct SqWindowStorage {
    WindowRecord window;
    WindowActivateHandler activate;
    UInt8 wasVisible;
};

enum : UInt32 {
    kSqClassMask = 0xFF000,
    kSqClassDialog = 0x0000,
    kSqClassDocument = 0x1000,
    kSqClassFloating = 0x2000,
    kSqClassDocument2 = 0x4000,
    kSqAttrCloseBox = 1,
    kSqAttrZoomBox = 2,
    kSqAttrGrowBox = 4,
    kSqAttrModal = 16,
    kSqAttrShadow = 32,
};
enum : SInt16 { kSqFloatingKind = 7 };
enum : OSErr { kSqRefUnknownClass = -1, kSqRefNoMemory = -2, kSqRefPlacement = -3 };

/* The definition number a class and its bits select: the classic one when
 * appearance is false; -1 for an unknown class. */
SInt16 SqWindowDefinition(UInt32 attributes, Boolean appearance);

/* behind: (WindowPtr)-1 in front of every window. */
OSErr NewWindowReference(WindowPtr *out, const Rect *bounds, ConstStr255Param title, Boolean visible,
                         UInt32 attributes, WindowPtr behind, SRefCon refCon, WindowActivateHandler activate);
void ShowReferencedWindow(WindowPtr window);
void HideReferencedWindow(WindowPtr window);
void SelectReferencedWindow(WindowPtr window);
void DisposeWindowReference(WindowPtr window);
void DragReferencedWindow(WindowPtr window, Point start, const Rect *limit);
void ActivateFloatersAndFirstDocumentWindow();
void DeactivateFloatersAndFirstDocumentWindow();
void SuspendFloatingWindows();
void ResumeFloatingWindows();
void ValidateWindowList();
WindowPtr SqFrontNonFloatingWindow();
WindowPtr LastFloatingWindow();
WindowPtr LastVisibleFloatingWindow();
Boolean IsFloating(WindowPtr window);
/* The global point below the menu bar (a window of its own, framed by the
 * window manager) where a floating window is placed by default. */
Point FloatingWindowOrigin();
Boolean WindowIsModal(WindowPtr window);
typedef void (*SqFloatingProc)(WindowPtr window, std::intptr_t a, std::intptr_t b, std::intptr_t c);
void SqParcoursFloating(SqFloatingProc callback, std::intptr_t a, std::intptr_t b, std::intptr_t c);

void GetWindowPortRect(WindowPtr window, Rect *rect);
Boolean GetWindowVisible(WindowPtr window);
void SetWindowVisible(WindowPtr window, Boolean visible);
Boolean GetWindowHilite(WindowPtr window);
void SetWindowHilite(WindowPtr window, Boolean hilite);
void SetNextWindow(WindowPtr window, WindowPtr next);
RgnHandle GetContentRegion(WindowPtr window);
RgnHandle GetStructureRegion(WindowPtr window);
Handle GetWindowDefProc(WindowPtr window);
WindowActivateHandler GetActivateHandlerProc(WindowPtr window);
void SetActivateHandlerProc(WindowPtr window, WindowActivateHandler handler);
Boolean GetWasVisible(WindowPtr window);
void SetWasVisible(WindowPtr window, Boolean visible);
WindowPtr GetWindowList();
void SetWindowList(WindowPtr window);

#endif
