/* The emulated Apple Desktop Bus: its device table, the ADB Manager's calls,
 * the keyboard and mouse drivers, the clicks the GUI layer synthesizes, and
 * the keyboard file. */
#include "toolbox/gui/adb.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/keymap.h"
#include "toolbox/traps/trap_frame.h"

#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/Script.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Carries native key and mouse reports to the Mac event queue through a small table of devices. A
// key report goes from lg_adb_key to the service routine in the keyboard's entry, which maps it,
// updates the key bitmap, translates it through the 'KCHR' and posts the result; mouse and menu
// actions go through lg_adb_mousedriver, which posts changes of MBState. The keyboard's state sits
// in one KeyboardRecord hung on entry 0, and the loading, saving and preference calls work on that
// same record. lg_adb_init must run before keys can arrive, though a layout handed over earlier is
// kept in a spare record and moved across.
LgADBEntry *ADBBase = nullptr;

namespace {

enum : std::size_t { kMapSize = 128 };
// Bit 7 of a map byte marks a locking key: each press flips its state and the native release is
// ignored.
enum : UInt8 { kToggle = 0x80 };
enum : SInt16 { kNoDevice = -1 };
enum : int { kNameMax = 30 };
enum : UInt8 { kKeyboardType = 2, kMouseType = 1 };
constexpr OSType kKmapType = 0x4B4D4150;   /* 'KMAP' */
constexpr OSType kKchrType = 0x4B434852;   /* 'KCHR' */
constexpr OSType kStrType = 0x53545220;    /* 'STR ' */
constexpr OSType kKeyboardFile = 0x4C6B6264; /* 'Lkbd' */
constexpr OSType kKeyboardCreator = 0x56495255; /* 'VIRU' */
/* The Script Manager's variable that holds the layout in use. */
enum : SInt16 { kKchrCacheVariable = 38 };
constexpr const char *kDefaultName = "Default Keyboard";

/* The keyboard's data area. The map and the 'KCHR' are detached, locked
 * handles; their data is what the driver reads. */
struct KeyboardRecord {
    // Indexed by native key code, 0 to 127; each byte is a Mac key code, with kToggle added for a
    // locking key. It points into mapHandle, so that handle has to stay locked while this is in
    // use.
    UInt8 *map;
    Handle mapHandle;
    // One bit for each of the 128 Mac key codes, in the layout of KeyMapLM: code 0x39 is bit 1 of
    // byte 7.
    UInt8 keys[16];
    Ptr kchr;
    Handle kchrHandle;
    // KeyTranslate keeps a pending dead key here from one call to the next, so the value only
    // makes sense with the layout that produced it.
    UInt32 deadState;
    Str31 name;
    UInt8 nativeMessages;
};

// Looks at entry 0 afresh on each call and takes its data area as a KeyboardRecord. Whoever
// changes that data area through lg_adb_setadbinfo must therefore supply the same layout.
KeyboardRecord *keyboard()
{
    if (!ADBBase || ADBBase[0].devType != kKeyboardType)
        return nullptr;
    return reinterpret_cast<KeyboardRecord *>(ADBBase[0].dataArea);
}

/* The keyboard record, made on demand: the Script Manager may hand over a
 * layout before the bus is built. */
KeyboardRecord *keyboard_record()
{
    static KeyboardRecord *spare = nullptr;
    if (KeyboardRecord *k = keyboard())
        return k;
    if (!spare)
        spare = reinterpret_cast<KeyboardRecord *>(NewPtrClear(sizeof(KeyboardRecord)));
    return spare;
}

LgADBEntry *entry_of(ADBAddress address)
{
    // Address 0 has to be refused here, because the search below would otherwise match the first
    // empty entry, whose address is 0.
    if (!ADBBase || address <= 0)
        return nullptr;
    for (int i = 0; i < kLgADBTableEntries; ++i)
        if (ADBBase[i].ADBAddr == static_cast<UInt8>(address))
            return &ADBBase[i];
    return nullptr;
}

/* Posts through the PPostEvent slot, so that a patch of the slot sees every
 * event; nothing when the slot resolves to nil. */
void post(SInt16 what, std::uintptr_t message)
{
    using PostProc = OSErr (*)(SInt16, std::uintptr_t, EvQElPtr *);
    ProcPtr p = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(lg_os_traptable[0x2F]));
    if (p)
        reinterpret_cast<PostProc>(p)(what, message, nullptr);
}

