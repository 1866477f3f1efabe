/* The X keyboard map and the tablet: from the X server's keyboard and
 * modifier mappings, the map from X keycodes to Mac virtual key codes and a
 * 'KCHR' whose characters are the ones X gives; key names; the XInput
 * tablet and its pen pressure. */
#include "toolbox/gui/keymap_x.h"

#include "toolbox/gui/charset.h"
#include "toolbox/gui/xapp.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>

// Turns the X server's keyboard mapping into a keycode map and a 'KCHR', and follows the pen
// pressure of an XInput tablet. The keyboard half keeps its state in kb: gui_default_kmap builds
// it on demand from the U.S. template and the server's keysyms, while gui_kmap_set_display and
// gui_kmap_rebuild mark it stale. The tablet half keeps its state in gui_tablet, which
// gui_tablet_open must fill before events are selected or pressure is read. Both halves reach the
// server through display(), so a display has to be handed over or opened by the application first.
GuiTablet gui_tablet = {nullptr, {0, 0, 0}, -1, -1, -1, 0, 0, -1, false};

namespace {

// Byte offsets in the 'KCHR': two bytes of version, 256 bytes of table numbers from 2, the table
// count at 258, then eight tables of 128 characters from 260. The dead keys therefore start at 260
// + 8 * 128 = 1284.
enum : std::size_t { kKchrIndex = 2, kKchrCount = 258, kKchrTables = 260, kTableSize = 128, kTableCount = 8 };
// The map covers 128 keycodes at most, one fewer than kGuiKmapSize, so its last byte stays
// kGuiKmapNone.
enum : std::size_t { kMapKeys = 128 };

/* The keysym that each Mac virtual key code carries on the standard
 * keyboard; 0 for a code without a key. */
constexpr std::array<KeySym, 128> kMacKeysyms = {
    XK_a, XK_s, XK_d, XK_f, XK_h, XK_g, XK_z, XK_x,                                  /* 0x00 */
    XK_c, XK_v, 0, XK_b, XK_q, XK_w, XK_e, XK_r,                                     /* 0x08 */
    XK_y, XK_t, XK_1, XK_2, XK_3, XK_4, XK_6, XK_5,                                  /* 0x10 */
    XK_equal, XK_9, XK_7, XK_minus, XK_8, XK_0, XK_bracketright, XK_o,               /* 0x18 */
    XK_u, XK_bracketleft, XK_i, XK_p, XK_Return, XK_l, XK_j, XK_apostrophe,          /* 0x20 */
    XK_k, XK_semicolon, XK_backslash, XK_comma, XK_slash, XK_n, XK_m, XK_period,     /* 0x28 */
    XK_Tab, XK_space, XK_grave, XK_BackSpace, 0, XK_Escape, XK_Meta_L, XK_Super_L,   /* 0x30 */
    XK_Shift_L, XK_Caps_Lock, XK_Alt_L, XK_Control_L, XK_Shift_R, XK_Alt_R, XK_Control_R, 0, /* 0x38 */
    XK_F17, XK_KP_Decimal, 0, XK_KP_Multiply, 0, XK_KP_Add, 0, XK_Num_Lock,          /* 0x40 */
    0, 0, 0, XK_KP_Divide, XK_KP_Enter, 0, XK_KP_Subtract, XK_F18,                   /* 0x48 */
    XK_F19, XK_KP_Equal, XK_KP_0, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4, XK_KP_5,       /* 0x50 */
    XK_KP_6, XK_KP_7, XK_F20, XK_KP_8, XK_KP_9, 0, 0, 0,                             /* 0x58 */
    XK_F5, XK_F6, XK_F7, XK_F3, XK_F8, XK_F9, 0, XK_F11,                             /* 0x60 */
    0, XK_Print, XK_F16, XK_Scroll_Lock, 0, XK_F10, XK_Menu, XK_F12,                 /* 0x68 */
    0, XK_Pause, XK_Insert, XK_Home, XK_Prior, XK_Delete, XK_F4, XK_End,             /* 0x70 */
    XK_F2, XK_Next, XK_F1, XK_Left, XK_Right, XK_Down, XK_Up, 0,                     /* 0x78 */
};

/* Vendor rows: on a Sun server F11 and F12 carry Sun's own keysyms. */
struct VendorRow {
    // A number from server_vendor; build applies the row when it equals the server's.
    int vendor;
    std::uint8_t mac;
    KeySym keysym;
};
// Code 0x67 is F11 and 0x6F is F12 in kMacKeysyms; on a matching server these keysyms take the
// place of the usual ones.
constexpr VendorRow kVendorRows[] = {{1, 0x67, 0x1005FF10}, {1, 0x6F, 0x1005FF11}};

/* The keypad keysyms, mapped before the rest so that keypad keys get the
 * keypad's Mac codes whatever their first column says. */
constexpr KeySym kKeypad[17] = {XK_KP_0, XK_KP_1, XK_KP_2, XK_KP_3, XK_KP_4, XK_KP_5,
                                XK_KP_6, XK_KP_7, XK_KP_8, XK_KP_9, XK_KP_Decimal, XK_KP_Add,
                                XK_KP_Subtract, XK_KP_Multiply, XK_KP_Divide, XK_KP_Enter, XK_KP_Equal};

/* ---- The 'KCHR' template ------------------------------------------------ */

/* The U.S. keyboard: for each key, its plain, shifted, option and
 * shift-option characters in Mac Roman. */
struct TemplateKey {
    std::uint8_t code, plain, shift, option, shift_option;
};
// A code with no row here keeps 0 in the eight tables of the template.
constexpr TemplateKey kKeys[] = {
    {0x00, 'a', 'A', 0x8C, 0x81}, {0x01, 's', 'S', 0xA7, 0xEA}, {0x02, 'd', 'D', 0xB6, 0xEB},
    {0x03, 'f', 'F', 0xC4, 0xEC}, {0x04, 'h', 'H', 0xFA, 0xEE}, {0x05, 'g', 'G', 0xA9, 0xFD},
    {0x06, 'z', 'Z', 0xBD, 0xFC}, {0x07, 'x', 'X', 0xC5, 0xFE}, {0x08, 'c', 'C', 0x8D, 0x82},
    {0x09, 'v', 'V', 0xC3, 0xD7}, {0x0B, 'b', 'B', 0xBA, 0xF5}, {0x0C, 'q', 'Q', 0xCF, 0xCE},
    {0x0D, 'w', 'W', 0xB7, 0xE3}, {0x0E, 'e', 'E', 0xAB, 0xAB}, {0x0F, 'r', 'R', 0xA8, 0xE4},
    {0x10, 'y', 'Y', 0xB4, 0xE7}, {0x11, 't', 'T', 0xA0, 0xFF}, {0x12, '1', '!', 0xC1, 0xDA},
    {0x13, '2', '@', 0xAA, 0xDB}, {0x14, '3', '#', 0xA3, 0xDC}, {0x15, '4', '$', 0xA2, 0xDD},
    {0x16, '6', '^', 0xA4, 0xDF}, {0x17, '5', '%', 0xB0, 0xDE}, {0x18, '=', '+', 0xAD, 0xB1},
    {0x19, '9', '(', 0xBB, 0xE1}, {0x1A, '7', '&', 0xA6, 0xE0}, {0x1B, '-', '_', 0xD0, 0xD1},
    {0x1C, '8', '*', 0xA5, 0xA1}, {0x1D, '0', ')', 0xBC, 0xE2}, {0x1E, ']', '}', 0xD4, 0xD5},
    {0x1F, 'o', 'O', 0xBF, 0xAF}, {0x20, 'u', 'U', 0xAC, 0xAC}, {0x21, '[', '{', 0xD2, 0xD3},
    {0x22, 'i', 'I', 0xF6, 0xF6}, {0x23, 'p', 'P', 0xB9, 0xB8}, {0x24, 0x0D, 0x0D, 0x0D, 0x0D},
    {0x25, 'l', 'L', 0xC2, 0xF1}, {0x26, 'j', 'J', 0xC6, 0xEF}, {0x27, '\'', '"', 0xBE, 0xAE},
    {0x28, 'k', 'K', 0xFB, 0xF0}, {0x29, ';', ':', 0xC9, 0xF2}, {0x2A, '\\', '|', 0xC7, 0xC8},
    {0x2B, ',', '<', 0xB2, 0xF8}, {0x2C, '/', '?', 0xD6, 0xC0}, {0x2D, 'n', 'N', 0xF7, 0xF7},
    {0x2E, 'm', 'M', 0xB5, 0xE5}, {0x2F, '.', '>', 0xB3, 0xF9}, {0x30, 0x09, 0x09, 0x09, 0x09},
    {0x31, ' ', ' ', 0xCA, 0xCA}, {0x32, '`', '~', '`', '`'}, {0x33, 0x08, 0x08, 0x08, 0x08},
    {0x35, 0x1B, 0x1B, 0x1B, 0x1B}, {0x41, '.', '.', '.', '.'}, {0x43, '*', '*', '*', '*'},
    {0x45, '+', '+', '+', '+'}, {0x47, 0x1B, 0x1B, 0x1B, 0x1B}, {0x4B, '/', '/', '/', '/'},
    {0x4C, 0x03, 0x03, 0x03, 0x03}, {0x4E, '-', '-', '-', '-'}, {0x51, '=', '=', '=', '='},
    {0x52, '0', '0', '0', '0'}, {0x53, '1', '1', '1', '1'}, {0x54, '2', '2', '2', '2'},
    {0x55, '3', '3', '3', '3'}, {0x56, '4', '4', '4', '4'}, {0x57, '5', '5', '5', '5'},
    {0x58, '6', '6', '6', '6'}, {0x59, '7', '7', '7', '7'}, {0x5B, '8', '8', '8', '8'},
    {0x5C, '9', '9', '9', '9'}, {0x60, 0x10, 0x10, 0x10, 0x10}, {0x61, 0x10, 0x10, 0x10, 0x10},
    {0x62, 0x10, 0x10, 0x10, 0x10}, {0x63, 0x10, 0x10, 0x10, 0x10}, {0x64, 0x10, 0x10, 0x10, 0x10},
    {0x65, 0x10, 0x10, 0x10, 0x10}, {0x67, 0x10, 0x10, 0x10, 0x10}, {0x69, 0x10, 0x10, 0x10, 0x10},
    {0x6A, 0x10, 0x10, 0x10, 0x10}, {0x6B, 0x10, 0x10, 0x10, 0x10}, {0x6D, 0x10, 0x10, 0x10, 0x10},
    {0x6F, 0x10, 0x10, 0x10, 0x10}, {0x71, 0x10, 0x10, 0x10, 0x10}, {0x72, 0x05, 0x05, 0x05, 0x05},
    {0x73, 0x01, 0x01, 0x01, 0x01}, {0x74, 0x0B, 0x0B, 0x0B, 0x0B}, {0x75, 0x7F, 0x7F, 0x7F, 0x7F},
    {0x76, 0x10, 0x10, 0x10, 0x10}, {0x77, 0x04, 0x04, 0x04, 0x04}, {0x78, 0x10, 0x10, 0x10, 0x10},
    {0x79, 0x0C, 0x0C, 0x0C, 0x0C}, {0x7A, 0x10, 0x10, 0x10, 0x10}, {0x7B, 0x1C, 0x1C, 0x1C, 0x1C},
    {0x7C, 0x1D, 0x1D, 0x1D, 0x1D}, {0x7D, 0x1F, 0x1F, 0x1F, 0x1F}, {0x7E, 0x1E, 0x1E, 0x1E, 0x1E},
};

/* The tables: 0 plain, 1 shifted, 2 caps lock, 3 option, 4 shift-option,
 * 5 control, 6 command, 7 command-shift. */
enum : int { kPlain, kShift, kCaps, kOption, kShiftOption, kControl, kCommand, kCommandShift };

// Picks the table for one combination of modifier bits, the high byte of a Mac event's modifiers.
// Control outranks option, option outranks command, and shift outranks caps lock: 0x0A (shift and
// option) gives 4, 0x06 (shift and caps lock) gives 1.
int table_of(int m)
{
    // Shift, option and control have a left and a right bit each, and either one counts: 0x22 is
    // 0x02 or 0x20.
    const bool command = m & 0x01, shift = m & 0x22, caps = m & 0x04, option = m & 0x48, control = m & 0x90;
    if (control)
        return kControl;
    if (option)
        return shift ? kShiftOption : kOption;
    if (command)
        return shift ? kCommandShift : kCommand;
    if (shift)
        return kShift;
    return caps ? kCaps : kPlain;
}

/* The dead keys of the option table: the accent's key, the accent alone,
 * and the letters it composes with. */
struct DeadKey {
    std::uint8_t key, accent;
    // Pairs of the character typed after the accent and the composed result. The lists' storage
    // lasts as long as kDeadKeys because DeadKey is a plain aggregate; a constructor taking the
    // list would lose that.
    std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> completions;
};
const DeadKey kDeadKeys[] = {
    {0x0E, 0xAB, {{'a', 0x87}, {'A', 0xE7}, {'e', 0x8E}, {'E', 0x83}, {'i', 0x92}, {'I', 0xEA},
                  {'o', 0x97}, {'O', 0xEE}, {'u', 0x9C}, {'U', 0xF2}, {' ', 0xAB}}},
    {0x32, 0x60, {{'a', 0x88}, {'A', 0xCB}, {'e', 0x8F}, {'E', 0xE9}, {'i', 0x93}, {'I', 0xED},
                  {'o', 0x98}, {'O', 0xF1}, {'u', 0x9D}, {'U', 0xF4}, {' ', 0x60}}},
    {0x22, 0xF6, {{'a', 0x89}, {'A', 0xE5}, {'e', 0x90}, {'E', 0xE6}, {'i', 0x94}, {'I', 0xEB},
                  {'o', 0x99}, {'O', 0xEF}, {'u', 0x9E}, {'U', 0xF3}, {' ', 0xF6}}},
    {0x2D, 0xF7, {{'a', 0x8B}, {'A', 0xCC}, {'n', 0x96}, {'N', 0x84}, {'o', 0x9B}, {'O', 0xCD}, {' ', 0xF7}}},
    {0x20, 0xAC, {{'a', 0x8A}, {'A', 0x80}, {'e', 0x91}, {'E', 0xE8}, {'i', 0x95}, {'I', 0xEC}, {'o', 0x9A},
                  {'O', 0x85}, {'u', 0x9F}, {'U', 0x86}, {'y', 0xD8}, {'Y', 0xD9}, {' ', 0xAC}}},
};

// Lays out the U.S. 'KCHR' in a zeroed array: header, modifier index, character tables, then dead
// keys. Its 16-bit numbers are big-endian, and since their values are small just the low, second
// byte is written.
std::array<std::uint8_t, kGuiKchrSize> make_template()
{
    std::array<std::uint8_t, kGuiKchrSize> t{};
    t[1] = 2; /* version */
    for (int m = 0; m < 256; ++m)
        t[kKchrIndex + static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(table_of(m));
    t[kKchrCount + 1] = kTableCount;
    // The byte for a key in a table: table 3, key 0x0E is at 260 + 3 * 128 + 14 = 658.
    auto at = [&](int table, int code) -> std::uint8_t & {
        return t[kKchrTables + static_cast<std::size_t>(table) * kTableSize + static_cast<std::size_t>(code)];
    };
    for (const TemplateKey &k : kKeys) {
        // Caps lock and control treat letters apart: caps lock turns 'a' into 'A' but leaves '1'
        // alone, and control turns 'c' into 3 but leaves '1' as it is.
        const bool letter = k.plain >= 'a' && k.plain <= 'z';
        at(kPlain, k.code) = k.plain;
        at(kShift, k.code) = k.shift;
        at(kCaps, k.code) = letter ? k.shift : k.plain;
        at(kOption, k.code) = k.option;
        at(kShiftOption, k.code) = k.shift_option;
        at(kControl, k.code) = letter ? static_cast<std::uint8_t>(k.plain - 'a' + 1) : k.plain;
        at(kCommand, k.code) = k.plain;
        at(kCommandShift, k.code) = k.shift;
    }
    // From here p is a running write position. After the two count bytes it stands at 1286, and
    // the five records take 28 + 28 + 28 + 20 + 32 = 136 bytes, ending exactly at kGuiKchrSize,
    // 1422. One more completion needs two more bytes in that constant.
    std::size_t p = kKchrTables + kTableCount * kTableSize;
    t[p + 1] = static_cast<std::uint8_t>(std::size(kDeadKeys));
    p += 2;
    for (const DeadKey &d : kDeadKeys) {
        // A 0 in the character table is what sends the reader to the dead-key records, so this has
        // to come after the loop over kKeys, which put the accent itself there.
        at(kOption, d.key) = 0;
        t[p++] = kOption;
        t[p++] = d.key;
        // High byte of the completion count, which follows in the next byte.
        t[p++] = 0;
        t[p++] = static_cast<std::uint8_t>(d.completions.size());
        for (auto [ch, result] : d.completions) {
            t[p++] = ch;
            t[p++] = result;
        }
        // The record closes with the 16-bit character for a key that composes with nothing: the
        // accent alone.
        t[p++] = 0;
        t[p++] = d.accent;
    }
    return t;
}

// Made after kKeys and kDeadKeys, which it reads. It stays constant so that build can start afresh
// from it and compare the server's characters with it.
const std::array<std::uint8_t, kGuiKchrSize> kTemplate = make_template();

/* ---- State ------------------------------------------------------------------ */

struct Keyboard {
    Display *display = nullptr;
    bool extra_keys = false;
    // False makes the next gui_default_kmap build again.
    bool built = false;
    // The X protocol's widest keycode range, used until build asks the display for its own.
    unsigned lowest = 8, highest = 255;
    // The keysym in the high bits and the map offset in the low 16; 0 while no caps lock key is
    // found.
    std::uintptr_t caps_lock = 0;
    std::uint8_t map[kGuiKmapSize] = {};
    std::uint8_t kchr[kGuiKchrSize] = {};
};
Keyboard kb;

/* The display handed over, else the application's. */
Display *display()
{
    return kb.display ? kb.display : gui_globals.display;
}

// Sorts the server by its vendor string into the numbers VendorRow uses. An unknown or absent
// string gives 4, which has no row, so the standard keysyms stand.
int server_vendor(Display *d)
{
    const char *v = ServerVendor(d);
    if (!v)
        return 4;
    if (!std::strcmp(v, "X11/NeWS - Sun Microsystems Inc.") || !std::strcmp(v, "Sun Microsystems, Inc."))
        return 1;
    if (!std::strcmp(v, "Silicon Graphics"))
        return 0;
    if (!std::strcmp(v, "MIT X Consortium"))
        return 2;
    if (!std::strcmp(v, "Hewlett-Packard Company"))
        return 3;
    return 4;
}

/* The keysyms of every keycode from the lowest on. */
struct Mapping {
    // Owns the array from XGetKeyboardMapping and frees it at the end of its scope. Copying a
    // Mapping would free the array twice.
    KeySym *syms = nullptr;
    int per = 0;
    int count = 0;
    ~Mapping()
    {
        if (syms)
            XFree(syms);
    }
    KeySym at(int offset, int column) const
    {
        // Out-of-range places answer NoSymbol, so a failed request or a server with one keysym per
        // key needs no special case in build.
        if (!syms || offset < 0 || offset >= count || column >= per)
            return NoSymbol;
        // The keysyms of one keycode lie together: with 4 per keycode, offset 30, column 1 is
        // entry 121.
        return syms[offset * per + column];
    }
};

/* The Mac Roman character X gives for a key in the given state; -1 when it
 * gives no single character. A Latin-1 character that Mac Roman lacks
 * gives 0: no character. */
int character(Display *d, unsigned keycode, unsigned state, KeySym column_keysym)
{
    // Keysyms from XK_KP_Enter up, Delete excepted, are turned away: keypad, function and modifier
    // keys keep the template's characters. Return, Tab, BackSpace and Escape have lower values and
    // go on to the lookup.
    if (column_keysym == NoSymbol || (column_keysym >= XK_KP_Enter && column_keysym != XK_Delete))
        return -1;
    // A made-up key press that is never sent; XLookupString takes the display, keycode and state
    // from it and answers from Xlib's cached mapping.
    XKeyEvent e{};
    e.type = KeyPress;
    e.display = d;
    e.keycode = keycode;
    e.state = state;
    char text[8];
    KeySym got = NoSymbol;
    const int n = XLookupString(&e, text, sizeof text, &got, nullptr);
    // The keysym found must be the one in the column asked about; otherwise the text belongs to
    // another column and the template's character is kept.
    if (n != 1 || got != column_keysym)
        return -1;
    // The cast keeps characters above 127 positive: Latin-1 0xE9, e acute, must arrive as 233.
    return gui_latin1_to_mac_roman(static_cast<unsigned char>(text[0]));
}

// Fills kb from the template and the server. The map is written in order of precedence: modifiers,
// then the keypad, which may overwrite them, then the first and second keysym columns and at last
// the extra keys, which take just the places still free. The characters come last because they
// need the finished map.
void build()
{
    // The reset comes before the display is looked for, so without one the caller still gets the
    // plain template and a map with no keys.
    kb.caps_lock = 0;
    std::fill(std::begin(kb.map), std::end(kb.map), kGuiKmapNone);
    std::copy(kTemplate.begin(), kTemplate.end(), kb.kchr);
    Display *d = display();
    if (!d)
        return;
    // A working copy, since vendor rows and extra keys change it for this build.
    std::array<KeySym, 128> keysyms = kMacKeysyms;
    const int vendor = server_vendor(d);
    for (const VendorRow &r : kVendorRows)
        if (r.vendor == vendor)
            keysyms[r.mac] = r.keysym;
    int lowest = 8, highest = 255;
    XDisplayKeycodes(d, &lowest, &highest);
    kb.lowest = static_cast<unsigned>(lowest);
    kb.highest = static_cast<unsigned>(highest);
    // With keycodes 8 to 255 there are 248, cut to 128: keycodes 136 and above get no place in the
    // map.
    const int count = std::min(highest - lowest + 1, static_cast<int>(kMapKeys));
    auto offset_of = [&](unsigned keycode) { return static_cast<int>(keycode) - lowest; };
    // Keycode 0, X's mark for no key, has a negative offset and so falls outside as well.
    auto in_map = [&](int offset) { return offset >= 0 && offset < count; };

    Mapping m;
    m.syms = XGetKeyboardMapping(d, static_cast<KeyCode>(lowest), count, &m.per);
    m.count = m.syms ? count : 0;

    if (XModifierKeymap *mods = XGetModifierMapping(d)) {
        // X's first three modifier rows are Shift, Lock and Control; these are the Mac codes for
        // them. A right Shift key listed in the Shift row thus gets 0x38, the left one's code,
        // before its own keysym is looked at.
        const std::uint8_t mac_of_row[3] = {0x38, 0x39, 0x3B};
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < mods->max_keypermod; ++i) {
                // Each row has max_keypermod places, and unused ones hold 0.
                const KeyCode kc = mods->modifiermap[row * mods->max_keypermod + i];
                const int o = offset_of(kc);
                if (kc == 0 || !in_map(o))
                    continue;
                kb.map[o] = mac_of_row[row];
                // The first Lock key wins. With XK_Caps_Lock (0xFFE5) on keycode 66 and a lowest
                // keycode of 8, the value is 0xFFE5003A.
                if (row == LockMapIndex && kb.caps_lock == 0)
                    kb.caps_lock = static_cast<std::uintptr_t>(m.at(o, 0)) << 16 | static_cast<unsigned>(o);
            }
        XFreeModifiermap(mods);
    }
    auto mac_of = [&](KeySym ks) -> int {
        // Free codes in the table hold 0, the value of NoSymbol, so without this test a key with
        // no keysym would land on the first free code, 0x0A.
        if (ks == NoSymbol)
            return -1;
        for (int mac = 0; mac < 128; ++mac)
            if (keysyms[static_cast<std::size_t>(mac)] == ks)
                return mac;
        return -1;
    };
    for (KeySym ks : kKeypad) {
        // The server is asked where the keypad keysym sits, in whatever column; it answers 0 when
        // no key carries it.
        const int o = offset_of(XKeysymToKeycode(d, ks));
        const int mac = mac_of(ks);
        if (o >= 0 && in_map(o) && XKeysymToKeycode(d, ks) != 0 && mac >= 0)
            kb.map[o] = static_cast<std::uint8_t>(mac);
    }
    // The second column serves keys whose plain keysym has no Mac code. On a French keyboard the
    // key with ampersand plain and 1 shifted finds nothing in column 0, then gets 0x12, the code
    // of XK_1, from column 1.
    for (int column = 0; column < 2; ++column)
        for (int o = 0; o < count; ++o)
            if (kb.map[o] == kGuiKmapNone)
                if (const int mac = mac_of(m.at(o, column)); mac >= 0)
                    kb.map[o] = static_cast<std::uint8_t>(mac);
    if (kb.extra_keys)
        for (int o = 0; o < count; ++o) {
            if (kb.map[o] != kGuiKmapNone || m.at(o, 0) == NoSymbol)
                continue;
            for (int mac = 0; mac < 128; ++mac)
                if (keysyms[static_cast<std::size_t>(mac)] == 0) {
                    // Writing the keysym marks the code as taken, so the next key moves on: the
                    // first gets 0x0A, the second 0x34. Once the free codes run out, the remaining
                    // keys stay unmapped.
                    keysyms[static_cast<std::size_t>(mac)] = m.at(o, 0);
                    kb.map[o] = static_cast<std::uint8_t>(mac);
                    break;
                }
        }

    /* The characters: where X gives another character than the template
     * for a key, every table that held the template's character there takes
     * X's; the shifted table takes the shifted column's. */
    auto slot = [](int t, int code) {
        return kKchrTables + static_cast<std::size_t>(t) * kTableSize + static_cast<std::size_t>(code);
    };
    for (int o = 0; o < count; ++o) {
        if (kb.map[o] == kGuiKmapNone)
            continue;
        // Keeps the code within the 128 places of a table.
        const int mac = kb.map[o] & 0x7F;
        const unsigned keycode = static_cast<unsigned>(o + lowest);
        const int plain = character(d, keycode, 0, m.at(o, 0));
        // Read from the template, not from kb.kchr: two keycodes may share a Mac code, and the
        // second must not be compared with what the first has just written.
        const std::uint8_t was = kTemplate[slot(kPlain, mac)];
        // For the French key at 0x12 the template's '1' stands in the plain, caps lock, control
        // and command tables, and those four take the ampersand. A key on an extra code has 0 in
        // all eight tables, so all eight take its character.
        if (plain >= 0 && plain != was)
            for (int t = 0; t < static_cast<int>(kTableCount); ++t)
                if (kTemplate[slot(t, mac)] == was)
                    kb.kchr[slot(t, mac)] = static_cast<std::uint8_t>(plain);
        // Must follow the loop above, which may have put the plain character into the shifted
        // table. Just that table changes; command-shift keeps what it had.
        const int shifted = character(d, keycode, ShiftMask, m.at(o, 1));
        if (shifted >= 0)
            kb.kchr[slot(kShift, mac)] = static_cast<std::uint8_t>(shifted);
    }
}

} // namespace

