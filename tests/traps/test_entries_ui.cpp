/* Entry points of the user-interface families (events, menus, controls,
 * dialogs, lists, drag, icons, fonts, windows): each leaves its trap word,
 * reaches its slot or its dispatcher's selector, and delivers its arguments
 * and result at their widths. Handlers and dispatchers are recording fakes
 * patched into the run-time tables; the glue is checked against the globals,
 * entry points and the Dialog Manager's item-list calls it stands on. */
#include "tests/traps/trap_test_support.h"

#include <mac/Appearance.h>
#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Drag.h>
#include <mac/Events.h>
#include <mac/Fonts.h>
#include <mac/Icons.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Windows.h>

#include "toolbox/core/lowmem.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

/* ---- Recording handlers and dispatchers ----------------------------------- */

using lorvo_test::dispatcher_of;
using lorvo_test::far;
using lorvo_test::handler_of;
using lorvo_test::kHighAddress;
using lorvo_test::recorded;
using lorvo_test::Recorded;
using lorvo_test::recorded_answer;
using lorvo_test::slot_of;
using lorvo_test::Via;

// Turns a pointer, handle or procedure pointer into the integer form in which recorded arguments
// and results are compared. The pointer is not followed, so addresses that point at nothing usable
// can go through it. A handle is compared by its own address and not by the block it leads to.
template <typename P>
std::intptr_t H(P p)
{
    return reinterpret_cast<std::intptr_t>(p);
}

/* One row of a call table: the word the entry must leave, the arguments its
 * handler must see, what the handler answers and what the caller gets. */
struct Expect {
    // Labels the row, so that a failure in a long table can be traced to its entry point.
    const char *name;
    // The full trap word. For a selector entry this is the dispatcher's word, shared by a whole
    // family: the four 0xAA68 rows further down differ only in their selectors.
    UInt16 word;
    // The values after narrowing, in parameter order. A Point or Cell passed by value takes two
    // places, v and then h: TestControl called with {100, -7} is listed as the control, 100, -7.
    // Signed words are written sign-extended, and unsigned ones stay positive.
    std::vector<std::intptr_t> args;
    // The raw value the fake handler returns. It often has bits set above the width of the entry's
    // result, so that the caller's side has to cut it down.
    std::intptr_t answer = 0;
    // What the caller must get once the answer has been taken at the entry's return type. An
    // answer of 0x1FFCE with a result of -50 says that 16 bits come back, sign-extended. Rows for
    // calls without a result leave both values at 0.
    std::intptr_t result = 0;
};

/* A trap entry point: the slot of the expected word gets a recorder of the
 * entry's own signature; the call passes the given values through the
 * entry's parameter types. */
template <typename R, typename... A, typename... G>
void check_trap(const Expect &e, R (*entry)(A...), G... given)
{
    // A and G are deduced separately, so an int wider than the entry's parameter gets this far
    // with its high bits intact and loses them on the way into the entry. Giving check_trap the
    // entry's own parameter types would narrow the value too early, and the row would prove
    // nothing. The selector is 0 here because a plain trap has none.
    lorvo_test::expect_recorded_call({e.name, handler_of(entry), Via::Trap, e.word, 0, e.answer,
                                      [&] { return lorvo_test::value_of_call(entry, given...); }, e.args,
                                      e.result});
}

/* A selector entry point: the dispatcher's slot gets a recorder that reads
 * the block laid out for the entry's arguments. */
template <typename R, typename... A, typename... G>
void check_selector(const Expect &e, UInt32 selector, R (*entry)(A...), G... given)
{
    // This differs from check_trap in the recorder, which comes from dispatcher_of and reads a
    // parameter block, and in the selector, which is compared too. Entries that share a dispatcher
    // have the same word, so the selector is what tells one of these calls from another.
    lorvo_test::expect_recorded_call({e.name, dispatcher_of(entry), Via::Selector, e.word, selector, e.answer,
                                      [&] { return lorvo_test::value_of_call(entry, given...); }, e.args,
                                      e.result});
}

/* Values wider than their parameters, to be narrowed by the entry (not
 * constants, so that the compiler leaves the narrowing to the call). */
int wide_min = 0x18000; /* -32768 as a 16-bit word */
// Bit 16 lies just above the word. An entry that passed the int through whole would deliver 65541,
// which cannot be mistaken for 5.
int wide_5 = 0x10005;   /* 5 */
// Nonzero as an int but zero in its low 8 bits. An entry that tested the int for truth would
// deliver 1, whereas one that keeps the low byte delivers 0.
int byte_0 = 0x100;     /* 0 as a byte */
// The counterpart of byte_0. The low byte is 1, while the untruncated value would be 257.
int byte_1 = 0x101;     /* 1 as a byte */

const MenuHandle kMenu = far<MenuHandle>(0x10);
const ControlHandle kControl = far<ControlHandle>(0x20);
const WindowPtr kWindow = far<WindowPtr>(0x30);
const WindowPtr kBehind = far<WindowPtr>(0x38);
const RgnHandle kRgn = far<RgnHandle>(0x40);
const Rect *const kRect = far<const Rect *>(0x50);
const Rect *const kRect2 = far<const Rect *>(0x58);
const unsigned char *const kText = far<const unsigned char *>(0x60);
const ListHandle kList = far<ListHandle>(0x70);
const DragReference kDrag = far<DragReference>(0x80);
const Handle kHandle = far<Handle>(0x90);
const Handle kHandle2 = far<Handle>(0x98);
EventRecord *const kEvent = far<EventRecord *>(0xA0);
void *const kStorage = far<void *>(0xB0);
const DialogPtr kDialog = far<DialogPtr>(0xC0);

class EntryUITest : public lorvo_test::TrapTablesTest {
protected:
    // The base fixture is set up first, and then the recorder's globals are cleared. They outlive
    // a single test, so without this a test that reads recorded directly could see the call or the
    // answer left by the test before it.
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        recorded = Recorded{};
        recorded_answer = 0;
    }
};

/* ---- Event Manager ------------------------------------------------------- */

TEST_F(EntryUITest, EventCallsReachTheirSlots)
{
    // The output variables here exist for their addresses: the rows check that the handler is
    // given the caller's own pointer.
    Point mouse{};
    UInt32 keys[4] = {};
    UInt32 state = 0;
    EvQElPtr element = nullptr;
    int mask = 0x1FFEF; /* the stored low half, 0xFFEF, is -17 */

    // A Boolean result is the low byte as it stands, not normalised to 1: 0x1FF comes back as
    // 0xFF.
    check_trap({"OSEventAvail", 0xA030, {-17, H(kEvent)}, 0x1FF, 0xFF}, OSEventAvail, mask, kEvent);
    check_trap({"GetOSEvent", 0xA031, {2, H(kEvent)}, 0, 0}, GetOSEvent, 2, kEvent);
    // The argument travels as 32 bits and the result as 16. 0x7FFFFFFF has to arrive whole, while
    // the answer 0x10000 has nothing in its low half and so reads as 0.
    check_trap({"FlushEventsTrap", 0xA032, {0x7FFFFFFF}, 0x10000, 0}, FlushEventsTrap, 0x7FFFFFFF);
    check_trap({"InitEvents", 0xA06D, {}}, InitEvents);
    // Two widths in one call: the event number 0x10003 is cut to 3, while the message,
    // kHighAddress, must arrive with none of its bits lost.
    check_trap({"PPostEvent", 0xA12F, {3, static_cast<std::intptr_t>(kHighAddress), H(&element)}, -1, -1}, PPostEvent,
               0x10003, kHighAddress, &element);
    // everyEvent is a mask with all 16 bits set, and the parameter is a signed word, so the
    // handler sees -1 and not 0xFFFF.
    check_trap({"WaitNextEvent", 0xA860, {-1, H(kEvent), 60, H(kRgn)}, 1, 1}, WaitNextEvent, everyEvent, kEvent, 60u,
               kRgn);
    check_trap({"GetNextEvent", 0xA970, {-32768, H(kEvent)}, 1, 1}, GetNextEvent, wide_min, kEvent);
    // The answer 0x100 is nonzero, but its low byte is 0, so the caller must read it as false.
    check_trap({"EventAvail", 0xA971, {8, H(kEvent)}, 0x100, 0}, EventAvail, keyDownMask, kEvent);
    check_trap({"GetMouse", 0xA972, {H(&mouse)}}, GetMouse, &mouse);
    check_trap({"StillDown", 0xA973, {}, 0xFF, 0xFF}, StillDown);
    check_trap({"Button", 0xA974, {}, 1, 1}, Button);
    // The tick count is unsigned. With its top bit set it must widen to 4294967280 and not to -16.
    check_trap({"TickCount", 0xA975, {}, 0xFFFFFFF0, 0xFFFFFFF0}, TickCount);
    check_trap({"GetKeys", 0xA976, {H(keys)}}, GetKeys, keys);
    check_trap({"WaitMouseUp", 0xA977, {}, 0, 0}, WaitMouseUp);
    check_trap({"SystemEvent", 0xA9B2, {H(kEvent)}, 1, 1}, SystemEvent, kEvent);
    check_trap({"SystemClick", 0xA9B3, {H(kEvent), H(kWindow)}}, SystemClick, kEvent, kWindow);
    check_trap({"SystemTask", 0xA9B4, {}}, SystemTask);
    // The key code parameter is an unsigned word: 0x18C83 becomes 0x8C83 and stays positive
    // although bit 15 is set. The 32-bit result comes back whole.
    check_trap({"KeyTranslate", 0xA9C3, {H(kStorage), 0x8C83, H(&state)}, 0x00610041, 0x00610041}, KeyTranslate,
               kStorage, 0x18C83, &state);
}

/* ---- Menu Manager ---------------------------------------------------------- */