void set_name(KeyboardRecord *k, const unsigned char *name, int length)
{
    // The cut to 30 bytes keeps the copy inside the Str31 field, whatever length a resource or
    // file name brings. The result is a Pascal string without a terminating zero.
    const int n = std::clamp(length, 0, static_cast<int>(kNameMax));
    k->name[0] = static_cast<unsigned char>(n);
    std::memcpy(k->name + 1, name, static_cast<std::size_t>(n));
}

void set_name(KeyboardRecord *k, const char *name)
{
    set_name(k, reinterpret_cast<const unsigned char *>(name), static_cast<int>(std::strlen(name)));
}

/* The modifier byte of a key translation: KeyMap bytes 6 and 7 as a word,
 * rotated left by one bit, low byte. */
UInt8 modifier_byte()
{
    // Key code 0x37 (Command) is bit 7 of byte 6, the top bit of the word, and the rotation wraps
    // it to bit 0; 0x38 (Shift) is bit 0 of byte 7 and moves to bit 1. With both down the word is
    // 0x8001 and the result 0x03, the order of the event modifiers' high byte.
    const UInt16 word = static_cast<UInt16>(KeyMapLM[6] << 8 | KeyMapLM[7]);
    return static_cast<UInt8>((word << 1 | word >> 15) & 0xFF);
}

// Service routine of the mouse's table entry. The first byte of the buffer is the button state,
// and a missing buffer counts as button up.
void mouse_service(Ptr buffer, ADBCompletionUPP, Ptr, SInt32)
{
    lg_adb_mousedriver(buffer ? static_cast<UInt8>(buffer[0]) : 0x80);
}

void tag_menu_bar()
{
    lg_event_set_window(nullptr, 1, nullptr, 0);
}

/* A handle holding a copy of bytes, room reserved first; nil when memory
 * runs out. */
Handle handle_of(const void *bytes, std::size_t size)
{
    // ReserveMem makes room low in the heap, which limits fragmentation when the new handle is
    // locked afterwards. The caller owns the result until it disposes of it or AddResource takes
    // it over.
    ReserveMem(static_cast<Size>(size));
    Handle h = nullptr;
    if (PtrToHand(bytes, &h, static_cast<SInt32>(size)) != noErr)
        return nullptr;
    return h;
}

bool resource_bytes(Handle h, std::size_t need)
{
    // A resource handle can be nil, purged (its master pointer nil) or shorter than expected; all
    // three fail here, so callers may read need bytes after a true answer.
    return h && *h && GetHandleSize(h) >= static_cast<Size>(need);
}

/* The configured keyboard file in the Preferences folder (made when
 * missing). */
OSErr configured_file(FSSpec *spec)
{
    SInt16 vref = 0;
    SInt32 dir = 0;
    OSErr err = FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vref, &dir);
    if (err != noErr)
        return err;
    char *name = nullptr;
    lg_base_get_values(kLgCatKeyboard, kLgKeyboardName, &name, 0);
    Str255 pname;
    lg_base_strc2p(name && *name ? name : kDefaultName, pname);
    // File names on an HFS volume hold at most 31 characters, so a longer configured name is cut.
    if (pname[0] > 31)
        pname[0] = 31;
    err = FSMakeFSSpec(vref, dir, pname, spec);
    // FSMakeFSSpec fills in the spec even when the file does not exist yet, and a save has to be
    // able to create it; fnfErr therefore counts as success.
    return err == fnfErr ? OSErr{noErr} : err;
}