/* ---- The map ----------------------------------------------------------------- */

void gui_kmap_set_display(struct _XDisplay *display, bool enable_extra_keys)
{
    // Nothing is asked of the server here; the work waits for the next gui_default_kmap.
    kb.display = display;
    kb.extra_keys = enable_extra_keys;
    kb.built = false;
}

bool gui_kmap_rebuild()
{
    // A full copy, because build overwrites map and 'KCHR' in place.
    const Keyboard before = kb;
    kb.built = false;
    // Four nil results: the call is made just for the build. A first build counts as a change
    // whatever it yields.
    gui_default_kmap(nullptr, nullptr, nullptr, nullptr);
    return !before.built || before.lowest != kb.lowest || before.caps_lock != kb.caps_lock ||
           std::memcmp(before.map, kb.map, sizeof kb.map) != 0 || std::memcmp(before.kchr, kb.kchr, sizeof kb.kchr) != 0;
}

unsigned gui_kmap_lowest_keycode()
{
    return kb.lowest;
}

std::uintptr_t gui_kmap_caps_lock_key()
{
    return kb.caps_lock;
}

void gui_default_kmap(std::uint8_t **map, std::size_t *map_size, std::uint8_t **kchr, std::size_t *kchr_size)
{
    // Without a display the flag stays false, so later calls try again until there is one. The
    // addresses given out stay the same from build to build; just the bytes behind them change.
    if (!kb.built) {
        build();
        kb.built = display() != nullptr;
    }
    if (map)
        *map = kb.map;
    if (map_size)
        *map_size = kGuiKmapSize;
    if (kchr)
        *kchr = kb.kchr;
    if (kchr_size)
        *kchr_size = kGuiKchrSize;
}

