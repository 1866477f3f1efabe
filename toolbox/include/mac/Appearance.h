/* Appearance Manager. No theme engine stands behind these calls: each stores
 * no trap word, reads and writes none of its arguments and answers noErr.
 * The embedding calls of the Control Manager, SetMenuItemModifiers and
 * StandardAlert, stubs of the same kind, come with their own managers'
 * headers, included here. */
#ifndef LORVO_MAC_APPEARANCE_H
#define LORVO_MAC_APPEARANCE_H

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/MacTypes.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>

typedef SInt16 ThemeBrush;
enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushDialogBackgroundInactive = 2,
    kThemeBrushAlertBackgroundActive = 3,
    kThemeBrushAlertBackgroundInactive = 4,
    kThemeBrushModelessDialogBackgroundActive = 5,
    kThemeBrushModelessDialogBackgroundInactive = 6,
    kThemeBrushUtilityWindowBackgroundActive = 7,
    kThemeBrushUtilityWindowBackgroundInactive = 8,
    kThemeBrushListViewBackground = 10,
    kThemeBrushDocumentWindowBackground = 15,
    kThemeBrushFinderWindowBackground = 16,
};

typedef OSType ThemeSoundKind;
typedef OSType ThemeDragSoundKind;
typedef UInt32 ThemeDrawState;
enum : ThemeDrawState { kThemeStateInactive = 0, kThemeStateActive = 1, kThemeStatePressed = 2 };

OSStatus RegisterAppearanceClient();
OSStatus UnregisterAppearanceClient();
OSStatus SetThemeWindowBackground(WindowPtr inWindow, ThemeBrush inBrush, Boolean inUpdate);
OSStatus PlayThemeSound(ThemeSoundKind kind);
OSStatus BeginThemeDragSound(ThemeDragSoundKind kind);
OSStatus EndThemeDragSound();
OSStatus DrawThemeEditTextFrame(const Rect *inRect, ThemeDrawState inState);
OSStatus DrawThemeFocusRect(const Rect *inRect, Boolean inHasFocus);

#endif