/* Writes the keyboard's resources into an open, empty resource file. */
OSErr write_keyboard(SInt16 ref, KeyboardRecord *k, bool with_name)
{
    const SInt16 saved = CurResFile();
    // AddResource adds to the current resource file, so ref has to be current for the whole loop.
    UseResFile(ref);
    UInt8 *server_map = nullptr, *server_kchr = nullptr;
    std::size_t map_size = 0, kchr_size = 0;
    // The server's present map is stored beside the user's as 'KMAP' 1. A later
    // lg_adb_load_keyboard compares it with the server's map of that day to find keys that have
    // moved.
    gui_default_kmap(&server_map, &map_size, &server_kchr, &kchr_size);
    const Size kchr_bytes = k->kchrHandle ? GetHandleSize(k->kchrHandle) : 0;
    Handle parts[4] = {
        with_name ? handle_of(k->name, static_cast<std::size_t>(k->name[0]) + 1) : nullptr,
        handle_of(server_map, kMapSize),
        handle_of(k->map, kMapSize),
        kchr_bytes > 0 ? handle_of(k->kchr, static_cast<std::size_t>(kchr_bytes)) : nullptr,
    };
    const OSType types[4] = {kStrType, kKmapType, kKmapType, kKchrType};
    const SInt16 ids[4] = {0, 1, 0, 0};
    const bool wanted[4] = {with_name, true, true, kchr_bytes > 0};
    OSErr err = noErr;
    for (int i = 0; i < 4; ++i) {
        // Once err is set, the remaining parts are no longer added, but the loop still runs to its
        // end so that their handles are disposed of.
        if (wanted[i] && !parts[i])
            err = memFullErr;
        if (!parts[i])
            continue;
        if (err == noErr) {
            AddResource(parts[i], types[i], ids[i], reinterpret_cast<ConstStr255Param>("\0"));
            err = ResError();
            // After a successful AddResource the handle belongs to the resource file and must not
            // be disposed of here.
            if (err == noErr)
                continue;
        }
        DisposeHandle(parts[i]);
    }
    UseResFile(saved);
    return err;
}

} // namespace

/* ---- ADB Manager ----------------------------------------------------------- */

SInt16 lg_adb_countadbs()
{
    // Counting stops at the first address of 0, so devices have to fill the table from the front
    // without gaps.
    SInt16 n = 0;
    while (ADBBase && n < kLgADBTableEntries && ADBBase[n].ADBAddr != 0)
        ++n;
    return n;
}

ADBAddress lg_adb_getindadb(ADBDataBlock *info, SInt16 index)
{
    if (!ADBBase || !info || index < 1 || index > kLgADBTableEntries)
        return kNoDevice;
    // An index within the table but past the last device is no error: the cleared entry is copied
    // and the answer is 0.
    const LgADBEntry &e = ADBBase[index - 1];
    info->devType = static_cast<SInt8>(e.devType);
    info->origADBAddr = static_cast<SInt8>(e.origADBAddr);
    info->dbServiceRtPtr = e.service;
    info->dbDataAreaAddr = e.dataArea;
    return static_cast<ADBAddress>(e.ADBAddr);
}

OSErr lg_adb_getadbinfo(ADBDataBlock *info, ADBAddress address)
{
    const LgADBEntry *e = entry_of(address);
    if (!e || !info)
        return kNoDevice;
    info->devType = static_cast<SInt8>(e->devType);
    info->origADBAddr = static_cast<SInt8>(e->origADBAddr);
    info->dbServiceRtPtr = e->service;
    info->dbDataAreaAddr = e->dataArea;
    // Success answers the address, not noErr, so callers test for a negative result.
    return address;
}

OSErr lg_adb_setadbinfo(const ADBSetInfoBlock *info, ADBAddress address)
{
    LgADBEntry *e = entry_of(address);
    if (!e || !info)
        return kNoDevice;
    // Takes effect with the next key: lg_adb_key calls whatever service stands in the keyboard's
    // entry and passes it this data area, which is also the one keyboard() reads.
    e->service = info->siService;
    e->dataArea = info->siDataAreaAddr;
    return noErr;
}

void lg_adb_adbreinit() {}

OSErr lg_adb_adboptrap(ADBOpBlock *block, SInt16 command)
{
    ADBDataBlock info{};
    const OSErr found = lg_adb_getadbinfo(&info, static_cast<ADBAddress>((command >> 4) & 0x0F));
    if (found < 0)
        return found;
    if (!block)
        return paramErr;
    UInt8 *buffer = reinterpret_cast<UInt8 *>(block->dataBuffPtr);
    // The command byte holds the address in its high nibble, the kind in bits 2 and 3 (2 is
    // listen, 3 is talk) and the register in bits 0 and 1. So 0x2A is listen to register 2 of
    // device 2, and 0x2E is talk from the same register.
    const int kind = (command >> 2) & 3;
    const int reg = command & 3;
    /* The buffer's first byte is its length: a register of two bytes
     * needs at least two. */
    const bool two_bytes = buffer && buffer[0] >= 2;
    if (kind == 2 && reg == 2 && info.devType == kKeyboardType) {
        if (!two_bytes)
            return paramErr;
        // Register values travel high byte first: buffer bytes 2, 0x01, 0x04 give 0x0104.
        gui_app_set(28, buffer[1] << 8 | buffer[2]);
    } else if (kind == 3 && reg == 2 && info.devType == kKeyboardType) {
        if (!two_bytes)
            return paramErr;
        const std::intptr_t v = gui_app_get(28);
        buffer[1] = static_cast<UInt8>(v >> 8);
        buffer[2] = static_cast<UInt8>(v & 0xFF);
    } else if (kind == 3 && reg == 3) {
        if (!two_bytes)
            return paramErr;
        buffer[1] = 0x6F;
        buffer[2] = static_cast<UInt8>(info.devType);
    }
    // The operation is already complete, so the completion routine runs before this call returns.
    // Commands that no branch above handles get here too, while the error returns above leave the
    // routine uncalled.
    auto done = reinterpret_cast<ADBCompletionUPP>(
        lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(block->opServiceRtPtr)));
    if (done)
        done(block->dataBuffPtr, reinterpret_cast<Ptr>(block->opServiceRtPtr), block->opDataAreaPtr, command);
    return noErr;
}