const char *gui_key_name(std::uintptr_t native_key)
{
    static char name[64];
    // The low 16 bits are the offset from the lowest keycode; the keysym above them is ignored.
    // 0xFFE5003A gives 58 + 8 = keycode 66.
    const unsigned keycode = static_cast<unsigned>(native_key & 0xFFFF) + kb.lowest;
    KeySym ks = NoSymbol;
    // X answers a request for a keycode beyond the display's range with an error, so such a key
    // goes straight to the "Key" form.
    if (display() && keycode <= kb.highest) {
        int per = 0;
        if (KeySym *syms = XGetKeyboardMapping(display(), static_cast<KeyCode>(keycode), 1, &per)) {
            if (per > 0)
                ks = syms[0];
            XFree(syms);
        }
    }
    const char *text = ks != NoSymbol ? XKeysymToString(ks) : nullptr;
    if (!text)
        std::snprintf(name, sizeof name, "Key %u", keycode);
    else if (!std::strncmp(text, "Control", 7))
        std::snprintf(name, sizeof name, "%s%s", "Ctrl", text + 7);
    else
        std::snprintf(name, sizeof name, "%s", text);
    return name;
}

/* ---- The tablet -------------------------------------------------------------- */

int gui_tablet_choose(const XDeviceInfo *devices, int count, Atom tablet, int *minimum, int *maximum)
{
    for (int i = 0; devices && i < count; ++i) {
        const XDeviceInfo &dev = devices[i];
        const bool named = dev.name && strcasestr(dev.name, "wacom") != nullptr;
        // The type test is skipped when the atom is None, leaving the name to decide. The first
        // device that passes is taken, even if it turns out to have no pressure axis.
        if (!(tablet != None && dev.type == tablet) && !named)
            continue;
        const XAnyClassInfo *c = dev.inputclassinfo;
        for (int k = 0; c && k < dev.num_classes; ++k) {
            if (c->c_class == ValuatorClass) {
                const auto *v = reinterpret_cast<const XValuatorInfo *>(c);
                // Axis 2, the third after x and y, carries the pressure. With fewer axes the
                // caller's minimum and maximum are left as they were.
                if (v->num_axes >= 3 && v->axes) {
                    *minimum = v->axes[2].min_value;
                    *maximum = v->axes[2].max_value;
                }
            }
            // Class records differ in size, so the step is the record's own length in bytes.
            c = reinterpret_cast<const XAnyClassInfo *>(reinterpret_cast<const char *>(c) + c->length);
        }
        return i;
    }
    return -1;
}

