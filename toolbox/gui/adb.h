/* The emulated Apple Desktop Bus: the device table with its keyboard and
 * mouse, the ADB Manager's calls over it, the keyboard driver that turns a
 * native key into Mac key events through the user's key map and a 'KCHR'
 * table, the mouse driver, the clicks the GUI layer synthesizes for window
 * and menu actions, and the keyboard file in the Preferences folder.
 *
 * Every event is posted through the PPostEvent slot of the OS trap table, so
 * that a patch of that slot sees it. Main thread only. No X header here. */
#ifndef LORVO_GUI_ADB_H
#define LORVO_GUI_ADB_H

#include <mac/DeskBus.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>

#include "toolbox/gui/gui.h"

#include <cstdint>

/* ---- The device table ---------------------------------------------------- */

enum : int { kLgADBTableEntries = 16 };
enum : UInt8 { kLgADBKeyboardAddress = 2, kLgADBMouseAddress = 3 };

/* One device: type (handler id), default address, current address (0 marks
 * an empty entry and ends the table), its service routine and data area. */
struct LgADBEntry {
    UInt8 devType;
    UInt8 origADBAddr;
    UInt8 ADBAddr;
    UInt8 pad;
    ADBServiceRoutineUPP service;
    Ptr dataArea;
};

/* The table's address, or nil before lg_adb_init (low-memory ADBBase).
 * KbdLast and KbdType, the keyboard last used, are low-memory globals of
 * toolbox/core/lowmem.h. */
extern LgADBEntry *ADBBase;

/* ---- ADB Manager entry points (OS traps 0xA077-0xA07C) -------------------- */

SInt16 lg_adb_countadbs();
/* Index 1-16: copies the entry and answers its address; else -1. */
ADBAddress lg_adb_getindadb(ADBDataBlock *info, SInt16 index);
/* The address, or a negative result when no entry holds it. */
OSErr lg_adb_getadbinfo(ADBDataBlock *info, ADBAddress address);
OSErr lg_adb_setadbinfo(const ADBSetInfoBlock *info, ADBAddress address);
void lg_adb_adbreinit();
OSErr lg_adb_adboptrap(ADBOpBlock *block, SInt16 command);

/* ---- The drivers ------------------------------------------------------------ */

/* What the keyboard driver receives: the key code (bit 7 set for a release)
 * and the whole native key value, which key events carry as message when
 * native-key messages are on. */
struct LgADBKeyEvent {
    SInt8 keyCode;
    std::uintptr_t message;
};

/* The keyboard's service routine: buffer is an LgADBKeyEvent, dataArea the
 * keyboard record, the command's high nibble the keyboard's address. */
void lg_adb_kbddriver(Ptr buffer, ADBCompletionUPP unused, Ptr dataArea, SInt32 command);
/* The mouse driver: button 0 is down, anything else up; a change posts
 * mouse-down or mouse-up, no change posts nothing. */
void lg_adb_mousedriver(UInt8 button);

/* ---- Calls for the GUI layer ------------------------------------------------ */

/* A key of the X keyboard went down or up. native_key is the X keysym of
 * column 0 shifted left by 16, or'ed with the keycode minus the display's
 * lowest keycode; its low byte is the ADB key code. Keys at offset 128 and
 * beyond have no place in the map and post nothing. */
void lg_adb_key(std::uintptr_t native_key, Boolean released);
/* A click reported by the GUI: down, tagged with window, part, point (nil:
 * none) and extra, then up, tagged again. Part codes 2 focus lost, 4 drag,
 * 5 grow, 6 go-away, 7 and 8 zoom in and out. */
void lg_adb_mouse_click(WindowPtr window, UInt16 part, const Point *point, std::uintptr_t extra);
/* A menu action in the GUI's menu bar: value is menu id << 16 | item when
 * chosen is non-zero (a choice), else the GUI menu pulled down. Posts the
 * button transitions tagged with part 1 (menu bar), then records the value
 * for MenuSelect. */
void lg_adb_menumouse(std::intptr_t value, Boolean chosen);
/* The keyboard took the GUI's menu bar: a click in the bar, pressed and
 * released, so that the program adjusts its menus as for a press on a
 * title. */
void lg_adb_menukey();
/* The X keyboard mapping changed: reload the keyboard. */
void lg_adb_gui_remapped_keyboard();

/* ---- Calls for the keyboard-preferences desk accessory ----------------------- */

/* Every map entry equal to mac becomes 0. */
void lg_adb_clear_key(UInt8 mac);
/* map[native] = mac. */
void lg_adb_remap_keyboard(UInt8 native, UInt8 mac);
/* The X names of every native key mapped to mac, joined by ", ", in a
 * static buffer; empty when none. */
const char *lg_adb_native_key_name(UInt8 mac);
void lg_darudivo_native_key_name(UInt8 mac, StringPtr out);
/* The name of the first native key mapped to mac, cut before an "_L" after
 * its first character, followed by "-"; "?-" when none. Answers mac. */
UInt8 lg_adb_modifier_name(UInt8 mac, StringPtr out);
void lg_adb_keyboard_name(StringPtr out);
/* The keyboard's name becomes "Default Keyboard". */
void lg_adb_name_current_default();
/* With the flag on, key events carry the native key as message and are not
 * translated. A change flushes the queued key events. */
void lg_darudivo_native_key_messages(Boolean on);

/* Loads the key map from a keyboard file ('Lkbd', creator 'VIRU'); nil is
 * the configured file in the Preferences folder. Without a file the X
 * server's map is used. Answers the Resource Manager's result, 0 once the
 * keyboard is installed. */
OSErr lg_adb_load_keyboard(const FSSpec *spec);
/* Writes the keyboard file (nil: the configured one): a new file is written
 * beside the old and exchanged with it, so a failure keeps the old map. */
OSErr lg_adb_save_keyboard(const FSSpec *spec);

/* Builds the table and the keyboard record and loads the keyboard; once at
 * start-up, after InitEvents. */
void lg_adb_init();

#endif