/* ---- Drivers --------------------------------------------------------------- */

void lg_adb_kbddriver(Ptr buffer, ADBCompletionUPP, Ptr dataArea, SInt32 command)
{
    auto *k = reinterpret_cast<KeyboardRecord *>(dataArea);
    if (!k || !buffer)
        return;
    const LgADBKeyEvent &event = *reinterpret_cast<const LgADBKeyEvent *>(buffer);
    // 0xFF reads as -1 in the signed key code and is what an ADB keyboard sends in place of a key.
    if (event.keyCode == -1)
        return;
    bool release = event.keyCode < 0;
    const SInt16 code = release ? keyUp : keyDown;
    // In this mode the event goes out with the native value and the rest is skipped: the key
    // bitmap, KeyLast and the dead-key state stay as they were.
    if (k->nativeMessages) {
        post(code, event.message);
        return;
    }
    const ADBAddress address = static_cast<ADBAddress>((command >> 4) & 0x0F);
    ADBDataBlock info{};
    if (lg_adb_getadbinfo(&info, address) >= 0) {
        KbdLast = static_cast<UInt8>(address);
        KbdType = static_cast<UInt8>(info.devType);
    }
    // Both stay 0 after a release or a key that yields no character; only a translated press sets
    // them again below.
    KeyLast = 0;
    HiKeyLast = 0;
    if (!k->map)
        return;
    UInt8 mac = k->map[event.keyCode & 0x7F];
    /* A native key without a Mac key: its map byte would read as a toggle
     * of key 0x7F. */
    if (mac == kGuiKmapNone)
        return;
    const UInt8 bit = static_cast<UInt8>(1u << (mac & 0x7F & 7));
    // With map byte 0xB9 the key is 0x39. The first press finds its bit clear, sets it and posts a
    // key-down; the native release returns here; the second press finds the bit set, is turned
    // into a release and posts the key-up.
    if (mac & kToggle) {
        mac &= 0x7F;
        if (release)
            return;
        if (k->keys[mac >> 3] & bit)
            release = true;
    }
    if (release)
        k->keys[mac >> 3] &= static_cast<UInt8>(~bit);
    else
        k->keys[mac >> 3] |= bit;
    // KeyMapLM must be current before modifier_byte reads it, so that a modifier's own press or
    // release already counts in its translation.
    std::memcpy(KeyMapLM, k->keys, sizeof k->keys);

    // KeyTranslate takes the key code in bits 0 to 6, bit 7 for key up and the modifiers in the
    // high byte: key 0 with Shift down is 0x0200 when pressed and 0x0280 when released.
    const UInt16 input = static_cast<UInt16>(mac | (release ? 0x80 : 0) | modifier_byte() << 8);
    const UInt32 r = k->kchr ? KeyTranslate(k->kchr, input, &k->deadState) : 0;
    const SInt16 what = release ? keyUp : keyDown;
    // KeyTranslate can answer two characters, the earlier in the high half, as when a dead key
    // does not combine with the next key; a half of 0 posts nothing. Key 0 giving 0x0061 on the
    // keyboard at address 2 makes the message 0x00020061: address, key code, character.
    for (const UInt32 half : {r >> 16, r & 0xFFFF}) {
        if (half == 0)
            continue;
        const UInt32 message = (half >> 8) << 24 | static_cast<UInt32>(address & 0x0F) << 16 |
                               static_cast<UInt32>(mac) << 8 | (half & 0xFF);
        if (!release) {
            KeyLast = static_cast<UInt16>(message & 0xFFFF);
            HiKeyLast = static_cast<UInt16>(message >> 16);
            KeyTime = Ticks;
            KeyRepTime = Ticks;
        }
        post(what, message);
    }
}