TEST_F(EntryUITest, MenuCallsReachTheirSlots)
{
    CharParameter ch = 0;
    SInt16 icon = 0;
    SInt16 style = 0;
    unsigned char text[256];
    const Point start{-3, 0x7FFF};

    check_trap({"InitProcMenu", 0xA808, {-32768}}, InitProcMenu, wide_min);
    // The two coordinates are separate words and not a Point, with top before left. In the result
    // 0x00810003 the high half is 129 and the low half 3, and neither may be changed on the way
    // back.
    check_trap({"PopUpMenuSelect", 0xA80B, {H(kMenu), 10, -20, 5}, 0x00810003, 0x00810003}, PopUpMenuSelect, kMenu, 10,
               -20, wide_5);
    check_trap({"InvalMenuBar", 0xA81D, {}}, InvalMenuBar);
    check_trap({"InsertMenuItem", 0xA826, {H(kMenu), H(kText), 5}}, InsertMenuItem, kMenu, kText, wide_5);
    check_trap({"GetItemCmd", 0xA84E, {H(kMenu), 2, H(&ch)}}, GetItemCmd, kMenu, 2, &ch);
    // The character travels in a 16-bit parameter, so the bit added above it disappears and plain
    // 'Q' is left.
    check_trap({"SetItemCmd", 0xA84F, {H(kMenu), 2, 'Q'}}, SetItemCmd, kMenu, 2, 0x10000 + 'Q');
    check_trap({"InitMenus", 0xA930, {}}, InitMenus);
    check_trap({"NewMenu", 0xA931, {128, H(kText)}, H(kMenu), H(kMenu)}, NewMenu, 128, kText);
    check_trap({"DisposeMenu", 0xA932, {H(kMenu)}}, DisposeMenu, kMenu);
    check_trap({"AppendMenu", 0xA933, {H(kMenu), H(kText)}}, AppendMenu, kMenu, kText);
    check_trap({"ClearMenuBar", 0xA934, {}}, ClearMenuBar);
    check_trap({"InsertMenu", 0xA935, {H(kMenu), -1}}, InsertMenu, kMenu, hierMenu);
    check_trap({"DeleteMenu", 0xA936, {130}}, DeleteMenu, 130);
    check_trap({"DrawMenuBar", 0xA937, {}}, DrawMenuBar);
    // 0x10000 has an empty low half, so the handler must see menu 0 even though the caller's int
    // is not zero.
    check_trap({"HiliteMenu", 0xA938, {0}}, HiliteMenu, 0x10000);
    check_trap({"EnableItem", 0xA939, {H(kMenu), 0}}, EnableItem, kMenu, 0);
    check_trap({"DisableItem", 0xA93A, {H(kMenu), 5}}, DisableItem, kMenu, wide_5);
    check_trap({"GetMenuBar", 0xA93B, {}, H(kHandle), H(kHandle)}, GetMenuBar);
    check_trap({"SetMenuBar", 0xA93C, {H(kHandle)}}, SetMenuBar, kHandle);
    // The Point arrives as its two coordinates, v = -3 and then h = 32767. The values are far
    // apart and differ in sign, so a swap or a missing sign extension would be seen.
    check_trap({"MenuSelect", 0xA93D, {-3, 32767, }, 0x00800004, 0x00800004}, MenuSelect, start);
    /* The menu ID in the high half and the item in the low half, unchanged. */
    check_trap({"MenuKey", 0xA93E, {'C'}, static_cast<SInt32>(0x8001FFFF), static_cast<SInt32>(0x8001FFFF)}, MenuKey,
               0x10000 + 'C');
    check_trap({"GetItemIcon", 0xA93F, {H(kMenu), 3, H(&icon)}}, GetItemIcon, kMenu, 3, &icon);
    check_trap({"SetItemIcon", 0xA940, {H(kMenu), 3, -32768}}, SetItemIcon, kMenu, 3, wide_min);
    check_trap({"GetItemStyleTrap", 0xA941, {H(kMenu), 5, H(&style)}}, GetItemStyleTrap, kMenu, wide_5, &style);
    check_trap({"SetItemStyle", 0xA942, {H(kMenu), 1, 0x41}}, SetItemStyle, kMenu, 1, 0x10041);
    check_trap({"GetItemMark", 0xA943, {H(kMenu), 1, H(&ch)}}, GetItemMark, kMenu, 1, &ch);
    check_trap({"SetItemMark", 0xA944, {H(kMenu), 1, 0x12}}, SetItemMark, kMenu, 1, checkMark);
    /* Only the low 8 bits of the flag travel. */
    check_trap({"CheckItem", 0xA945, {H(kMenu), 4, 0}}, CheckItem, kMenu, 4, byte_0);
    // Paired with the row for byte_0: 0x101 must arrive as 1 and not as 257, so both states of the
    // flag are shown to depend on the low byte.
    check_trap({"CheckItem", 0xA945, {H(kMenu), 4, 1}}, CheckItem, kMenu, 4, byte_1);
    check_trap({"GetMenuItemText", 0xA946, {H(kMenu), 7, H(text)}}, GetMenuItemText, kMenu, 7, text);
    check_trap({"SetMenuItemText", 0xA947, {H(kMenu), 7, H(kText)}}, SetMenuItemText, kMenu, 7, kText);
    check_trap({"CalcMenuSize", 0xA948, {H(kMenu)}}, CalcMenuSize, kMenu);
    check_trap({"GetMenuHandle", 0xA949, {129}, H(kMenu), H(kMenu)}, GetMenuHandle, 129);
    check_trap({"SetMenuFlash", 0xA94A, {3}}, SetMenuFlash, 3);
    check_trap({"FlashMenuBar", 0xA94C, {0}}, FlashMenuBar, 0);
    // A resource type is an unsigned 32-bit value and is delivered whole, unlike the 16-bit IDs
    // around it.
    check_trap({"AppendResMenu", 0xA94D, {H(kMenu), static_cast<std::intptr_t>(0x464F4E54)}}, AppendResMenu, kMenu,
               static_cast<ResType>(0x464F4E54));
    // CountMItems and CountMenuItems are two names for the same trap word, so both rows patch the
    // same slot. This one also shows the sign extension of the result: 0xFFFF reads as -1.
    check_trap({"CountMItems", 0xA950, {H(kMenu)}, 0xFFFF, -1}, CountMItems, kMenu);
    check_trap({"CountMenuItems", 0xA950, {H(kMenu)}, 12, 12}, CountMenuItems, kMenu);
    check_trap({"InsertResMenu", 0xA951, {H(kMenu), static_cast<std::intptr_t>(0x44525652), -32768}}, InsertResMenu,
               kMenu, static_cast<ResType>(0x44525652), wide_min);
    check_trap({"DeleteMenuItem", 0xA952, {H(kMenu), 9}}, DeleteMenuItem, kMenu, 9);
    // The argument is a signed 32-bit value, so 0xFFFF0001 is expected as -65535. Without the cast
    // the expected value would be the positive 4294901761 and would not match.
    check_trap({"SystemMenu", 0xA9B5, {static_cast<SInt32>(0xFFFF0001)}}, SystemMenu,
               static_cast<SInt32>(0xFFFF0001));
    check_trap({"GetMenu", 0xA9BF, {128}, H(kMenu), H(kMenu)}, GetMenu, 128);
    check_trap({"GetNewMBar", 0xA9C0, {128}, H(kHandle), H(kHandle)}, GetNewMBar, 128);
    check_trap({"SystemEdit", 0xA9C2, {2}, 0, 0}, SystemEdit, 2);
    check_trap({"GetMCInfo", 0xAA61, {}, H(kHandle), H(kHandle)}, GetMCInfo);
    // The cast changes the handle's type and not its address, so the row can still expect
    // H(kHandle).
    check_trap({"SetMCInfo", 0xAA62, {H(kHandle)}}, SetMCInfo, reinterpret_cast<MCTableHandle>(kHandle));
    check_trap({"DisposeMCInfo", 0xAA63, {H(kHandle)}}, DisposeMCInfo, reinterpret_cast<MCTableHandle>(kHandle));
    check_trap({"GetMCEntry", 0xAA64, {128, -32768}, H(kStorage), H(kStorage)}, GetMCEntry, 128, wide_min);
    check_trap({"SetMCEntries", 0xAA65, {2, H(kStorage)}}, SetMCEntries, 2, static_cast<MCTablePtr>(kStorage));
    check_trap({"MenuChoice", 0xAA66, {}, 0x00800002, 0x00800002}, MenuChoice);
}

/* ---- Control Manager ------------------------------------------------------ */

void action(ControlHandle, ControlPartCode) {}

TEST_F(EntryUITest, ControlCallsReachTheirSlots)
{
    // As in the other families, the tables compare the addresses of these variables and not their
    // contents.
    ControlHandle found = nullptr;
    AuxCtlHandle aux = nullptr;
    unsigned char title[256];
    const Point where{100, -7};
    // A real procedure and the special value -1 are both tried as action procedures. The second
    // must reach the handler as a pointer-wide -1, which shows that the entry treats the parameter
    // as a plain value and does not call through it.
    const ControlActionUPP proc = &action;
    const ControlActionUPP minus_one = reinterpret_cast<ControlActionUPP>(-1);
    // The odd offset from kHighAddress gives a value with something to lose at either end: a
    // reference constant cut to fewer bits, or rounded to an alignment, would no longer match.
    const SRefCon high_refcon = static_cast<SRefCon>(kHighAddress + 1);

    check_trap({"GetControlVariant", 0xA809, {H(kControl)}, 0xFFFF, -1}, GetControlVariant, kControl);
    check_trap({"UpdateControls", 0xA953, {H(kWindow), H(kRgn)}}, UpdateControls, kWindow, kRgn);
    // Nine arguments of mixed width go through one call: pointers, the visible flag cut to a byte
    // (0x101 becomes 1), signed words (0x18000 becomes -32768), the procedure ID, which is 16 for
    // scrollBarProc, and a pointer-sized reference constant. A parameter declared with the wrong
    // type or in the wrong place upsets this row.
    check_trap({"NewControl", 0xA954,
                {H(kWindow), H(kRect), H(kText), 1, -32768, 0, 100, 16, static_cast<std::intptr_t>(kHighAddress + 1)},
                H(kControl), H(kControl)},
               NewControl, kWindow, kRect, kText, byte_1, wide_min, 0, 100, scrollBarProc, high_refcon);
    check_trap({"DisposeControl", 0xA955, {H(kControl)}}, DisposeControl, kControl);
    check_trap({"KillControls", 0xA956, {H(kWindow)}}, KillControls, kWindow);
    check_trap({"ShowControl", 0xA957, {H(kControl)}}, ShowControl, kControl);
    check_trap({"HideControl", 0xA958, {H(kControl)}}, HideControl, kControl);
    check_trap({"MoveControl", 0xA959, {H(kControl), -32768, 5}}, MoveControl, kControl, wide_min, wide_5);
    /* Reference constants are pointer-sized both ways. */
    check_trap({"GetControlReference", 0xA95A, {H(kControl)}, static_cast<std::intptr_t>(kHighAddress + 1),
                static_cast<std::intptr_t>(kHighAddress + 1)},
               GetControlReference, kControl);
    check_trap({"SetControlReference", 0xA95B, {H(kControl), static_cast<std::intptr_t>(kHighAddress + 1)}},
               SetControlReference, kControl, high_refcon);
    check_trap({"SizeControl", 0xA95C, {H(kControl), 16, -32768}}, SizeControl, kControl, 16, wide_min);
    // The part code is a word, so 255 stays 255. If it were taken as a signed byte it would turn
    // into -1.
    check_trap({"HiliteControl", 0xA95D, {H(kControl), 255}}, HiliteControl, kControl, 255);
    check_trap({"GetControlTitle", 0xA95E, {H(kControl), H(title)}}, GetControlTitle, kControl, title);
    check_trap({"SetControlTitle", 0xA95F, {H(kControl), H(kText)}}, SetControlTitle, kControl, kText);
    /* A handler's 0xFFFF comes back as -1. */
    check_trap({"GetControlValue", 0xA960, {H(kControl)}, 0xFFFF, -1}, GetControlValue, kControl);
    // The answer has a bit set above the word. The low half is 0x8000, which reads as -32768, the
    // lowest value the result can hold.
    check_trap({"GetControlMinimum", 0xA961, {H(kControl)}, 0x18000, -32768}, GetControlMinimum, kControl);
    check_trap({"GetControlMaximum", 0xA962, {H(kControl)}, 0x7FFF, 32767}, GetControlMaximum, kControl);
    check_trap({"SetControlValue", 0xA963, {H(kControl), -32768}}, SetControlValue, kControl, wide_min);
    check_trap({"SetControlMinimum", 0xA964, {H(kControl), 5}}, SetControlMinimum, kControl, wide_5);
    // An int of 65535 fits an unsigned word but not a signed one, so as a control maximum it
    // arrives as -1.
    check_trap({"SetControlMaximum", 0xA965, {H(kControl), -1}}, SetControlMaximum, kControl, 0xFFFF);
    check_trap({"TestControl", 0xA966, {H(kControl), 100, -7}, 129, 129}, TestControl, kControl, where);
    check_trap({"DragControl", 0xA967, {H(kControl), 100, -7, H(kRect), H(kRect2), 1}}, DragControl, kControl, where,
               kRect, kRect2, 0x10001);
    // The Point is split into 100 and -7, the action procedure is the special -1, and the part
    // code 0x10014 comes back as 20.
    check_trap({"TrackControl", 0xA968, {H(kControl), 100, -7, -1}, 0x10014, 20}, TrackControl, kControl, where,
               minus_one);
    check_trap({"DrawControls", 0xA969, {H(kWindow)}}, DrawControls, kWindow);
    check_trap({"GetControlAction", 0xA96A, {H(kControl)}, H(proc), H(proc)}, GetControlAction, kControl);
    check_trap({"SetControlAction", 0xA96B, {H(kControl), H(proc)}}, SetControlAction, kControl, proc);
    // The answer is a 32-bit pattern whose low half is 0xFF81. Taken as a signed word that is
    // -127.
    check_trap({"FindControl", 0xA96C, {100, -7, H(kWindow), H(&found)}, 0xFFFFFF81, -127}, FindControl, where,
               kWindow, &found);
    check_trap({"Draw1Control", 0xA96D, {H(kControl)}}, Draw1Control, kControl);
    check_trap({"GetNewControl", 0xA9BE, {128, H(kWindow)}, H(kControl), H(kControl)}, GetNewControl, 128, kWindow);
    check_trap({"SetControlColor", 0xAA43, {H(kControl), H(kHandle)}}, SetControlColor, kControl,
               reinterpret_cast<CCTabHandle>(kHandle));
    check_trap({"GetAuxiliaryControlRecord", 0xAA44, {H(kControl), H(&aux)}, 1, 1}, GetAuxiliaryControlRecord,
               kControl, &aux);
}