void gui_tablet_open()
{
    Display *d = display();
    // Opening twice is harmless: the device already held is kept.
    if (!d || gui_tablet.device)
        return;
    // True asks for the atom without creating it, so None comes back if no client or driver has
    // made it.
    const Atom tablet = XInternAtom(d, "TABLET", True);
    int count = 0;
    XDeviceInfo *devices = XListInputDevices(d, &count);
    if (!devices)
        return;
    int minimum = 0, maximum = 0;
    const int i = gui_tablet_choose(devices, count, tablet, &minimum, &maximum);
    // The device id is read from the list, so the list is freed after this.
    XDevice *device = i >= 0 ? XOpenDevice(d, devices[i].id) : nullptr;
    XFreeDeviceList(devices);
    if (!device)
        return;
    // The event types start at -1, which no X event has, and stay so for a class the device lacks.
    gui_tablet = GuiTablet{device, {0, 0, 0}, -1, -1, -1, minimum, maximum, -1, false};
    for (int k = 0; k < device->num_classes; ++k) {
        if (device->classes[k].input_class == ButtonClass) {
            // These XInput macros look up the event's type number, assigned at run time, and the
            // class value that gui_tablet_select_events passes on.
            DeviceButtonPress(device, gui_tablet.pressType, gui_tablet.classes[0]);
            DeviceButtonRelease(device, gui_tablet.releaseType, gui_tablet.classes[1]);
        } else if (device->classes[k].input_class == ValuatorClass) {
            DeviceMotionNotify(device, gui_tablet.motionType, gui_tablet.classes[2]);
        }
    }
}