void lg_adb_mousedriver(UInt8 button)
{
    // Any non-zero button becomes 0x80, so that the comparison with MBState recognizes a repeated
    // state whichever value the caller used.
    const UInt8 state = button == 0 ? 0 : 0x80;
    if (state == MBState)
        return;
    // Set before posting, so that a patch of the PPostEvent slot already sees the new button
    // state.
    MBState = state;
    post(button == 0 ? mouseDown : mouseUp, 0);
    MBTicks = Ticks;
}

/* ---- Calls for the GUI layer -------------------------------------------------- */

void lg_adb_key(std::uintptr_t native_key, Boolean released)
{
    /* Offsets of 128 and beyond would read as releases of other keys. */
    if ((native_key & 0xFFFF) >= kMapSize || !ADBBase)
        return;
    const LgADBEntry *e = entry_of(kLgADBKeyboardAddress);
    if (!e || !e->service)
        return;
    // The event lives on this stack frame, so a service routine has to finish with the buffer
    // before it returns.
    LgADBKeyEvent event{};
    event.keyCode = static_cast<SInt8>((native_key & 0x7F) | (released ? 0x80 : 0));
    event.message = native_key;
    auto service = reinterpret_cast<ADBServiceRoutineUPP>(
        lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(e->service)));
    // The driver gets the keyboard's address back from the high nibble of this command.
    if (service)
        service(reinterpret_cast<Ptr>(&event), nullptr, e->dataArea, kLgADBKeyboardAddress << 4 | kADBTalkCmd);
}

void lg_adb_mouse_click(WindowPtr window, UInt16 part, const Point *point, std::uintptr_t extra)
{
    // Each transition is followed by its own tagging call, so the order of these four calls
    // matters.
    lg_adb_mousedriver(0);
    lg_event_set_window(window, part, point, extra);
    lg_adb_mousedriver(1);
    lg_event_set_window(window, part, point, extra);
}

void lg_adb_menumouse(std::intptr_t value, Boolean chosen)
{
    /* A choice made with the mouse comes while the press on the title is
     * still down for the Mac side (Motif took its release): the program
     * may have answered that press already, its MenuSelect finding no
     * choice yet. The press is ended and the choice gets a press of its
     * own, or it would wait, unseen, for the next press in the bar. */
    if (chosen && MBState == 0) {
        lg_adb_mousedriver(1);
        tag_menu_bar();
    }
    if (chosen) {
        lg_adb_mousedriver(0);
        tag_menu_bar();
    } else if (!chosen && MBState == 0) {
        // A title is pulled down while the last press still stands. That press is ended first,
        // because lg_adb_mousedriver ignores an unchanged state and the new press would post
        // nothing.
        lg_adb_mousedriver(1);
        tag_menu_bar();
    }
    // A choice ends with the button up, a pulled-down title with it down. From button up, a choice
    // thus posts down, up; from button down it posts up, down, up, while a pull-down posts up,
    // down.
    lg_adb_mousedriver(chosen ? 1 : 0);
    tag_menu_bar();
    if (chosen)
        lg_gui_hooks.menu_record_choice(static_cast<SInt32>(value));
    else
        lg_gui_hooks.menu_record_menu(value);
}

void lg_adb_menukey()
{
    lg_adb_menumouse(0, 0);
    // The pull-down above leaves the button down; this adds the release that makes it a full
    // click.
    lg_adb_mousedriver(1);
    tag_menu_bar();
}

void lg_adb_gui_remapped_keyboard()
{
    // Loading again, rather than just taking the new server map, lets the user's changes follow
    // keys that the server moved.
    lg_adb_load_keyboard(nullptr);
}

/* ---- Calls for the keyboard-preferences desk accessory -------------------------- */

void lg_adb_clear_key(UInt8 mac)
{
    KeyboardRecord *k = keyboard();
    if (!k || !k->map)
        return;
    // The whole byte is compared, toggle bit included: clearing 0x39 leaves an entry of 0xB9
    // alone, although each_native_key counts that entry as key 0x39.
    for (std::size_t i = 0; i < kMapSize; ++i)
        if (k->map[i] == mac)
            k->map[i] = 0;
}

void lg_adb_remap_keyboard(UInt8 native, UInt8 mac)
{
    KeyboardRecord *k = keyboard();
    // Only the map in memory changes. It reaches the file through lg_adb_save_keyboard, and a
    // reload before that replaces it.
    if (k && k->map && native < kMapSize)
        k->map[native] = mac;
}