/* ---- Dialog Manager ------------------------------------------------------- */

Boolean filter_proc(DialogPtr, EventRecord *, SInt16 *)
{
    // The dialog tables compare this procedure's address. The value returned here has no bearing
    // on what they check.
    return false;
}

// Passed to ErrorSound for its address alone, which is why the body is empty.
void sound_proc(SInt16) {}

TEST_F(EntryUITest, DialogCallsReachTheirSlots)
{
    SInt16 item = 0, type = 0;
    Handle handle = nullptr;
    Rect box{};
    DialogPtr which = nullptr;
    unsigned char text[256];
    const ModalFilterUPP filter = &filter_proc;
    const Point pt{-1, 1};

    check_trap({"HideDialogItem", 0xA827, {H(kDialog), 5}}, HideDialogItem, kDialog, wide_5);
    check_trap({"ShowDialogItem", 0xA828, {H(kDialog), -32768}}, ShowDialogItem, kDialog, wide_min);
    check_trap({"UpdateDialog", 0xA978, {H(kDialog), H(kRgn)}}, UpdateDialog, kDialog, kRgn);
    // A null procedure must reach the handler as 0.
    check_trap({"InitDialogs", 0xA97B, {0}}, InitDialogs, nullptr);
    check_trap({"GetNewDialog", 0xA97C, {128, H(kStorage), -1}, H(kDialog), H(kDialog)}, GetNewDialog, 128, kStorage,
               reinterpret_cast<WindowPtr>(-1));
    // The two flags are given opposite wide values: visible gets 0x100 and arrives as 0, and the
    // go-away flag gets 0x101 and arrives as 1. Exchanging the flags, or testing them for truth,
    // would break the match. kBehind differs from kStorage, so the two pointers cannot be confused
    // either.
    check_trap({"NewDialog", 0xA97D,
                {H(kStorage), H(kRect), H(kText), 0, 1, H(kBehind), 1, static_cast<std::intptr_t>(kHighAddress),
                 H(kHandle)},
                H(kDialog), H(kDialog)},
               NewDialog, kStorage, kRect, kText, byte_0, dBoxProc, kBehind, byte_1, static_cast<SRefCon>(kHighAddress),
               kHandle);
    check_trap({"SelectDialogItemText", 0xA97E, {H(kDialog), 4, 0, -32768}}, SelectDialogItemText, kDialog, 4, 0,
               wide_min);
    check_trap({"IsDialogEvent", 0xA97F, {H(kEvent)}, 1, 1}, IsDialogEvent, kEvent);
    check_trap({"DialogSelect", 0xA980, {H(kEvent), H(&which), H(&item)}, 0x101, 1}, DialogSelect, kEvent, &which,
               &item);
    check_trap({"DrawDialog", 0xA981, {H(kDialog)}}, DrawDialog, kDialog);
    check_trap({"CloseDialog", 0xA982, {H(kDialog)}}, CloseDialog, kDialog);
    check_trap({"DisposeDialog", 0xA983, {H(kDialog)}}, DisposeDialog, kDialog);
    // pt is {-1, 1}, so its halves differ only in sign. The result 0xFFFF must read as -1 and not
    // as 65535.
    check_trap({"FindDialogItem", 0xA984, {H(kDialog), -1, 1}, 0xFFFF, -1}, FindDialogItem, kDialog, pt);
    check_trap({"Alert", 0xA985, {128, H(filter)}, 0x10002, 2}, Alert, 128, filter);
    check_trap({"StopAlert", 0xA986, {-32768, 0}, 1, 1}, StopAlert, wide_min, nullptr);
    check_trap({"NoteAlert", 0xA987, {129, 0}, 0xFFFF, -1}, NoteAlert, 129, nullptr);
    check_trap({"CautionAlert", 0xA988, {130, H(filter)}, 3, 3}, CautionAlert, 130, filter);
    // Three different addresses and a null stand in the four places, so the row checks the order
    // of the strings as well as that a missing string is passed on as 0.
    check_trap({"ParamText", 0xA98B, {H(kText), 0, H(kText + 1), H(kText + 2)}}, ParamText, kText, nullptr, kText + 1,
               kText + 2);
    check_trap({"ErrorSound", 0xA98C, {H(&sound_proc)}}, ErrorSound, &sound_proc);
    check_trap({"GetDialogItem", 0xA98D, {H(kDialog), 3, H(&type), H(&handle), H(&box)}}, GetDialogItem, kDialog, 3,
               &type, &handle, &box);
    // The item type is a signed word: the low half of 0x1FF90 is 0xFF90, which is -112.
    check_trap({"SetDialogItem", 0xA98E, {H(kDialog), 3, -112, H(kHandle), H(kRect)}}, SetDialogItem, kDialog, 3,
               0x1FF90, kHandle, kRect);
    check_trap({"SetDialogItemText", 0xA98F, {H(kHandle), H(kText)}}, SetDialogItemText, kHandle, kText);
    check_trap({"GetDialogItemText", 0xA990, {H(kHandle), H(text)}}, GetDialogItemText, kHandle, text);
    check_trap({"ModalDialog", 0xA991, {H(filter), H(&item)}}, ModalDialog, filter, &item);
    check_trap({"NewColorDialog", 0xAA4B,
                {0, H(kRect), H(kText), 1, 5, -1, 0, -2, H(kHandle)}, H(kDialog), H(kDialog)},
               NewColorDialog, nullptr, kRect, kText, 1, movableDBoxProc, reinterpret_cast<WindowPtr>(-1), 0,
               static_cast<SRefCon>(-2), kHandle);

    ModalFilterUPP std_filter = nullptr;
    // From here on the Dialog Manager calls go through one dispatcher, and the selector picks the
    // routine. The error code is 16 bits wide: 0x1FFCE has 0xFFCE in its low half, which is -50.
    check_selector({"GetStdFilterProc", 0xAA68, {H(&std_filter)}, 0x1FFCE, -50}, 0x0203, GetStdFilterProc,
                   &std_filter);
    check_selector({"SetDialogDefaultItem", 0xAA68, {H(kDialog), 5}, 0, 0}, 0x0304, SetDialogDefaultItem, kDialog,
                   wide_5);
    check_selector({"SetDialogCancelItem", 0xAA68, {H(kDialog), -32768}, 0, 0}, 0x0305, SetDialogCancelItem, kDialog,
                   wide_min);
    check_selector({"SetDialogTracksCursor", 0xAA68, {H(kDialog), 0}, 0, 0}, 0x0306, SetDialogTracksCursor, kDialog,
                   byte_0);
}

/* ---- List Manager ----------------------------------------------------------- */

SInt16 search_proc(Ptr, Ptr, SInt16, SInt16)
{
    // LSearch is checked for passing on this procedure's address; the answer plays no part.
    return 0;
}