void gui_tablet_close()
{
    if (gui_tablet.device && display())
        XCloseDevice(display(), gui_tablet.device);
    // Back to the starting state, so gui_tablet_open can look for a tablet again.
    gui_tablet = GuiTablet{nullptr, {0, 0, 0}, -1, -1, -1, 0, 0, -1, false};
}

void gui_tablet_select_events(unsigned long window)
{
    if (gui_tablet.device && display())
        XSelectExtensionEvent(display(), window, gui_tablet.classes, 3);
}

void gui_tablet_set_pen_down(bool down)
{
    gui_tablet.penDown = down;
}

namespace {

template <typename E>
void take_pressure(const E &e)
{
    // An event carries a run of axes starting at first_axis, and axis 2 may lie outside it; the
    // last pressure then stands. With first_axis 0 and three axes the value is axis_data[2], with
    // first_axis 2 it is axis_data[0].
    if (e.first_axis < 3 && e.first_axis + e.axes_count >= 3)
        gui_tablet.pressure = e.axis_data[2 - e.first_axis];
}

} // namespace

void gui_tablet_set_pressure(const union _XEvent *event)
{
    if (!gui_tablet.device || !event)
        return;
    // XInput's type numbers vary from server to server, so they are compared with those
    // gui_tablet_open stored.
    const int type = event->type;
    if (type == gui_tablet.pressType || type == gui_tablet.releaseType) {
        const auto &b = reinterpret_cast<const XDeviceButtonEvent &>(*event);
        if (b.button != 1)
            return;
        // A press sets the pressure whether or not penDown is set yet; motion has to wait for it.
        if (type == gui_tablet.pressType)
            take_pressure(b);
        else
            gui_tablet.pressure = -1;
    } else if (type == gui_tablet.motionType && gui_tablet.penDown) {
        take_pressure(reinterpret_cast<const XDeviceMotionEvent &>(*event));
    }
}

int lg_darudivo_get_pressure_info(std::int32_t *minimum, std::int32_t *maximum)
{
    // Without a tablet the caller's range is left untouched.
    if (!gui_tablet.device)
        return 0;
    if (minimum)
        *minimum = gui_tablet.minimum;
    if (maximum)
        *maximum = gui_tablet.maximum;
    return 1;
}

std::int32_t lg_darudivo_get_pressure()
{
    return gui_tablet.device ? gui_tablet.pressure : -1;
}