namespace {

/* The native keys whose map entry, toggle bit aside, is mac. */
template <typename F>
void each_native_key(UInt8 mac, F &&f)
{
    // Calls f with native codes in rising order until f answers false. mac has to be below 0x80,
    // since the entries are compared without their toggle bit.
    KeyboardRecord *k = keyboard();
    if (!k || !k->map)
        return;
    for (std::size_t i = 0; i < kMapSize; ++i)
        if (k->map[i] != kGuiKmapNone && (k->map[i] & 0x7F) == mac && !f(i))
            return;
}

} // namespace

const char *lg_adb_native_key_name(UInt8 mac)
{
    static char names[1024];
    names[0] = 0;
    std::size_t used = 0;
    each_native_key(mac, [&](std::size_t native) {
        const char *name = gui_key_name(native);
        const std::size_t n = std::strlen(name) + (used ? 2 : 0);
        if (used + n >= sizeof names)
            return false;
        // The test above counts the separator and keeps a byte for the terminator, so a name goes
        // in whole or ends the list. Two names of 7 characters bring used to 7 and then to 16.
        std::snprintf(names + used, sizeof names - used, "%s%s", used ? ", " : "", name);
        used += n;
        return true;
    });
    return names;
}

void lg_darudivo_native_key_name(UInt8 mac, StringPtr out)
{
    if (out)
        lg_base_strc2p(lg_adb_native_key_name(mac), out);
}

UInt8 lg_adb_modifier_name(UInt8 mac, StringPtr out)
{
    char text[256] = "?";
    each_native_key(mac, [&](std::size_t native) {
        // The size given is one short of the buffer, which leaves room for the "-" appended below
        // even after a name that was cut.
        std::snprintf(text, sizeof text - 1, "%s", gui_key_name(native));
        // The search begins at the second character, so a name that starts with "_L" is not cut to
        // nothing; "Shift_L" becomes "Shift-".
        if (char *cut = std::strstr(text + (text[0] ? 1 : 0), "_L"))
            *cut = 0;
        return false;
    });
    std::strcat(text, "-");
    if (out)
        lg_base_strc2p(text, out);
    return mac;
}

void lg_adb_keyboard_name(StringPtr out)
{
    KeyboardRecord *k = keyboard();
    if (!out)
        return;
    // Without a keyboard the caller gets an empty string. Otherwise out needs room for up to 31
    // bytes, the length byte and 30 characters.
    out[0] = 0;
    if (k)
        std::memcpy(out, k->name, static_cast<std::size_t>(k->name[0]) + 1);
}

void lg_adb_name_current_default()
{
    if (KeyboardRecord *k = keyboard())
        set_name(k, kDefaultName);
}

void lg_darudivo_native_key_messages(Boolean on)
{
    KeyboardRecord *k = keyboard();
    if (!k || (k->nativeMessages != 0) == (on != 0))
        return;
    k->nativeMessages = on ? 1 : 0;
    // Key events still in the queue carry messages of the former kind, which a program reading the
    // new kind would misinterpret.
    FlushEvents(keyDownMask | keyUpMask, 0);
}

void *lg_adb_get_kchrcache()
{
    KeyboardRecord *k = keyboard();
    if (!k) {
        KeyboardRecord *spare = keyboard_record();
        return spare ? spare->kchr : nullptr;
    }
    return k->kchr;
}

void lg_adb_set_kchr(void **kchr)
{
    KeyboardRecord *k = keyboard_record();
    Handle h = reinterpret_cast<Handle>(kchr);
    if (!k || !h || !*h)
        return;
    // The record owns its layout and frees the one it replaces; being handed the same handle again
    // must not free it.
    if (k->kchrHandle && k->kchrHandle != h)
        DisposeHandle(k->kchrHandle);
    // Detaching keeps the layout alive when its resource file is closed, and the lock keeps the
    // raw pointer good that goes into the record and to the Script Manager.
    DetachResource(h);
    HLock(h);
    k->kchrHandle = h;
    k->kchr = *h;
    k->deadState = 0;
    SetScriptManagerVariable(kKchrCacheVariable, reinterpret_cast<std::intptr_t>(*h));
}

/* ---- The keyboard file ---------------------------------------------------------- */