TEST_F(EntryUITest, ListCallsBuildTheirPack0Blocks)
{
    // v = 3 and h = -4 differ in size and in sign, so the blocks below show both the order of the
    // halves and that h is read as a signed word.
    const Cell cell{3, -4};
    Cell out{};
    Rect rect{};
    SInt16 offset = 0, length = 0;
    char data[8];

    check_selector({"LActivate", 0xA9E7, {1, H(kList)}}, 0x00, LActivate, byte_1, kList);
    /* The row or column inserted at comes back sign-extended. */
    check_selector({"LAddColumn", 0xA9E7, {1, -32768, H(kList)}, 0x10003, 3}, 0x04, LAddColumn, 1, wide_min, kList);
    // Narrowing is tested in both directions: the count 0x10002 is stored in the block as 2, and
    // the answer 0xFFFF comes back as row -1.
    check_selector({"LAddRow", 0xA9E7, {2, 32767, H(kList)}, 0xFFFF, -1}, 0x08, LAddRow, 0x10002, 32767,
                   kList);
    // The block follows the order of the parameters, with the cell between the data length and the
    // list handle. The handle comes last, as it does in the other list calls.
    check_selector({"LAddToCell", 0xA9E7, {H(data), 5, 3, -4, H(kList)}}, 0x0C, LAddToCell, data, wide_5, cell,
                   kList);
    check_selector({"LAutoScroll", 0xA9E7, {H(kList)}}, 0x10, LAutoScroll, kList);
    check_selector({"LCellSize", 0xA9E7, {16, 200, H(kList)}}, 0x14, LCellSize, Point{16, 200}, kList);
    // The modifiers are an unsigned word. The two key masks together make 0x8200, which has bit 15
    // set and must be read as 33280 and not as -32256. The answer 0x100 has a zero low byte, so
    // the caller gets false.
    check_selector({"LClick", 0xA9E7, {10, 20, 0x8200, H(kList)}, 0x100, 0}, 0x18, LClick, Point{10, 20},
                   static_cast<EventModifiers>(rightControlKey | shiftKey), kList);
    check_selector({"LClrCell", 0xA9E7, {3, -4, H(kList)}}, 0x1C, LClrCell, cell, kList);
    check_selector({"LDelColumn", 0xA9E7, {0, 2, H(kList)}}, 0x20, LDelColumn, 0, 2, kList);
    check_selector({"LDelRow", 0xA9E7, {1, -32768, H(kList)}}, 0x24, LDelRow, 1, wide_min, kList);
    check_selector({"LDispose", 0xA9E7, {H(kList)}}, 0x28, LDispose, kList);
    check_selector({"LSetDrawingMode", 0xA9E7, {0, H(kList)}}, 0x2C, LSetDrawingMode, byte_0, kList);
    check_selector({"LDraw", 0xA9E7, {3, -4, H(kList)}}, 0x30, LDraw, cell, kList);
    check_selector({"LGetCellDataLocation", 0xA9E7, {H(&offset), H(&length), 3, -4, H(kList)}}, 0x34,
                   LGetCellDataLocation, &offset, &length, cell, kList);
    check_selector({"LGetCell", 0xA9E7, {H(data), H(&length), 3, -4, H(kList)}}, 0x38, LGetCell, data, &length, cell,
                   kList);
    check_selector({"LGetSelect", 0xA9E7, {1, H(&out), H(kList)}, 1, 1}, 0x3C, LGetSelect, 1, &out, kList);
    // Nine parameters become ten recorded values, because the cell size {16, 0} is split in two.
    // The procedure ID 0x10000 is cut to 0, and the four flags arrive as 1, 0, 0, 1 from a mixture
    // of plain and wide values.
    check_selector({"LNew", 0xA9E7, {H(kRect), H(kRect2), 16, 0, 0, H(kWindow), 1, 0, 0, 1}, H(kList), H(kList)},
                   0x44, LNew, kRect, kRect2, Point{16, 0}, 0x10000, kWindow, 1, byte_0, 0, byte_1);
    check_selector({"LNextCell", 0xA9E7, {1, 0, H(&out), H(kList)}, 0x1FF, 0xFF}, 0x48, LNextCell, 1, 0, &out, kList);
    check_selector({"LRect", 0xA9E7, {H(&rect), 3, -4, H(kList)}}, 0x4C, LRect, &rect, cell, kList);
    // The column count 0xFFFF is stored as a signed word, so it means -1, a scroll in the other
    // direction.
    check_selector({"LScroll", 0xA9E7, {-1, 5, H(kList)}}, 0x50, LScroll, 0xFFFF, wide_5, kList);
    check_selector({"LSearch", 0xA9E7, {H(data), 4, H(&search_proc), H(&out), H(kList)}, 0x101, 1}, 0x54, LSearch,
                   data, 4, &search_proc, &out, kList);
    check_selector({"LSetCell", 0xA9E7, {H(data), -32768, 3, -4, H(kList)}}, 0x58, LSetCell, data, wide_min, cell,
                   kList);
    check_selector({"LSetSelect", 0xA9E7, {1, 3, -4, H(kList)}}, 0x5C, LSetSelect, byte_1, cell, kList);
    check_selector({"LSize", 0xA9E7, {300, 200, H(kList)}}, 0x60, LSize, 300, 200, kList);
    check_selector({"LUpdate", 0xA9E7, {H(kRgn), H(kList)}}, 0x64, LUpdate, kRgn, kList);
}

/* The dispatcher answers LLastClick's cell packed, v high and h low. */
TEST_F(EntryUITest, LLastClickUnpacksTheCellFromTheDispatchersWord)
{
    // The result is a Cell with two fields and not one integer, so this test installs the recorder
    // and makes the call itself instead of using a check_selector row, and compares v and h one by
    // one.
    slot_of(0xA9E7) = dispatcher_of(LLastClick);
    struct {
        // The raw answer. 0x00100020 splits into 0x0010 = 16 and 0x0020 = 32. 0xFFFF8000 splits
        // into -1 and -32768, so both halves must be sign-extended separately and a negative h
        // must not disturb v.
        std::intptr_t packed;
        SInt16 v, h;
    } const cases[] = {{0x00100020, 16, 32}, {static_cast<std::intptr_t>(0xFFFF8000u), -1, -32768}, {0, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packed);
        // The recorder returns this value when it is called, so it has to be set before LLastClick
        // runs.
        recorded_answer = c.packed;
        const Cell cell = LLastClick(kList);
        EXPECT_EQ(cell.v, c.v);
        EXPECT_EQ(cell.h, c.h);
        // recorded is not cleared between the passes, so these checks also count on the recorder
        // replacing the previous call's arguments and not adding to them.
        EXPECT_EQ(recorded.selector, 0x40u);
        EXPECT_EQ(recorded.args, (std::vector<std::intptr_t>{H(kList)}));
    }
}

/* LClick's block is {selector, Point (v, h), modifiers, list handle}, each
 * at its natural alignment. */
TEST_F(EntryUITest, LClickBlockLayout)
{
    using lorvo_test::field_at;
    using lorvo_test::raw_block;
    // This fake keeps the block as raw bytes, so the offsets are checked without going through the
    // reader that the other rows use. The size of 24 is a 4-byte selector, a 4-byte Point and a
    // 2-byte word, then padding from 10 to 16 and an 8-byte handle.
    slot_of(0xA9E7) = lorvo_test::as_proc(&lorvo_test::raw_block_dispatcher<24>);
    // Clears what an earlier capture may have left, so that the bytes compared below come from
    // this call.
    raw_block = {};
    lorvo_test::raw_answer = 1;
    EXPECT_EQ(LClick(Point{-2, 300}, cmdKey, kList), 1);
    // This is an ASSERT because the reads that follow use fixed offsets and would go past the end
    // of a shorter block.
    ASSERT_EQ(raw_block.bytes.size(), 24u);
    EXPECT_EQ(field_at<UInt32>(raw_block.bytes, 0), 0x18u);
    EXPECT_EQ(field_at<SInt16>(raw_block.bytes, 4), -2);
    EXPECT_EQ(field_at<SInt16>(raw_block.bytes, 6), 300);
    EXPECT_EQ(field_at<UInt16>(raw_block.bytes, 8), cmdKey);
    // The modifiers end at offset 10 and an 8-byte pointer needs a multiple of 8, so the handle
    // starts at 16. Bytes 10 to 15 are padding and are left unchecked.
    EXPECT_EQ(field_at<ListHandle>(raw_block.bytes, 16), kList) << "the handle on the next pointer boundary";
}

/* ---- Drag Manager ------------------------------------------------------------- */

OSErr tracking_handler(DragTrackingMessage, WindowPtr, void *, DragReference)
{
    // The tracking and receive handlers are separate functions with different signatures. Their
    // addresses differ, so the rows can tell which one was passed on.
    return noErr;
}

OSErr receive_handler(WindowPtr, void *, DragReference)
{
    return noErr;
}

TEST_F(EntryUITest, DragCallsBuildTheirBlocks)
{
    DragReference made = nullptr;
    UInt16 count = 0;
    ItemReference item = 0;
    FlavorType type = 0;
    FlavorFlags flags = 0;
    Size size = 0;
    DragAttributes attributes = 0;
    Point mouse{}, pinned{};
    char data[4];
    // Item references are as wide as a pointer here, so this value goes beyond what the small
    // reference numbers in the other rows could show.
    const ItemReference far_item = static_cast<ItemReference>(kHighAddress + 5);
    const FlavorType text_type = 0x54455854; /* 'TEXT' */

    // The error code is the low half of the answer: 0xFF9C is -100, and the bit above it must be
    // dropped.
    check_selector({"InstallTrackingHandler", 0xABED, {H(&tracking_handler), H(kWindow), H(kStorage)}, 0x1FF9C, -100},
                   0x01, InstallTrackingHandler, &tracking_handler, kWindow, kStorage);
    // A null window and a null reference constant are stored in the block as 0. The selector, 2
    // and not 1, is what keeps this call apart from the installation of a tracking handler.
    check_selector({"InstallReceiveHandler", 0xABED, {H(&receive_handler), 0, 0}}, 0x02, InstallReceiveHandler,
                   &receive_handler, nullptr, nullptr);
    check_selector({"RemoveTrackingHandler", 0xABED, {H(&tracking_handler), H(kWindow)}}, 0x03, RemoveTrackingHandler,
                   &tracking_handler, kWindow);
    check_selector({"RemoveReceiveHandler", 0xABED, {H(&receive_handler), H(kWindow)}}, 0x04, RemoveReceiveHandler,
                   &receive_handler, kWindow);
    check_selector({"NewDrag", 0xABED, {H(&made)}, -108, -108}, 0x05, NewDrag, &made);
    check_selector({"DisposeDrag", 0xABED, {H(kDrag)}}, 0x06, DisposeDrag, kDrag);
    // This call mixes pointer-sized values with 32-bit ones. The far item reference must keep its
    // full width, and the two flavor flags are combined into 0x0101.
    check_selector({"AddDragItemFlavor", 0xABED,
                    {H(kDrag), static_cast<std::intptr_t>(kHighAddress + 5), 0x54455854, H(data), 4, 0x0101}},
                   0x07, AddDragItemFlavor, kDrag, far_item, text_type, data, 4,
                   flavorSenderOnly | flavorSystemTranslated);
    check_selector({"TrackDrag", 0xABED, {H(kDrag), H(kEvent), H(kRgn)}, -128, -128}, 0x0D, TrackDrag, kDrag, kEvent,
                   kRgn);
    check_selector({"CountDragItems", 0xABED, {H(kDrag), H(&count)}}, 0x0E, CountDragItems, kDrag, &count);
    // The index is an unsigned word: 0x1FFFF is cut to 0xFFFF and must be read back as 65535 and
    // not as -1.
    check_selector({"GetDragItemReferenceNumber", 0xABED, {H(kDrag), 0xFFFF, H(&item)}}, 0x0F,
                   GetDragItemReferenceNumber, kDrag, 0x1FFFF, &item);
    check_selector({"CountDragItemFlavors", 0xABED, {H(kDrag), 1, H(&count)}}, 0x10, CountDragItemFlavors, kDrag, 1,
                   &count);
    check_selector({"GetFlavorType", 0xABED, {H(kDrag), 1, 2, H(&type)}}, 0x11, GetFlavorType, kDrag, 1, 2, &type);
    check_selector({"GetFlavorFlags", 0xABED, {H(kDrag), 1, 0x54455854, H(&flags)}}, 0x12, GetFlavorFlags, kDrag, 1,
                   text_type, &flags);
    check_selector({"GetFlavorDataSize", 0xABED, {H(kDrag), 1, 0x54455854, H(&size)}}, 0x13, GetFlavorDataSize, kDrag,
                   1, text_type, &size);
    check_selector({"GetFlavorData", 0xABED, {H(kDrag), 1, 0x54455854, H(data), H(&size), 0}}, 0x14, GetFlavorData,
                   kDrag, 1, text_type, data, &size, 0);
    check_selector({"SetDragItemBounds", 0xABED, {H(kDrag), 1, H(kRect)}, 0, 0}, 0x16, SetDragItemBounds, kDrag, 1,
                   kRect);
    check_selector({"GetDragAttributes", 0xABED, {H(kDrag), H(&attributes)}}, 0x19, GetDragAttributes, kDrag,
                   &attributes);
    check_selector({"GetDragMouse", 0xABED, {H(kDrag), H(&mouse), H(&pinned)}}, 0x1A, GetDragMouse, kDrag, &mouse,
                   &pinned);
    // The result is a Boolean and not an error code as in most of this family. Taken as a word,
    // 0x100 would be 256, but the low byte makes it false. The next row shows that a 1 does get
    // through.
    check_selector({"WaitMouseMoved", 0xABED, {-9, 9}, 0x100, 0}, 0x23, WaitMouseMoved, Point{-9, 9});
    check_selector({"WaitMouseMoved", 0xABED, {-9, 9}, 1, 1}, 0x23, WaitMouseMoved, Point{-9, 9});
}