OSErr lg_adb_load_keyboard(const FSSpec *given)
{
    KeyboardRecord *k = keyboard();
    if (!k)
        return paramErr;
    UInt8 *server_map = nullptr, *server_kchr = nullptr;
    std::size_t map_size = 0, kchr_size = 0;
    gui_default_kmap(&server_map, &map_size, &server_kchr, &kchr_size);
    // Both copies are made before the record is touched, so running out of memory leaves the
    // present keyboard working.
    Handle map = handle_of(server_map, kMapSize);
    Handle kchr = handle_of(server_kchr, kchr_size);
    if (!map || !kchr) {
        if (map)
            DisposeHandle(map);
        if (kchr)
            DisposeHandle(kchr);
        return memFullErr;
    }

    FSSpec spec{};
    OSErr result = noErr;
    if (given)
        spec = *given;
    else
        result = configured_file(&spec);
    const SInt16 saved = CurResFile();
    // A file that cannot be opened does not end the load: the server's map is installed below and
    // the error is still returned.
    const SInt16 ref = result == noErr ? FSpOpenResFile(&spec, fsRdWrPerm) : -1;
    if (result == noErr)
        result = ResError();
    bool use_server = true, adjusted = false;
    if (ref != -1) {
        UseResFile(ref);
        Handle user = Get1Resource(kKmapType, 0);
        Handle last = Get1Resource(kKmapType, 1);
        if (!resource_bytes(user, kMapSize))
            user = nullptr;
        if (!resource_bytes(last, kMapSize))
            last = nullptr;
        if (user && !last) {
            if (Handle copy = handle_of(server_map, kMapSize)) {
                AddResource(copy, kKmapType, 1, reinterpret_cast<ConstStr255Param>("\0"));
                if (ResError() != noErr)
                    DisposeHandle(copy);
            }
        } else if (user && last) {
            /* The server moved keys since the file was written: the user's
             * mapping of each moved key follows it to its new keycode. */
            UInt8 before[kMapSize], now[kMapSize];
            // Entries are read from one copy and written to the other, so two keys that traded
            // places do not overwrite each other.
            std::memcpy(before, *user, kMapSize);
            std::memcpy(now, before, kMapSize);
            const UInt8 *old_server = reinterpret_cast<const UInt8 *>(*last);
            for (std::size_t i = 0; i < kMapSize; ++i) {
                if (server_map[i] == old_server[i])
                    continue;
                adjusted = true;
                for (std::size_t j = 0; j < kMapSize; ++j)
                    if (server_map[j] == old_server[i]) {
                        // Say the server had Mac key 0x05 at code 10 and now has it at code 20,
                        // and the user had mapped code 10 to 0x07: code 20 now gets 0x07. A key
                        // that the server's new map lacks finds no match and moves nothing.
                        now[j] = before[i];
                        break;
                    }
            }
            std::memcpy(*map, now, kMapSize);
            use_server = false;
        }
    }
    if (use_server) {
        Str255 pname;
        lg_base_strc2p(kDefaultName, pname);
        std::memcpy(spec.name, pname, static_cast<std::size_t>(pname[0]) + 1);
    }

    lg_adb_set_kchr(reinterpret_cast<void **>(kchr));
    if (k->mapHandle)
        DisposeHandle(k->mapHandle);
    // A stored name wins over the file's own. It must be read before the file is closed, which
    // releases the resource.
    Handle str = ref != -1 ? Get1Resource(kStrType, 0) : nullptr;
    // The resource must hold its length byte and as many characters as that byte claims: a length
    // of 16 needs 17 bytes.
    if (str && *str && GetHandleSize(str) >= 1 &&
        GetHandleSize(str) >= 1 + static_cast<Size>(static_cast<UInt8>((*str)[0])))
        set_name(k, reinterpret_cast<const unsigned char *>(*str) + 1, static_cast<UInt8>((*str)[0]));
    else
        set_name(k, spec.name + 1, spec.name[0]);
    HLock(map);
    k->mapHandle = map;
    k->map = reinterpret_cast<UInt8 *>(*map);

    if (ref != -1) {
        CloseResFile(ref);
        result = ResError();
        UseResFile(saved);
        // Writing the file again stores the server's present map as 'KMAP' 1; otherwise the next
        // load would move the same keys once more. It waits until the file is closed, as the save
        // replaces it.
        if (adjusted)
            lg_adb_save_keyboard(given);
    }
    return result;
}

OSErr lg_adb_save_keyboard(const FSSpec *given)
{
    KeyboardRecord *k = keyboard();
    if (!k || !k->map)
        return paramErr;
    FSSpec spec{};
    if (given)
        spec = *given;
    else if (OSErr err = configured_file(&spec); err != noErr)
        return err;

    /* The new file is written beside the old one under a name of its own
     * and exchanged with it only once it is whole. */
    FSSpec fresh = spec;
    // Cutting the name to 30 leaves room for the "~" within 31 characters: "Default Keyboard" is
    // written as "~Default Keyboard".
    const int n = std::min<int>(spec.name[0], 30);
    fresh.name[0] = static_cast<unsigned char>(n + 1);
    fresh.name[1] = '~';
    std::memcpy(fresh.name + 2, spec.name + 1, static_cast<std::size_t>(n));
    FInfo info{};
    const bool exists = FSpGetFInfo(&spec, &info) == noErr;
    FSSpec &target = exists ? fresh : spec;
    // Removes what an interrupted save may have left under this name, which would get in the way
    // of creating the new file. Usually there is nothing to delete, so the result is ignored.
    if (exists)
        FSpDelete(&fresh);
    FSpCreateResFile(&target, kKeyboardCreator, kKeyboardFile, smSystemScript);
    OSErr err = ResError();
    if (err != noErr)
        return err;
    const SInt16 ref = FSpOpenResFile(&target, fsRdWrPerm);
    err = ResError();
    if (ref == -1) {
        if (exists)
            FSpDelete(&fresh);
        return err != noErr ? err : OSErr{fnfErr};
    }
    // Only the configured file stores the keyboard's name; a file the caller chose goes by its
    // file name when loaded.
    err = write_keyboard(ref, k, given == nullptr);
    CloseResFile(ref);
    // Closing is what writes the resources out to disk, so an error here also means the file is
    // not whole.
    if (err == noErr)
        err = ResError();
    if (exists) {
        if (err == noErr)
            err = FSpExchangeFiles(&fresh, &spec);
        // After the exchange this name holds the old contents; after a failure it holds the
        // unfinished file. Either way it goes.
        FSpDelete(&fresh);
    } else if (err != noErr) {
        FSpDelete(&spec);
    }
    return err;
}

/* ---- Start-up --------------------------------------------------------------------- */

void lg_adb_init()
{
    // A repeated call first frees the former record and its handles, found through the old table,
    // and only then the table itself.
    if (KeyboardRecord *k = keyboard()) {
        if (k->mapHandle)
            DisposeHandle(k->mapHandle);
        if (k->kchrHandle)
            DisposeHandle(k->kchrHandle);
        DisposePtr(reinterpret_cast<Ptr>(k));
    }
    if (ADBBase)
        DisposePtr(reinterpret_cast<Ptr>(ADBBase));
    ADBBase = reinterpret_cast<LgADBEntry *>(NewPtrClear(kLgADBTableEntries * sizeof(LgADBEntry)));
    auto *k = reinterpret_cast<KeyboardRecord *>(NewPtrClear(sizeof(KeyboardRecord)));
    if (!ADBBase || !k)
        lg_error("%s", "The keyboard and mouse cannot be installed: memory is full.");
    /* A layout the Script Manager handed over before the bus was built. */
    if (KeyboardRecord *spare = keyboard_record(); spare && spare->kchrHandle) {
        k->kchrHandle = spare->kchrHandle;
        k->kchr = spare->kchr;
        // The layout now belongs to the new record; clearing the spare's fields keeps one handle
        // from having two owners.
        spare->kchrHandle = nullptr;
        spare->kchr = nullptr;
    }
    // This entry is filled only after the spare has been emptied: while its type is still 0,
    // keyboard_record() above answers the spare, but afterwards it would answer k and the early
    // layout would be missed.
    ADBBase[0] = LgADBEntry{kKeyboardType, kLgADBKeyboardAddress, kLgADBKeyboardAddress, 0, &lg_adb_kbddriver,
                            reinterpret_cast<Ptr>(k)};
    ADBBase[1] = LgADBEntry{kMouseType, kLgADBMouseAddress, kLgADBMouseAddress, 0, &mouse_service, nullptr};
    KbdLast = kLgADBKeyboardAddress;
    KbdType = kKeyboardType;
    KeyLast = 0;
    HiKeyLast = 0;
    set_name(k, kDefaultName);
    // Comes last because loading finds the record through entry 0. The result is ignored, since a
    // missing file still leaves the server's map installed.
    lg_adb_load_keyboard(nullptr);
}