/* ---- Icon utilities ------------------------------------------------------------- */

OSErr icon_action(ResType, Handle *, void *)
{
    return noErr;
}

Handle icon_getter(ResType, void *)
{
    // MakeIconCache and SetIconCacheProc are checked for passing on this procedure's address, so
    // the null answer is not used.
    return nullptr;
}

TEST_F(EntryUITest, IconCallsReachTheirSlotsAndSelectors)
{
    Handle suite = nullptr;
    void *cache_data = nullptr;
    IconGetterUPP getter = nullptr;
    RGBColor color{};
    unsigned char label[256];
    Rect icon_rect{};
    const ResType icn = 0x49434E23; /* 'ICN#' */
    // Made from kHandle2 so that the color icon's address differs from the plain icon handle in
    // the first two rows.
    const CIconHandle cicon = reinterpret_cast<CIconHandle>(kHandle2);

    check_trap({"PlotIcon", 0xA94B, {H(kRect), H(kHandle)}}, PlotIcon, kRect, kHandle);
    check_trap({"GetIcon", 0xA9BB, {-32768}, H(kHandle), H(kHandle)}, GetIcon, wide_min);
    check_trap({"GetCIcon", 0xAA1E, {128}, H(cicon), H(cicon)}, GetCIcon, 128);
    check_trap({"PlotCIcon", 0xAA1F, {H(kRect), H(cicon)}}, PlotCIcon, kRect, cicon);
    check_trap({"DisposeCIcon", 0xAA25, {H(cicon)}}, DisposeCIcon, cicon);

    // From here on the words are the same and the selectors differ. The rows are in ascending
    // order of selector, which makes a missing or duplicated one easier to see.
    check_selector({"NewIconSuite", 0xABC9, {H(&suite)}, -108, -108}, 0x0207, NewIconSuite, &suite);
    check_selector({"GetSuiteLabel", 0xABC9, {H(kHandle)}, 0xFFFF, -1}, 0x0217, GetSuiteLabel, kHandle);
    check_selector({"DisposeIconSuite", 0xABC9, {H(kHandle), 1}}, 0x0302, DisposeIconSuite, kHandle, byte_1);
    check_selector({"SetSuiteLabel", 0xABC9, {H(kHandle), 7}}, 0x0316, SetSuiteLabel, kHandle, 7);
    check_selector({"GetIconCacheData", 0xABC9, {H(kHandle), H(&cache_data)}}, 0x0419, GetIconCacheData, kHandle,
                   &cache_data);
    check_selector({"SetIconCacheData", 0xABC9, {H(kHandle), H(kStorage)}}, 0x041A, SetIconCacheData, kHandle,
                   kStorage);
    check_selector({"GetIconCacheProc", 0xABC9, {H(kHandle), H(&getter)}}, 0x041B, GetIconCacheProc, kHandle, &getter);
    check_selector({"SetIconCacheProc", 0xABC9, {H(kHandle), H(&icon_getter)}}, 0x041C, SetIconCacheProc, kHandle,
                   &icon_getter);
    // The alignment, transform and ID are three neighbouring words. Their values 5, 0x4000 and
    // -32768 are all different, so a change of order cannot go unnoticed.
    check_selector({"PlotIconID", 0xABC9, {H(kRect), 5, 0x4000, -32768}, 0x1FFCE, -50}, 0x0500, PlotIconID, kRect,
                   kAlignAbsoluteCenter, kTransformSelected, wide_min);
    // The selector mask is an unsigned 32-bit value. With all its bits set it must be read as
    // 4294967295, which is why the expected value is built from an unsigned constant and not from
    // -1.
    check_selector({"GetIconSuite", 0xABC9, {H(&suite), 128, static_cast<std::intptr_t>(0xFFFFFFFFu)}}, 0x0501,
                   GetIconSuite, &suite, 128, kSelectorAllAvailableData);
    check_selector({"GetLabel", 0xABC9, {1, H(&color), H(label)}}, 0x050B, GetLabel, 1, &color, label);
    check_selector({"PlotIconSuite", 0xABC9, {H(kRect), 0, 1, H(kHandle)}}, 0x0603, PlotIconSuite, kRect, kAlignNone,
                   kTransformDisabled, kHandle);
    check_selector({"MakeIconCache", 0xABC9, {H(&suite), H(&icon_getter), H(kStorage)}}, 0x0604, MakeIconCache, &suite,
                   &icon_getter, kStorage);
    check_selector({"LoadIconCache", 0xABC9, {H(kRect), 4, 3, H(kHandle)}}, 0x0606, LoadIconCache, kRect,
                   kAlignHorizontalCenter, kTransformOpen, kHandle);
    check_selector({"AddIconToSuite", 0xABC9, {H(kHandle), H(kHandle2), 0x49434E23}}, 0x0608, AddIconToSuite, kHandle,
                   kHandle2, icn);
    check_selector({"GetIconFromSuite", 0xABC9, {H(&suite), H(kHandle2), 0x49434E23}}, 0x0609, GetIconFromSuite,
                   &suite, kHandle2, icn);
    // The Point is split into -5 and 6 ahead of the pointer to the rectangle. The Boolean answer
    // 0x101 is cut to 1; RectInIconID below has the opposite case, 0x100, which is cut to 0.
    check_selector({"PtInIconID", 0xABC9, {-5, 6, H(&icon_rect), 0, 128}, 0x101, 1}, 0x060D, PtInIconID, Point{-5, 6},
                   &icon_rect, kAlignNone, 128);
    check_selector({"RectInIconID", 0xABC9, {H(kRect), H(&icon_rect), 10, 5}, 0x100, 0}, 0x0610, RectInIconID, kRect,
                   &icon_rect, kAlignTopLeft, wide_5);
    check_selector({"IconIDToRgn", 0xABC9, {H(kRgn), H(kRect), 0, 128}}, 0x0613, IconIDToRgn, kRgn, kRect, kAlignNone,
                   128);
    check_selector({"PlotSICNHandle", 0xABC9, {H(kRect), 15, 0, H(kHandle)}}, 0x061E, PlotSICNHandle, kRect,
                   kAlignBottomRight, kTransformNone, kHandle);
    check_selector({"PtInIconSuite", 0xABC9, {0, -1, H(&icon_rect), 5, H(kHandle)}, 1, 1}, 0x070E, PtInIconSuite,
                   Point{0, -1}, &icon_rect, kAlignAbsoluteCenter, kHandle);
    check_selector({"RectInIconSuite", 0xABC9, {H(kRect), H(&icon_rect), 5, H(kHandle)}, 0, 0}, 0x0711,
                   RectInIconSuite, kRect, &icon_rect, kAlignAbsoluteCenter, kHandle);
    check_selector({"IconSuiteToRgn", 0xABC9, {H(kRgn), H(kRect), 5, H(kHandle)}}, 0x0714, IconSuiteToRgn, kRgn, kRect,
                   kAlignAbsoluteCenter, kHandle);
    check_selector({"ForEachIconDo", 0xABC9, {H(kHandle), 0xFF, H(&icon_action), H(kStorage)}}, 0x080A, ForEachIconDo,
                   kHandle, kSelectorAllLargeData, &icon_action, kStorage);
}

/* ---- Font Manager ----------------------------------------------------------- */

TEST_F(EntryUITest, FontCallsReachTheirSlotsAndSelectors)
{
    FMetricRec metrics{};
    FMInput in{};
    SInt16 family = 0, y_max = 0, y_min = 0;
    Fixed advance[4], lsb[4];
    Rect bounds[4];
    unsigned char name[256];
    const char text[] = "Abc";
    // A made-up address for FMSwapFont to return. The row checks the pointer itself and does not
    // look at the record it would lead to.
    const FMOutPtr out = far<FMOutPtr>(0x200);

    check_trap({"SetFractEnable", 0xA814, {0}}, SetFractEnable, byte_0);
    check_trap({"SetFScaleDisable", 0xA834, {1}}, SetFScaleDisable, byte_1);
    check_trap({"FontMetrics", 0xA835, {H(&metrics)}}, FontMetrics, &metrics);
    check_trap({"InitFonts", 0xA8FE, {}}, InitFonts);
    check_trap({"GetFontName", 0xA8FF, {-32768, H(name)}}, GetFontName, wide_min, name);
    check_trap({"GetFNum", 0xA900, {H(kText), H(&family)}}, GetFNum, kText, &family);
    check_trap({"FMSwapFont", 0xA901, {H(&in)}, H(out), H(out)}, FMSwapFont, &in);
    // The size 0x1000C is cut to 12. kFontIDGeneva is 3, so the font number and the size cannot be
    // confused.
    check_trap({"RealFont", 0xA902, {3, 12}, 1, 1}, RealFont, kFontIDGeneva, 0x1000C);
    check_trap({"SetFontLock", 0xA903, {1}}, SetFontLock, 1);

    // Two Points side by side make four words in the block, 1, 2, -3, 4, each Point with v first.
    // The Boolean keeps its whole low byte, so 0x1FF gives 0xFF.
    check_selector({"IsOutline", 0xA854, {1, 2, -3, 4}, 0x1FF, 0xFF}, 0x0, IsOutline, Point{1, 2}, Point{-3, 4});
    check_selector({"SetOutlinePreferred", 0xA854, {1}}, 0x1, SetOutlinePreferred, byte_1);
    // Nine parameters become eleven recorded values, since both scale Points are split. The byte
    // count 0x10003 is cut to 3, and the arrays arrive as pointers to their first elements.
    check_selector({"OutlineMetrics", 0xA854,
                    {3, H(text), 1, 1, 2, 1, H(&y_max), H(&y_min), H(advance), H(lsb), H(bounds)}, 0x1FFCE, -50},
                   0x8, OutlineMetrics, 0x10003, text, Point{1, 1}, Point{2, 1}, &y_max, &y_min, advance, lsb, bounds);
    // With no arguments the block has nothing to compare beyond its selector, so the expected list
    // is empty.
    check_selector({"GetOutlinePreferred", 0xA854, {}, 1, 1}, 0x9, GetOutlinePreferred);
    check_selector({"SetPreserveGlyph", 0xA854, {0}}, 0xA, SetPreserveGlyph, byte_0);
    check_selector({"GetPreserveGlyph", 0xA854, {}, 0x100, 0}, 0xB, GetPreserveGlyph);
    check_selector({"FlushFonts", 0xA854, {}, -1, -1}, 0xC, FlushFonts);
}

/* ---- Window Manager ------------------------------------------------------------ */

void gray_action() {}

TEST_F(EntryUITest, WindowCallsReachTheirSlots)
{
    GrafPtr port = nullptr;
    CGrafPtr cport = nullptr;
    WindowPtr hit = nullptr;
    AuxWinHandle aux = nullptr;
    EventRecord event{};
    unsigned char title[256];
    // The same address as kWindow under the type that the low-level window calls take.
    const WindowPeek peek = reinterpret_cast<WindowPeek>(kWindow);
    const PicHandle pic = far<PicHandle>(0x300);
    // The negative v and positive h are used by the rows from TrackBox to PinRect, where they
    // appear as -200 followed by 400.
    const Point pt{-200, 400};
    const SRefCon far_refcon = static_cast<SRefCon>(kHighAddress + 3);

    check_trap({"GetWVariant", 0xA80A, {H(kWindow)}, 0xFFFF, -1}, GetWVariant, kWindow);
    check_trap({"ZoomWindow", 0xA83A, {H(kWindow), 8, 0}}, ZoomWindow, kWindow, inZoomOut, byte_0);
    check_trap({"TrackBox", 0xA83B, {H(kWindow), -200, 400, 7}, 1, 1}, TrackBox, kWindow, pt, 0x10007);
    check_trap({"DrawGrowIcon", 0xA904, {H(kWindow)}}, DrawGrowIcon, kWindow);
    // The result packs two words, both 0x8000 here. It is a signed 32-bit value, so the answer and
    // the expected result are both cast to one, which makes them -2147450880.
    check_trap({"DragGrayRgn", 0xA905, {H(kRgn), -200, 400, H(kRect), H(kRect2), 2, H(&gray_action)},
                static_cast<SInt32>(0x80008000), static_cast<SInt32>(0x80008000)},
               DragGrayRgn, kRgn, pt, kRect, kRect2, 2, &gray_action);
    check_trap({"ShowHide", 0xA908, {H(kWindow), 1}}, ShowHide, kWindow, byte_1);
    check_trap({"CalcVis", 0xA909, {H(peek)}}, CalcVis, peek);
    check_trap({"CalcVisBehind", 0xA90A, {H(peek), H(kRgn)}}, CalcVisBehind, peek, kRgn);
    check_trap({"ClipAbove", 0xA90B, {H(peek)}}, ClipAbove, peek);
    // The window may be null, and then it must reach the handler as 0.
    check_trap({"PaintOne", 0xA90C, {0, H(kRgn)}}, PaintOne, nullptr, kRgn);
    check_trap({"PaintBehind", 0xA90D, {H(peek), H(kRgn)}}, PaintBehind, peek, kRgn);
    check_trap({"SaveOld", 0xA90E, {H(peek)}}, SaveOld, peek);
    check_trap({"DrawNew", 0xA90F, {H(peek), 0}}, DrawNew, peek, byte_0);
    check_trap({"GetWMgrPort", 0xA910, {H(&port)}}, GetWMgrPort, &port);
    check_trap({"CheckUpdate", 0xA911, {H(&event)}, 1, 1}, CheckUpdate, &event);
    check_trap({"InitWindows", 0xA912, {}}, InitWindows);
    /* The seventh argument travels in its low 8 bits. */
    check_trap({"NewWindow", 0xA913,
                {H(kStorage), H(kRect), H(kText), 1, 8, -1, 0, static_cast<std::intptr_t>(kHighAddress + 3)}, H(kWindow),
                H(kWindow)},
               NewWindow, kStorage, kRect, kText, byte_1, zoomDocProc, reinterpret_cast<WindowPtr>(-1), byte_0,
               far_refcon);
    check_trap({"DisposeWindow", 0xA914, {H(kWindow)}}, DisposeWindow, kWindow);
    check_trap({"ShowWindow", 0xA915, {H(kWindow)}}, ShowWindow, kWindow);
    check_trap({"HideWindow", 0xA916, {H(kWindow)}}, HideWindow, kWindow);
    check_trap({"GetWRefCon", 0xA917, {H(kWindow)}, static_cast<std::intptr_t>(kHighAddress + 3),
                static_cast<std::intptr_t>(kHighAddress + 3)},
               GetWRefCon, kWindow);
    check_trap({"SetWRefCon", 0xA918, {H(kWindow), static_cast<std::intptr_t>(kHighAddress + 3)}}, SetWRefCon, kWindow,
               far_refcon);
    check_trap({"GetWTitle", 0xA919, {H(kWindow), H(title)}}, GetWTitle, kWindow, title);
    check_trap({"SetWTitle", 0xA91A, {H(kWindow), H(kText)}}, SetWTitle, kWindow, kText);
    check_trap({"MoveWindow", 0xA91B, {H(kWindow), 5, -3, 0}}, MoveWindow, kWindow, wide_5, -3, byte_0);
    check_trap({"HiliteWindow", 0xA91C, {H(kWindow), 1}}, HiliteWindow, kWindow, 1);
    check_trap({"SizeWindow", 0xA91D, {H(kWindow), -32768, 200, 1}}, SizeWindow, kWindow, wide_min, 200, byte_1);
    check_trap({"TrackGoAway", 0xA91E, {H(kWindow), -200, 400}, 0x100, 0}, TrackGoAway, kWindow, pt);
    check_trap({"SelectWindow", 0xA91F, {H(kWindow)}}, SelectWindow, kWindow);
    check_trap({"BringToFront", 0xA920, {H(kWindow)}}, BringToFront, kWindow);
    check_trap({"SendBehind", 0xA921, {H(kWindow), H(kBehind)}}, SendBehind, kWindow, kBehind);
    check_trap({"BeginUpdate", 0xA922, {H(kWindow)}}, BeginUpdate, kWindow);
    check_trap({"EndUpdate", 0xA923, {H(kWindow)}}, EndUpdate, kWindow);
    check_trap({"FrontWindow", 0xA924, {}, H(kWindow), H(kWindow)}, FrontWindow);
    check_trap({"DragWindow", 0xA925, {H(kWindow), -200, 400, H(kRect)}}, DragWindow, kWindow, pt, kRect);
    check_trap({"InvalRgn", 0xA927, {H(kRgn)}}, InvalRgn, kRgn);
    check_trap({"InvalRect", 0xA928, {H(kRect)}}, InvalRect, kRect);
    check_trap({"ValidRgn", 0xA929, {H(kRgn)}}, ValidRgn, kRgn);
    check_trap({"ValidRect", 0xA92A, {H(kRect)}}, ValidRect, kRect);
    check_trap({"GrowWindow", 0xA92B, {H(kWindow), -200, 400, H(kRect)}, 0x01000200, 0x01000200}, GrowWindow, kWindow,
               pt, kRect);
    // The part code is a word, so the answer 0x10003 comes back as 3.
    check_trap({"FindWindow", 0xA92C, {-200, 400, H(&hit)}, 0x10003, 3}, FindWindow, pt, &hit);
    check_trap({"CloseWindow", 0xA92D, {H(kWindow)}}, CloseWindow, kWindow);
    check_trap({"SetWindowPic", 0xA92E, {H(kWindow), H(pic)}}, SetWindowPic, kWindow, pic);
    check_trap({"GetWindowPic", 0xA92F, {H(kWindow)}, H(pic), H(pic)}, GetWindowPic, kWindow);
    check_trap({"PinRect", 0xA94E, {H(kRect), -200, 400}, 0x00640032, 0x00640032}, PinRect, kRect, pt);
    check_trap({"GetNewWindow", 0xA9BD, {128, 0, -1}, H(kWindow), H(kWindow)}, GetNewWindow, 128, nullptr,
               reinterpret_cast<WindowPtr>(-1));
    check_trap({"SetWinColor", 0xAA41, {H(kWindow), H(kHandle)}}, SetWinColor, kWindow,
               reinterpret_cast<WCTabHandle>(kHandle));
    check_trap({"GetAuxWin", 0xAA42, {0, H(&aux)}, 1, 1}, GetAuxWin, nullptr, &aux);
    // The go-away flag 0x301 is cut to its low byte, 1, while the reference constant -5 stays
    // negative at pointer width. The null storage and null behind pointers arrive as 0.
    check_trap({"NewCWindow", 0xAA45,
                {0, H(kRect), H(kText), 0, 4, 0, 1, -5}, H(kWindow), H(kWindow)},
               NewCWindow, nullptr, kRect, kText, 0, noGrowDocProc, nullptr, 0x301, static_cast<SRefCon>(-5));
    check_trap({"GetNewCWindow", 0xAA46, {-32768, H(kStorage), H(kBehind)}, H(kWindow), H(kWindow)}, GetNewCWindow,
               wide_min, kStorage, kBehind);
    check_trap({"GetCWMgrPort", 0xAA48, {H(&cport)}}, GetCWMgrPort, &cport);
}

/* A Point goes by value: whatever the handler does with its copy, the
 * caller's variable keeps its coordinates. */
WindowPartCode findwindow_that_moves_its_point(Point where, WindowPtr *which)
{
    where.v = 1;
    where.h = 2;
    *which = nullptr;
    // Returns 1 + 2 = 3, computed from the changed copy. The test expects this 3, which proves
    // that the fake ran and did alter its own Point.
    return where.v + where.h;
}

TEST_F(EntryUITest, FindWindowLeavesTheCallersPointUnchanged)
{
    // The slot holds an untyped procedure pointer, so the compiler cannot compare signatures. The
    // fake must have the same parameters and result as FindWindow, or the call would misread them.
    slot_of(0xA92C) = reinterpret_cast<lg_trap_proc>(&findwindow_that_moves_its_point);
    Point where{-40, 77};
    // Starts as a non-null window so that the fake's store of null through the pointer can be
    // seen.
    WindowPtr which = kWindow;
    EXPECT_EQ(FindWindow(where, &which), 3);
    EXPECT_EQ(where.v, -40);
    EXPECT_EQ(where.h, 77);
    EXPECT_EQ(which, nullptr);
}

using EntryUIDeathTest = EntryUITest;

TEST_F(EntryUIDeathTest, DragTheRgnStopsWithTheUnimplementedTrapReport)
{
    // The table index is the trap word less 0xA800: 0xA926 gives 0x126. The check comes first and
    // is fatal because the two exits below make sense only while this slot has no implementation.
    ASSERT_FALSE(lg_toolbox_slot_info[0x126].implemented);
    // The parentheses are escaped because EXPECT_EXIT matches the error output against a regular
    // expression.
    const std::string expected = lorvo_test::unimplemented_trap_report("0xa926 \\(_DragTheRgn\\)");
    // EXPECT_EXIT runs the call in a child process, so its exit with code 1 does not end the test
    // program. Each of the two entry names needs a statement of its own, since the first call does
    // not return.
    EXPECT_EXIT(DragTheRgn(kRgn, Point{1, 2}, kRect, kRect2, 0, nullptr), ::testing::ExitedWithCode(1), expected);
    EXPECT_EXIT(DragTheRgnTrap(), ::testing::ExitedWithCode(1), expected);
}

/* ---- Glue ------------------------------------------------------------------- */

/* Saves the low-memory globals the glue touches and puts them back. */
class EntryUIGlueTest : public EntryUITest {
protected:
    // The order of this list is the order in which TearDown reads it back by index, so a global
    // must be added in the same place in both. The signed words are widened to 32 bits and cut
    // back later without loss: -17 is kept as 0xFFFFFFEF and comes back as -17.
    void SetUp() override
    {
        EntryUITest::SetUp();
        saved_ = {DoubleTime, CaretTime, static_cast<UInt32>(SysEvtMask), static_cast<UInt32>(MBarHeight),
                  static_cast<UInt32>(ACount), static_cast<UInt32>(DlgFont), static_cast<UInt32>(ApFontID),
                  static_cast<UInt32>(SysFontFam)};
        // Kept apart from the list because a region handle is wider than the 32-bit elements
        // there.
        saved_gray_ = GrayRgn;
    }
    // Runs after the test body even when a fatal assertion has ended it early, so a failed case
    // does not leave its values to later tests. The base fixture is taken down last, in the
    // reverse of the order of setup.
    void TearDown() override
    {
        DoubleTime = saved_[0];
        CaretTime = saved_[1];
        SysEvtMask = static_cast<SInt16>(saved_[2]);
        MBarHeight = static_cast<SInt16>(saved_[3]);
        ACount = static_cast<SInt16>(saved_[4]);
        DlgFont = static_cast<SInt16>(saved_[5]);
        ApFontID = static_cast<SInt16>(saved_[6]);
        SysFontFam = static_cast<SInt16>(saved_[7]);
        GrayRgn = saved_gray_;
        EntryUITest::TearDown();
    }

    std::vector<UInt32> saved_;
    RgnHandle saved_gray_ = nullptr;
};

TEST_F(EntryUIGlueTest, LowMemoryGlueReadsAndWritesItsGlobalWithoutATrap)
{
    struct Case {
        const char *name;
        // Puts the global into a known state. For a getter it assigns the global directly; for a
        // setter it calls the glue under test.
        std::function<void()> store;
        // The other half of the pair: it calls the glue for a getter and reads the global directly
        // for a setter. One side of each case is therefore independent of the glue.
        std::function<std::intptr_t()> read;
        std::intptr_t expected;
    };
    // The stored values show the width and sign of each global: the double-click time 0xFFFFFFF0
    // must stay a large unsigned number, while the event mask -17 and the menu bar height -2 must
    // stay negative.
    const Case cases[] = {
        {"GetDblTime", [] { DoubleTime = 0xFFFFFFF0u; }, [] { return static_cast<std::intptr_t>(GetDblTime()); },
         static_cast<std::intptr_t>(0xFFFFFFF0u)},
        {"GetCaretTime", [] { CaretTime = 31; }, [] { return static_cast<std::intptr_t>(GetCaretTime()); }, 31},
        {"GetEventMask", [] { SysEvtMask = -17; }, [] { return static_cast<std::intptr_t>(GetEventMask()); }, -17},
        {"SetEventMask", [] { SetEventMask(static_cast<EventMask>(0x7FEF)); },
         [] { return static_cast<std::intptr_t>(SysEvtMask); }, 0x7FEF},
        {"GetMBarHeight", [] { MBarHeight = -2; }, [] { return static_cast<std::intptr_t>(GetMBarHeight()); }, -2},
        {"GetAlertStage", [] { ACount = -1; }, [] { return static_cast<std::intptr_t>(GetAlertStage()); }, -1},
        {"ResetAlertStage",
         [] {
             // A nonzero stage is stored first, because a reset of a stage that was already 0
             // would prove nothing.
             ACount = 3;
             ResetAlertStage();
         },
         [] { return static_cast<std::intptr_t>(ACount); }, 0},
        {"SetDialogFont",
         [] {
             // The font number goes in as an int with a bit above the word: 0x10016 must be stored
             // as 0x16, which is 22.
             int wide = 0x10016;
             SetDialogFont(wide);
         },
         [] { return static_cast<std::intptr_t>(DlgFont); }, 22},
        {"GetAppFont", [] { ApFontID = 3; }, [] { return static_cast<std::intptr_t>(GetAppFont()); }, 3},
        {"GetSysFont", [] { SysFontFam = -32768; }, [] { return static_cast<std::intptr_t>(GetSysFont()); }, -32768},
        {"GetGrayRgn", [] { GrayRgn = kRgn; }, [] { return H(GetGrayRgn()); }, H(kRgn)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Marks the trap word before store runs, because in some cases store is itself the glue
        // call. Had either the write or the read gone through a trap entry, the mark would have
        // been replaced.
        lg_current_trap = 0x1234;
        c.store();
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(lg_current_trap, 0x1234) << "glue stores no trap word";
    }
}

/* GetItemStyleTrap's handler writes a whole word; the glue keeps its low
 * byte for the caller's one-byte Style. */
SInt16 style_word_to_write = 0;

void getitemstyletrap_writing_a_word(MenuHandle menu, SInt16 item, SInt16 *style)
{
    // Since this fake replaces the usual recorder, it fills in recorded itself. The trap word is
    // copied during the call, while it still belongs to this trap.
    recorded.calls++;
    recorded.trap = lg_current_trap;
    recorded.args = {H(menu), item};
    *style = style_word_to_write;
}

TEST_F(EntryUIGlueTest, GetItemStyleKeepsTheLowByteOfTheTrapsWord)
{
    // GetItemStyle has no slot of its own to patch. It is tested through the trap that it calls,
    // 0xA941.
    slot_of(0xA941) = reinterpret_cast<lg_trap_proc>(&getitemstyletrap_writing_a_word);
    struct {
        // The words show that the low byte is kept, whatever the high byte holds: 0x1234 gives
        // 0x34, -1 gives 0xFF, and 0x0100 gives 0 even though the word is not zero.
        SInt16 word;
        Style expected;
    } const cases[] = {{0x1234, 0x34}, {-1, 0xFF}, {0x0100, 0x00}, {0x0041, 0x41}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        // The fake adds to calls and does not set it, so the count has to start from 0 in each
        // pass.
        recorded = Recorded{};
        style_word_to_write = c.word;
        // The caller's Style is the first byte and the second is a guard. If the handler's 16-bit
        // store went straight to the caller's pointer, it would overwrite 0xBB.
        unsigned char bytes[2] = {0xAA, 0xBB};
        GetItemStyle(kMenu, wide_5, reinterpret_cast<Style *>(&bytes[0]));
        EXPECT_EQ(recorded.calls, 1);
        EXPECT_EQ(recorded.trap, 0xA941);
        EXPECT_EQ(recorded.args, (std::vector<std::intptr_t>{H(kMenu), 5}));
        EXPECT_EQ(bytes[0], c.expected);
        EXPECT_EQ(bytes[1], 0xBB) << "only one byte is written";
    }
}

/* StdFilterProc over a fake _DialogDispatch that hands out a filter. */
struct FilterState {
    // The raw result of the fake dispatcher, at full width, so that a case can set bits above the
    // 16-bit error code.
    std::intptr_t dispatcher_answer = 0;
    // The procedure the dispatcher stores for the caller; null stands for a dispatcher that
    // reports no error but supplies no filter.
    ModalFilterUPP handed_out = nullptr;
    // Tells a filter that was not run from one that ran and answered 0, which the result of
    // StdFilterProc cannot do.
    int filter_calls = 0;
    std::vector<std::intptr_t> filter_args;
    Boolean filter_answer = 0;
} filter_state;

// Plays the GetStdFilterProc call: it takes the first argument from the block, which is the
// address of the caller's filter variable, and writes the filter there. It writes even when it
// returns an error, so a caller that looked only at the pointer would run the filter wrongly and
// be caught.
std::intptr_t stdfilter_dispatcher(SelectorParamBlock *block, UInt32)
{
    recorded.calls++;
    recorded.selector = block->selector;
    ModalFilterUPP *out = lg::selector_arg<0, ModalFilterUPP *>(block);
    *out = filter_state.handed_out;
    return filter_state.dispatcher_answer;
}

// Notes what it was called with and gives the answer the case asks for. It leaves *item alone, so
// the test can tell that StdFilterProc does not change it either.
Boolean recording_filter(DialogPtr dialog, EventRecord *event, SInt16 *item)
{
    filter_state.filter_calls++;
    filter_state.filter_args = {H(dialog), H(event), H(item)};
    return filter_state.filter_answer;
}

TEST_F(EntryUIGlueTest, StdFilterProcRunsTheStandardFilterOnlyWhenItIsObtained)
{
    slot_of(0xAA68) = reinterpret_cast<lg_trap_proc>(&stdfilter_dispatcher);
    struct {
        const char *name;
        // The error code is the low half. 0x1FFCE is -50, an error, so the filter is not run.
        // 0x10000 has an empty low half and counts as no error, so it is run.
        std::intptr_t dispatcher_answer;
        bool hand_out;
        Boolean filter_answer;
        // 0 for the error case and for the null procedure. In both, filter_answer is 1 while the
        // expected result is 0, so a result of 0 cannot have come from the filter.
        int expected_calls;
        Boolean expected;
    } const cases[] = {
        {"filter says handled", 0, true, 1, 1, 1},
        {"filter says not handled", 0, true, 0, 1, 0},
        {"error in the low half", 0x1FFCE, true, 1, 0, 0},
        {"only high bits set", 0x10000, true, 1, 1, 1},
        {"no procedure handed out", 0, false, 1, 0, 0},
    };
    EventRecord event{};
    SInt16 item = 9;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorded = Recorded{};
        // Clears the call count and the arguments of the previous case. It must come before the
        // three assignments below, which it would otherwise undo.
        filter_state = FilterState{};
        filter_state.dispatcher_answer = c.dispatcher_answer;
        filter_state.handed_out = c.hand_out ? &recording_filter : nullptr;
        filter_state.filter_answer = c.filter_answer;
        EXPECT_EQ(StdFilterProc(kDialog, &event, &item), c.expected);
        EXPECT_EQ(recorded.calls, 1);
        EXPECT_EQ(recorded.selector, 0x0203u);
        // The dispatcher's word is still the current one, so the filter was called directly and no
        // other trap was entered after the dispatch.
        EXPECT_EQ(lg_current_trap, 0xAA68);
        EXPECT_EQ(filter_state.filter_calls, c.expected_calls);
        // The arguments are compared only where the filter ran; otherwise the list is empty. The
        // filter must get the very pointers that the caller gave to StdFilterProc.
        if (c.expected_calls) {
            EXPECT_EQ(filter_state.filter_args, (std::vector<std::intptr_t>{H(kDialog), H(&event), H(&item)}));
        }
        EXPECT_EQ(item, 9);
    }
}

/* A dialog record of the Dialog Manager's own, with no window behind it:
 * count static texts at (10 * i, 0, 10 * i + 8, 50), those from hidden_from
 * on already hidden (so that removing them draws nothing). */
DialogPtr bare_dialog(int count, int hidden_from)
{
    // The cleared block leaves the fields not set below at zero or null. The record is built by
    // hand, so it must be freed with dispose_bare_dialog and not through the Dialog Manager.
    auto *d = reinterpret_cast<DialogRecord *>(NewPtrClear(sizeof(DialogRecord)));
    d->window.windowKind = dialogKind;
    d->window.port.portRect = Rect{0, 0, 200, 300};
    // -1 marks that no edit text item is active, which fits a dialog that holds static text only.
    // The 0 from the cleared block would not say that.
    d->editField = -1;
    // The item list is one block sized for count items, while the text of each item lives in a
    // handle of its own. That is why disposal has to go through the items before freeing the list.
    d->items = NewHandleClear(lg_ditl_size(count));
    auto *list = reinterpret_cast<LgItemList *>(*d->items);
    // The list stores the number of items less one, so seven items are stored as 6.
    list->countMinusOne = static_cast<SInt16>(count - 1);
    for (int i = 0; i < count; ++i) {
        LgDialogItem &it = list->items[i];
        it.type = statText;
        // Item numbers start at 1 and i at 0: item 3 has i = 2 and lies at top 20, bottom 28. The
        // 2 units between rows keep the items from overlapping.
        it.rect = Rect{static_cast<SInt16>(10 * i), 0, static_cast<SInt16>(10 * i + 8), 50};
        // i + 1 is the item number, so with count 7 and hidden_from 3, items 1 and 2 are visible
        // and items 3 to 7 are hidden.
        it.hidden = i + 1 >= hidden_from;
        // Each item has a one-letter text, 'a' for item 1, 'b' for item 2 and so on, kept both in
        // the item's data and in its handle.
        it.handle = NewHandle(1);
        it.length = 1;
        it.data[0] = static_cast<UInt8>('a' + i);
        **it.handle = static_cast<char>(it.data[0]);
    }
    return reinterpret_cast<DialogPtr>(d);
}

void dispose_bare_dialog(DialogPtr dlg)
{
    auto *d = reinterpret_cast<DialogRecord *>(dlg);
    // Asks for the count as it is now and not the one the dialog was made with, since items may
    // have been added or removed in between. The texts are freed first, because lg_dialog_item
    // needs the list to find them; then the list goes, and then the record.
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i)
        if (Handle h = lg_dialog_item(dlg, i)->handle)
            DisposeHandle(h);
    DisposeHandle(d->items);
    DisposePtr(reinterpret_cast<Ptr>(d));
}

TEST_F(EntryUIGlueTest, ItemListGlueNarrowsToSixteenBits)
{
    // Seven items, hidden from the third on, so that the later removal of items 5 to 7 draws
    // nothing.
    DialogPtr dlg = bare_dialog(7, 3);
    EXPECT_EQ(CountDITL(dlg), 7);
    // A null dialog counts as having no items.
    EXPECT_EQ(CountDITL(nullptr), 0);

    /* Two static texts in the resource form. -32766 names item 32766,
     * which the dialog does not have: the items are laid over the port. */
    static const UInt8 kTwo[] = {0x00, 0x01,
                                 0, 0, 0, 0, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, statText, 2, 'x', 'y',
                                 0, 0, 0, 0, 0x00, 0x09, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x0C, statText, 1, 'z', 0};
    // The append call takes a handle, so the static bytes are copied into one first.
    Handle two = NewHandle(sizeof kTwo);
    std::memcpy(*two, kTwo, sizeof kTwo);
    // 0x18000 plus appendDITLBottom is 0x18002, which as a signed word is -32766. If the int were
    // not narrowed, the method would be the positive number 98306 and the negative form would not
    // be reached.
    AppendDITL(dlg, two, wide_min + appendDITLBottom);
    ASSERT_EQ(CountDITL(dlg), 9);
    // The appended items become numbers 8 and 9. Their coordinates are the ones in the resource, 5
    // and 10, without an offset, because the port's rectangle starts at (0, 0).
    EXPECT_EQ(lg_dialog_item(dlg, 8)->rect.top, 5);
    EXPECT_EQ(lg_dialog_item(dlg, 9)->rect.left, 10);
    Str255 text;
    GetDialogItemText(lg_dialog_item(dlg, 8)->handle, text);
    // Byte 0 of a Str255 is the length and the characters start at byte 1, so the string is built
    // from those two parts.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(text + 1), text[0]), "xy");
    // The handle still belongs to the caller after the append and is freed here.
    DisposeHandle(two);

    /* 0x10005 reaches the Dialog Manager as 5; items 5 to 9 are hidden
     * and go without drawing. */
    for (int i = 8; i <= 9; ++i)
        lg_dialog_item(dlg, i)->hidden = true;
    // Nine items less five leaves four. The item count is far below 0x10005, so the result of 4
    // shows that the number was cut to 5 first.
    ShortenDITL(dlg, wide_5);
    EXPECT_EQ(CountDITL(dlg), 4);
    // Frees the texts of the four items that are left, then the list and the record.
    dispose_bare_dialog(dlg);
}

/* ---- Appearance and embedding stubs ------------------------------------------ */

TEST_F(EntryUIGlueTest, AppearanceStubsAnswerZeroAndTouchNothing)
{
    /* Input pointers lie in unmapped memory: a stub that read one would
     * fault. Output variables hold sentinels that must survive. */
    const ControlHandle control = kControl;
    const WindowPtr window = kWindow;
    const Rect *const rect = kRect;
    const ConstStr255Param text = kText;
    const AlertStdAlertParamRec *const params = far<const AlertStdAlertParamRec *>(0x400);
    const ControlFontStyleRec *const style = far<const ControlFontStyleRec *>(0x500);
    // A recognisable address that no stub would produce by chance; storing null or a real control
    // would both be noticed.
    const ControlHandle sentinel = far<ControlHandle>(0x600);
    ControlHandle out_control = sentinel;
    SInt16 out_short = 0x5A5A;

    struct Case {
        const char *name;
        // Wraps calls of different result types as one integer, so the loop can compare them with
        // 0. The braces around the conversion reject a result type that would not fit, at compile
        // time.
        std::function<std::intptr_t()> call;
    };
    // The lambdas capture by reference, so the addresses they hand out are those of out_control
    // and out_short above, which the loop examines after each call.
    const Case cases[] = {
        {"SetMenuItemModifiers", [&] { return std::intptr_t{SetMenuItemModifiers(kMenu, 1, cmdKey >> 8)}; }},
        {"SetControlData",
         [&] { return std::intptr_t{SetControlData(control, 0, 0x666F6E74, 8, far<Ptr>(0x700))}; }},
        {"SetControlFontStyle", [&] { return std::intptr_t{SetControlFontStyle(control, style)}; }},
        {"GetRootControl", [&] { return std::intptr_t{GetRootControl(window, &out_control)}; }},
        {"ActivateControl", [&] { return std::intptr_t{ActivateControl(control)}; }},
        {"DeactivateControl", [&] { return std::intptr_t{DeactivateControl(control)}; }},
        {"AutoEmbedControl", [&] { return std::intptr_t{AutoEmbedControl(control, window)}; }},
        {"CreateRootControl", [&] { return std::intptr_t{CreateRootControl(window, &out_control)}; }},
        {"FindControlUnderMouse", [&] { return H(FindControlUnderMouse(Point{5, 5}, window, &out_short)); }},
        {"HandleControlClick",
         [&] { return std::intptr_t{HandleControlClick(control, Point{5, 5}, shiftKey, &action)}; }},
        {"IdleControls",
         [&] {
             // This stub has no result, so the case supplies the 0 itself. What is tested for it
             // is that it returns, enters no trap and leaves the variables alone.
             IdleControls(window);
             return std::intptr_t{0};
         }},
        {"SetThemeWindowBackground",
         [&] { return std::intptr_t{SetThemeWindowBackground(window, kThemeBrushDialogBackgroundActive, 1)}; }},
        {"PlayThemeSound", [&] { return std::intptr_t{PlayThemeSound(0x6D6F7573)}; }},
        {"BeginThemeDragSound", [&] { return std::intptr_t{BeginThemeDragSound(0x64726167)}; }},
        {"EndThemeDragSound", [&] { return std::intptr_t{EndThemeDragSound()}; }},
        {"DrawThemeEditTextFrame", [&] { return std::intptr_t{DrawThemeEditTextFrame(rect, kThemeStateActive)}; }},
        {"DrawThemeFocusRect", [&] { return std::intptr_t{DrawThemeFocusRect(rect, 1)}; }},
        {"RegisterAppearanceClient", [&] { return std::intptr_t{RegisterAppearanceClient()}; }},
        {"UnregisterAppearanceClient", [&] { return std::intptr_t{UnregisterAppearanceClient()}; }},
        {"StandardAlert",
         [&] { return std::intptr_t{StandardAlert(kAlertStopAlert, text, text, params, &out_short)}; }},
    };
    // Guards the size of the table: a stub added to or dropped from the list must be matched by a
    // change here.
    ASSERT_EQ(std::size(cases), 20u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that a changed trap word is blamed on the stub named in the
        // trace.
        lg_current_trap = 0x1234;
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(lg_current_trap, 0x1234) << "stubs store no trap word";
        // Checked after every call, although only some stubs are given these addresses. The
        // sentinels are not restored between cases, so the first failure in the output names the
        // stub that wrote.
        EXPECT_EQ(out_control, sentinel);
        EXPECT_EQ(out_short, 0x5A5A);
    }
}

} // namespace
