/* Apple event handler tables, special handlers, coercion, sending to the
 * own process, receiving queued events, replies and their waiting, and the
 * current-event stack. Procedures the caller stored are called through the
 * check of Mac procedure pointers; one that does not check out counts as a
 * result of 0. */
#include "toolbox/core/appleevents.h"

#include "toolbox/core/base.h"
#include "toolbox/core/hlevents.h"
#include "toolbox/core/host.h"
#include "toolbox/core/process.h"
#include "toolbox/core/sane.h"

#include <mac/Aliases.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Notification.h>
#include <mac/PPCToolbox.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Pointer form of a coercion handler: it gets the source type, bytes and size instead of a
// descriptor. call_coercion picks this form when bit 0 of the stored procedure is clear.
typedef OSErr (*CoercePtrProc)(DescType typeCode, const void *dataPtr, Size dataSize, DescType toType,
                               SRefCon refcon, AEDesc *result);
// Receives a message that arrived through the queue but could not be turned into a valid event.
// The class and ID come from the event record, and the buffer is a temporary copy that lasts for
// the call.
typedef OSErr (*NonAppleEventProc)(const EventRecord *event, SInt32 refcon, AEEventClass eventClass,
                                   AEEventID eventID, Ptr buffer, Size length);

/* A handler entry: procedure, refcon, two keys, next entry. */
struct HandlerEntry {
    // In a coercion entry bit 0 is a flag, not part of the address: set means the handler takes a
    // descriptor, clear means it takes pointer and size. Mask it off before calling or returning
    // the procedure.
    std::uintptr_t proc;
    SRefCon refcon;
    // Event class in an event chain, source type in a coercion chain. The second key is the event
    // ID or the target type.
    UInt32 first;
    UInt32 second;
    // Each entry is its own block. The chain ends with null, and a null head is an empty chain.
    Handle next;
};

constexpr std::size_t kSpecialCount = 12;
// The position of a key here is its slot number in Table::special. dispatch_in uses slot 0 by
// number for the handler that runs before the table lookup, so 'phac' must stay first.
constexpr AEKeyword kSpecialKeys[kSpecialCount] = {
    0x70686163, /* 'phac' */ 0x73656C68, /* 'selh' */ 0x626C636B, /* 'blck' */ 0x756E626B, /* 'unbk' */
    0x78746F6B, /* 'xtok' */ 0x636D7072, /* 'cmpr' */ 0x636F6E74, /* 'cont' */ 0x6D6B6964, /* 'mkid' */
    0x6D61726B, /* 'mark' */ 0x61646A6D, /* 'adjm' */ 0x6E617674, /* 'navt' */ 0x696E6463, /* 'indc' */
};

// One set of handlers. The system table is a block of this type, while the application's is
// embedded in AppGlobals, so both kinds go through the same lookup and install code.
struct Table {
    Handle events;
    Handle coercions;
    UInt32 reserved;
    // Indexed by special_slot; 0 means no handler is set, which is why installing a null procedure
    // is refused.
    std::uintptr_t special[kSpecialCount];
};

struct AppGlobals {
    Table table;
    // Head of the replies whose wait timed out, linked through the nextWaiting field in their own
    // headers. A late answer is matched against this chain by return ID and filled into the same
    // handle.
    Handle waiting;
    // Last automatic return ID handed out. lg_ae_return_id increments before returning.
    UInt32 returnCounter;
    // Top of the current-event stack. The events below it are reached through the previousCurrent
    // field in the event headers, so nested dispatches need no separate storage.
    Handle current;
    // Compared as a number in lg_ae_aeinteractwithuser: 0 refuses events from sources 3 and 4, 1
    // refuses source 4 alone, and 2 lets both through.
    UInt8 interaction;
};

// Both blocks are created on first need and stay locked until lg_ae_reset, because app() and
// table() hand out raw pointers into them that callers keep across memory-moving calls.
Handle app_handle = nullptr;
Handle sys_handle = nullptr;

constexpr AEEventID kAEWait = 0x77616974;      /* 'wait' */
constexpr OSType kReceiptClass = 0x6A61796D;   /* 'jaym' */
constexpr AEEventID kReceiptID = 0x7274726E;   /* 'rtrn' */
constexpr AEKeyword kBefore = 0x6265666F;      /* 'befo' */
constexpr DescType kTargetIDType = typeTargetID;
constexpr DescType kTidType = 0x74696420;      /* 'tid ' */
// The two filter codes are internal answers from event_filter to wait_for. The first restarts the
// deadline and the second goes on waiting; wait_for consumes both, so neither reaches a caller as
// a result.
constexpr OSErr kFilterRestart = 1990;
constexpr OSErr kFilterGoOn = 1991;
// post_event answers this error with one more attempt, unless the sender's mode has
// kAEDontReconnect.
constexpr OSErr kSessionClosed = -917;

// The message body starts right after the address. post_event rounds the address size up to even,
// while the receiving code adds sizeof(TargetID) as it is; the two offsets agree just because that
// size is even.
static_assert(sizeof(TargetID) % 2 == 0, "a sender address keeps the marker even");

// Returns the application's globals, creating them when make is set. Pass false where missing
// globals simply mean there is nothing to look up; null then is a normal answer, not a memory
// failure.
AppGlobals *app(bool make = true)
{
    if (!app_handle && make) {
        app_handle = NewHandleClear(sizeof(AppGlobals));
        if (!app_handle)
            return nullptr;
        HLock(app_handle);
        auto *g = reinterpret_cast<AppGlobals *>(*app_handle);
        // Starting above 0x10000 keeps automatic return IDs out of the 16-bit range. With a tick
        // count of 500 the counter starts at 66036 and the first ID handed out is 66037.
        g->returnCounter = TickCount() + 0x10000;
        g->interaction = 1;
    }
    return app_handle ? reinterpret_cast<AppGlobals *>(*app_handle) : nullptr;
}

// Selects the system or the application table. The application's comes with the whole AppGlobals
// block, so asking for it with make set also sets up the return counter and the interaction level.
Table *table(bool system, bool make = true)
{
    if (!system) {
        AppGlobals *g = app(make);
        return g ? &g->table : nullptr;
    }
    if (!sys_handle && make) {
        sys_handle = NewHandleSysClear(sizeof(Table));
        if (!sys_handle)
            return nullptr;
        HLock(sys_handle);
    }
    return sys_handle ? reinterpret_cast<Table *>(*sys_handle) : nullptr;
}

// Turns a failed allocation into an error code. If MemError reports noErr, memFullErr is returned
// instead, so a caller that got a null handle cannot report success.
OSErr mem_error()
{
    const OSErr e = MemError();
    return e != noErr ? e : static_cast<OSErr>(memFullErr);
}

// The entry blocks are not locked, so this pointer is for immediate use. Code that goes on to call
// a handler copies the entry first.
HandlerEntry *entry_of(Handle h)
{
    return reinterpret_cast<HandlerEntry *>(*h);
}

/* The entry with exactly these keys; *link gets the slot that points at it. */
Handle find_exact(Handle *head, UInt32 first, UInt32 second, Handle **link = nullptr)
{
    // Walks the slots that hold the handles rather than the handles themselves, so the slot
    // reported through link is either the list head or some entry's next field, and removal needs
    // no special case for the first entry.
    for (Handle *at = head; *at; at = &entry_of(*at)->next) {
        if (entry_of(*at)->first == first && entry_of(*at)->second == second) {
            if (link)
                *link = at;
            return *at;
        }
    }
    return nullptr;
}

/* (first, second), (first, '****'), ('****', second), ('****', '****'). */
Handle find_wild(Handle head, UInt32 first, UInt32 second)
{
    // The full chain is scanned for one key pair before the next pair is tried, so a more specific
    // entry wins over a wildcard one whatever the order they were installed in.
    const UInt32 keys[4][2] = {{first, second}, {first, typeWildCard}, {typeWildCard, second},
                               {typeWildCard, typeWildCard}};
    for (const auto &k : keys) {
        // Passes the address of the local copy of the head; no link is requested, so the caller's
        // chain cannot be changed through it.
        Handle h = find_exact(&head, k[0], k[1]);
        if (h)
            return h;
    }
    return nullptr;
}

// Keeps at most one entry per key pair: an existing entry gets the new procedure and refcon in
// place, a new one is appended. For coercions the replaced procedure value includes the descriptor
// flag, so that changes along with it.
OSErr install(Handle *head, UInt32 first, UInt32 second, std::uintptr_t proc, SRefCon refcon)
{
    if (Handle h = find_exact(head, first, second)) {
        entry_of(h)->proc = proc;
        entry_of(h)->refcon = refcon;
        return noErr;
    }
    // The chain is touched only after the allocation has succeeded, so a failure leaves the
    // existing handlers as they were.
    Handle h = NewHandleClear(sizeof(HandlerEntry));
    if (!h)
        return mem_error();
    *entry_of(h) = HandlerEntry{proc, refcon, first, second, nullptr};
    Handle *at = head;
    while (*at)
        at = &entry_of(*at)->next;
    *at = h;
    return noErr;
}

// Unhooks the entry by writing its successor into the slot that pointed at it. This has to come
// before the disposal, because the successor is stored inside the entry.
OSErr remove_entry(Handle *head, UInt32 first, UInt32 second)
{
    Handle *link = nullptr;
    Handle h = find_exact(head, first, second, &link);
    if (!h)
        return errAEHandlerNotFound;
    *link = entry_of(h)->next;
    DisposeHandle(h);
    return noErr;
}

// Maps a special handler key to its index in Table::special. -1 stands for an unknown key, so
// callers test the sign before indexing.
int special_slot(AEKeyword key)
{
    for (std::size_t i = 0; i < kSpecialCount; ++i)
        if (kSpecialKeys[i] == key)
            return static_cast<int>(i);
    return -1;
}

// Returns the procedure as a callable pointer of type P, or null when the check turns it down.
// Callers must test for null before calling.
template <typename P>
P checked(std::uintptr_t proc)
{
    return reinterpret_cast<P>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(proc)));
}

// A procedure that fails the check gives noErr, which dispatch_in and its callers read as handled.
// The event is then not passed on to the system table.
OSErr call_event_handler(std::uintptr_t proc, const AppleEvent *event, AppleEvent *reply, SRefCon refcon)
{
    auto p = checked<AEEventHandlerProcPtr>(proc);
    return p ? p(event, reply, refcon) : static_cast<OSErr>(noErr);
}

/* The standard dispatch over one table. */
OSErr dispatch_in(Table *t, const AppleEvent *event, AppleEvent *reply)
{
    // A missing table counts as one without a matching handler, so the caller can pass on a system
    // table that was never created.
    if (!t)
        return errAEEventNotHandled;
    // Handlers get a valid reply pointer even if the sender wants no answer; a reply of type
    // typeNull tells them so.
    AppleEvent none{typeNull, nullptr};
    if (!reply)
        reply = &none;
    // The slot 0 handler sees the event before the lookup. Any result other than
    // errAEEventNotHandled, errors included, ends the dispatch here.
    if (t->special[0]) {
        const OSErr r = call_event_handler(t->special[0], event, reply, 0);
        if (r != errAEEventNotHandled)
            return r;
    }
    const Handle h = event->dataHandle;
    Handle e = find_wild(t->events, lg_ae_read<AEEventClass>(h, LG_AE_FIELD(eventClass)),
                         lg_ae_read<AEEventID>(h, LG_AE_FIELD(eventID)));
    if (!e)
        return errAEEventNotHandled;
    // Copied because the handler may remove or replace its own entry, or move memory, while it
    // runs.
    const HandlerEntry entry = *entry_of(e);
    return call_event_handler(entry.proc, event, reply, entry.refcon);
}

// Tests the descriptor type, a non-empty handle and room for the full header. Passing this is the
// precondition for the header field reads elsewhere, which do no size check of their own.
bool is_event(const AppleEvent *e)
{
    return e && e->descriptorType == typeAppleEvent && e->dataHandle && *e->dataHandle &&
           GetHandleSize(e->dataHandle) >= kAEHeaderSize;
}

// Turns a timeout argument into ticks: the default becomes 3600, which is about a minute, and no
// timeout becomes the largest positive value. Both constants are negative, so they must be tested
// before other negative values are clamped to 0.
SInt32 adjust_timeout(SInt32 t)
{
    if (t == kAEDefaultTimeout)
        return 3600;
    if (t == kNoTimeOut)
        return 0x7FFFFFFF;
    return t < 0 ? 0 : t;
}

// Copies the block's contents, so the result stays valid when the handle later moves or is
// disposed of. A null or emptied handle gives an empty vector.
std::vector<UInt8> handle_bytes(Handle h)
{
    if (!h || !*h)
        return {};
    const Size n = GetHandleSize(h);
    return std::vector<UInt8>(reinterpret_cast<UInt8 *>(*h), reinterpret_cast<UInt8 *>(*h) + (n > 0 ? n : 0));
}

OSErr new_desc(DescType type, const void *data, Size size, AEDesc *result)
{
    return lg_ae_aecreatedesc(type, data, size, result);
}

/* ---- Built-in data coercions --------------------------------------------- */

template <typename T>
bool read_exact(const void *data, Size size, T *out)
{
    if (size != static_cast<Size>(sizeof(T)) || !data)
        return false;
    std::memcpy(out, data, sizeof(T));
    return true;
}

/* A number of exactly the type's size, widened to extended. */
template <typename T>
bool widen(const void *data, Size size, UInt16 format, extended80 *x)
{
    T v;
    if (!read_exact(data, size, &v))
        return false;
    lg_sane_2x(&v, format, x);
    return true;
}

/* The source as an extended value; false when it is not a usable number. */
bool to_extended(DescType type, const void *data, Size size, extended80 *x)
{
    switch (type) {
    case typeLongInteger:
        if (!widen<SInt32>(data, size, kSaneLongint, x))
            return false;
        break;
    case typeShortInteger:
        if (!widen<SInt16>(data, size, kSaneInteger, x))
            return false;
        break;
    case typeComp:
        if (!widen<comp>(data, size, kSaneComp, x))
            return false;
        break;
    case typeSMFloat:
        if (!widen<float>(data, size, kSaneSingle, x))
            return false;
        break;
    case typeLongFloat:
        if (!widen<double>(data, size, kSaneDouble, x))
            return false;
        break;
    case typeExtended:
        if (!read_exact(data, size, x))
            return false;
        break;
    case typeMagnitude: {
        UInt32 v;
        if (!read_exact(data, size, &v))
            return false;
        // Goes through the 64-bit format because the upper half of the unsigned range does not fit
        // a signed long: 4,000,000,000 would come out negative.
        const comp c = static_cast<comp>(v);
        lg_sane_2x(&c, kSaneComp, x);
        break;
    }
    case typeChar: {
        // Text is limited to 255 bytes, and a null pointer is accepted only together with size 0.
        if (size < 0 || size >= 256 || (size > 0 && !data))
            return false;
        const std::string text(static_cast<const char *>(data), static_cast<std::size_t>(size));
        // The scanner gets a C string, so an embedded zero byte would silently cut the text short.
        if (text.find('\0') != std::string::npos)
            return false;
        SInt16 index = 0;
        decimal d{};
        Boolean valid = false;
        lg_sane_cstr2dec(text.c_str(), &index, &d, &valid);
        // The scan must reach the end of the text: "12x" stops at index 2 of 3 and is refused,
        // although it begins with a number.
        if (!valid || index != static_cast<SInt16>(text.size()))
            return false;
        lg_sane_dec2(&d, x, kSaneExtended);
        break;
    }
    default:
        return false;
    }
    // A value that read correctly is still refused when its class code is 2 or less. decimal_text
    // does its own reading without this test, so it can print values that are turned down here.
    return lg_sane_classify(x, kSaneExtended) > 2;
}

/* Through the extended path into a numeric target. */
OSErr from_extended(DescType from, const void *data, Size size, DescType to, AEDesc *result)
{
    extended80 x;
    if (!to_extended(from, data, size, &x))
        return errAECoercionFail;
    // Ten bytes hold the widest target, typeExtended; the other formats fill the first n bytes.
    UInt8 out[10];
    Size n = 0;
    UInt16 format = kSaneExtended;
    switch (to) {
    case typeLongInteger:
        format = kSaneLongint;
        n = 4;
        break;
    case typeShortInteger:
        format = kSaneInteger;
        n = 2;
        break;
    case typeExtended:
        n = 10;
        break;
    case typeSMFloat:
        format = kSaneSingle;
        n = 4;
        break;
    // An unsigned long is produced as a 64-bit integer first, and its range is checked after the
    // conversion.
    case typeMagnitude:
    case typeComp:
        format = kSaneComp;
        n = 8;
        break;
    case typeLongFloat:
        format = kSaneDouble;
        n = 8;
        break;
    default:
        return errAECoercionFail;
    }
    // The conversion runs with just the 0x6060 bits of the caller's environment in effect.
    // Restoring the saved value afterwards keeps changes made by the conversion from reaching the
    // caller.
    const environment saved = lg_sane_getenv();
    lg_sane_setenv(static_cast<environment>(saved & 0x6060));
    lg_sane_x2(&x, out, format);
    lg_sane_setenv(saved);
    if (to == typeMagnitude) {
        comp c;
        std::memcpy(&c, out, sizeof c);
        // The high half must be zero. 4,294,967,295 passes, 5,000,000,000 leaves 1 in the high
        // half, and a negative number has its high bits set, so the last two fail.
        if ((static_cast<std::uint64_t>(c) >> 32) != 0)
            return errAECoercionFail;
        const UInt32 low = static_cast<UInt32>(c);
        return new_desc(to, &low, 4, result);
    }
    return new_desc(to, out, n, result);
}

/* 0 or 1 by the boolean rule; -1 when it does not apply. */
int boolean_of(DescType type, const void *data, Size size)
{
    // Stays -1 when the data has the wrong size or the type is not one of those below, which makes
    // the final range test reject it.
    long v = -1;
    switch (type) {
    case typeBoolean: {
        UInt8 b;
        if (read_exact(data, size, &b))
            v = b;
        break;
    }
    // For the two constant types the type itself is the value; the data is not looked at.
    case typeTrue:
        v = 1;
        break;
    case typeFalse:
        v = 0;
        break;
    case typeShortInteger: {
        SInt16 s;
        if (read_exact(data, size, &s))
            v = s;
        break;
    }
    case typeEnumerated: {
        OSType e;
        // An enumerator counts just when it is one of the two boolean type codes; other
        // enumerators leave -1.
        if (read_exact(data, size, &e))
            v = e == typeTrue ? 1 : e == typeFalse ? 0 : -1;
        break;
    }
    default:
        break;
    }
    // Numbers other than 0 and 1 do not count as boolean: a short of 2 gives -1.
    return v == 0 || v == 1 ? static_cast<int>(v) : -1;
}

/* The decimal text of a number: digits by source type, no trailing zeros,
 * fixed notation where it reads naturally, else floating. */
bool decimal_text(DescType type, const void *data, Size size, std::string *text)
{
    // Greatest number of significant digits for the source type. It is also the limit on the
    // digits before the point in fixed notation.
    int digits = 0;
    switch (type) {
    case typeComp:
        digits = 19;
        break;
    case typeSMFloat:
        digits = 8;
        break;
    case typeLongFloat:
        digits = 16;
        break;
    case typeExtended:
        digits = 20;
        break;
    case typeMagnitude:
        digits = 10;
        break;
    default:
        return false;
    }
    /* Any value reads here, negative ones included. */
    extended80 x;
    if (type == typeMagnitude) {
        UInt32 v;
        if (!read_exact(data, size, &v))
            return false;
        const comp c = static_cast<comp>(v);
        lg_sane_2x(&c, kSaneComp, &x);
    } else if (type == typeComp) {
        comp c;
        if (!read_exact(data, size, &c))
            return false;
        lg_sane_2x(&c, kSaneComp, &x);
    } else if (type == typeSMFloat) {
        float f;
        if (!read_exact(data, size, &f))
            return false;
        lg_sane_2x(&f, kSaneSingle, &x);
    } else if (type == typeLongFloat) {
        double d;
        if (!read_exact(data, size, &d))
            return false;
        lg_sane_2x(&d, kSaneDouble, &x);
    } else if (!read_exact(data, size, &x)) {
        return false;
    }
    decform f{FLOATDECIMAL, 0, static_cast<SInt16>(digits)};
    decimal d{};
    lg_sane_2dec(&x, kSaneExtended, &f, &d);
    std::string sig(reinterpret_cast<const char *>(d.sig.text), d.sig.length);
    const std::string sign = d.sgn ? "-" : "";
    // The conversion reports special values in the digit string: "N" for not a number and "I" for
    // infinity. They must be caught before the digits are treated as a number.
    if (sig == "N") {
        *text = "NAN";
        return true;
    }
    if (sig == "I") {
        *text = sign + "INF";
        return true;
    }
    int exp = d.exp;
    // Each zero dropped raises the exponent by one, so the value stays the same. A single 1.5
    // arrives as 15000000 with exponent -7 and becomes 15 with exponent -1. One digit is kept.
    while (sig.size() > 1 && sig.back() == '0') {
        sig.pop_back();
        ++exp;
    }
    // Returned without the sign, so a negative zero also prints as "0".
    if (sig == "0") {
        *text = "0";
        return true;
    }
    const int len = static_cast<int>(sig.size());
    // The digits are an integer scaled by a power of ten: 15 with exponent -1 has 2 - 1 = 1 digit
    // before the point and prints as "1.5".
    const int whole = len + exp; /* digits before the point */
    // Whole numbers that fit the digit limit are padded with zeros: 12 with exponent 2 gives
    // "1200". Fractions stay fixed with up to four zeros after the point, so 1234 with exponent -8
    // has whole = -4 and gives "0.00001234".
    if (exp >= 0 && whole <= digits) {
        *text = sign + sig + std::string(static_cast<std::size_t>(exp), '0');
    } else if (exp < 0 && whole > -5 && whole <= digits) {
        if (whole <= 0)
            *text = sign + "0." + std::string(static_cast<std::size_t>(-whole), '0') + sig;
        else
            *text = sign + sig.substr(0, static_cast<std::size_t>(whole)) + "." +
                    sig.substr(static_cast<std::size_t>(whole));
    } else {
        // Sixteen bytes are enough for the letter, the longest int with its sign and the final
        // zero.
        char e[16];
        // One digit goes before the point, so the exponent is whole - 1. For 1234 with exponent
        // -9, whole is -5 and the text is "1.234e-6".
        std::snprintf(e, sizeof e, "e%+d", whole - 1);
        *text = sign + sig.substr(0, 1) + (len > 1 ? "." + sig.substr(1) : "") + e;
    }
    return true;
}

// The coercions that apply when no installed handler matches. On failure result may be partly
// built; both public coercion functions dispose of it then.
OSErr coerce_data(DescType from, const void *data, Size size, DescType to, AEDesc *result)
{
    if (size < 0 || (size > 0 && !data))
        return paramErr;
    // A wildcard target accepts the data as it is, so the result keeps the source type rather than
    // '****'.
    if (from == to || to == typeWildCard)
        return new_desc(from, data, size, result);
    switch (to) {
    // The value becomes the one item of a new list. Adding can fail after the list was created, so
    // the list is disposed of again.
    case typeAEList: {
        OSErr err = lg_ae_aecreatelist(nullptr, 0, false, result);
        if (err == noErr)
            err = lg_ae_aeputptr(result, 0, from, data, size);
        if (err != noErr)
            lg_ae_aedisposedesc(result);
        return err;
    }
    // The bytes must already have record form. Data that does not is reported as a failed coercion
    // rather than corrupt data, and the source type is kept in the word at offset 12.
    case typeAERecord: {
        const OSErr err = new_desc(typeAERecord, data, size, result);
        if (err != noErr)
            return err == errAECorruptData ? static_cast<OSErr>(errAECoercionFail) : err;
        lg_ae_write<OSType>(result->dataHandle, 12, from);
        return noErr;
    }
    case typeLongInteger:
        // Shorts widen directly and keep their sign, so they do not depend on the class test in
        // to_extended.
        if (from == typeShortInteger) {
            SInt16 s;
            if (!read_exact(data, size, &s))
                return errAECoercionFail;
            const SInt32 v = s;
            return new_desc(to, &v, 4, result);
        }
        // Read as signed, a value with its top bit set turns negative, so the sign test refuses
        // what a signed long cannot hold, such as 3,000,000,000.
        if (from == typeMagnitude) {
            SInt32 v;
            if (!read_exact(data, size, &v) || v < 0)
                return errAECoercionFail;
            return new_desc(to, &v, 4, result);
        }
        return from_extended(from, data, size, to, result);
    case typeShortInteger: {
        if (from == typeLongInteger) {
            SInt32 v;
            // Accepts 0 to 65535 instead of the signed short range: 40000 is stored as the bits
            // 0x9C40, while -1 and 65536 are refused.
            if (!read_exact(data, size, &v) || v < 0 || v > 65535)
                return errAECoercionFail;
            const UInt16 low = static_cast<UInt16>(v);
            return new_desc(to, &low, 2, result);
        }
        if (from == typeBoolean || from == typeTrue || from == typeFalse || from == typeEnumerated) {
            const int b = boolean_of(from, data, size);
            if (b < 0)
                return errAECoercionFail;
            const SInt16 v = static_cast<SInt16>(b);
            return new_desc(to, &v, 2, result);
        }
        return from_extended(from, data, size, to, result);
    }
    case typeExtended:
    case typeMagnitude:
    case typeSMFloat:
    case typeComp:
    case typeLongFloat:
        return from_extended(from, data, size, to, result);
    case typeSectionH: {
        // The source is a pair of words, a type and a value. The first must name typeSectionH, and
        // the second becomes the result.
        UInt32 words[2];
        if (from != kTidType || !read_exact(data, size, &words) || words[0] != typeSectionH)
            return errAECoercionFail;
        return new_desc(to, &words[1], 4, result);
    }
    case typeChar: {
        if (from == typeShortInteger || from == typeLongInteger) {
            SInt32 v = 0;
            SInt16 s;
            // A short of the wrong size must fail here rather than fall through to the long read,
            // which is why the second condition tests the source type again.
            if (from == typeShortInteger && read_exact(data, size, &s))
                v = s;
            else if (from == typeShortInteger || !read_exact(data, size, &v))
                return errAECoercionFail;
            unsigned char text[256];
            // Produces a Pascal string, so the length is in text[0] and the characters start at
            // text + 1.
            lg_sane_numtostringtrap(v, text);
            return new_desc(to, text + 1, text[0], result);
        }
        std::string text;
        if (!decimal_text(from, data, size, &text))
            return errAECoercionFail;
        return new_desc(to, text.data(), static_cast<Size>(text.size()), result);
    }
    case typeBoolean: {
        const int b = boolean_of(from, data, size);
        if (b < 0)
            return errAECoercionFail;
        const UInt8 v = static_cast<UInt8>(b);
        return new_desc(to, &v, 1, result);
    }
    case typeEnumerated: {
        const int b = boolean_of(from, data, size);
        if (b < 0)
            return errAECoercionFail;
        const OSType v = b ? typeTrue : typeFalse;
        return new_desc(to, &v, 4, result);
    }
    default:
        return errAECoercionFail;
    }
}

/* A coercion handler from either table; null when none. */
Handle coercion_handler(DescType from, DescType to)
{
    for (bool system : {false, true}) {
        Table *t = table(system, false);
        if (!t)
            continue;
        if (Handle h = find_wild(t->coercions, from, to))
            return h;
    }
    return nullptr;
}

// Bridges between what the caller has and what the handler takes: raw data is wrapped in a
// temporary descriptor, and a descriptor is unpacked into bytes. When desc is given, from, data
// and size are ignored.
OSErr call_coercion(Handle h, const AEDesc *desc, DescType from, const void *data, Size size, DescType to,
                    AEDesc *result)
{
    const HandlerEntry e = *entry_of(h);
    if (e.proc & 1) {
        auto p = checked<AECoercionHandlerProcPtr>(e.proc & ~std::uintptr_t{1});
        // Reports success without a conversion; result then stays the null descriptor that the
        // public coercion functions set beforehand.
        if (!p)
            return noErr;
        if (desc)
            return p(desc, to, e.refcon, result);
        // Exists for the handler call alone and is disposed of whether or not creating it or the
        // handler succeeded.
        AEDesc tmp{};
        OSErr err = new_desc(from, data, size, &tmp);
        if (err == noErr)
            err = p(&tmp, to, e.refcon, result);
        lg_ae_aedisposedesc(&tmp);
        return err;
    }
    auto p = checked<CoercePtrProc>(e.proc);
    if (!p)
        return noErr;
    if (desc) {
        // The handler works on a copy, so it can move memory without invalidating the pointer it
        // was given.
        const std::vector<UInt8> bytes = handle_bytes(desc->dataHandle);
        return p(desc->descriptorType, bytes.data(), static_cast<Size>(bytes.size()), to, e.refcon, result);
    }
    return p(from, data, size, to, e.refcon, result);
}

/* ---- Replies, posting and waiting ------------------------------------------ */

SInt32 header_word(const AppleEvent *e, std::size_t field)
{
    return lg_ae_read<SInt32>(e->dataHandle, field);
}

/* A reply to an event: 'aevt' 'ansr' to its sender, with its return ID,
 * transaction and refcon. */
OSErr make_reply(const AppleEvent *event, AppleEvent *reply)
{
    Handle h = event->dataHandle;
    const DescType atype = lg_ae_read<DescType>(h, LG_AE_FIELD(addressType));
    const Size asize = static_cast<Size>(lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)));
    // The address size is taken from the event itself, so it is checked against the real block
    // size before the bytes are copied.
    if (kAEHeaderSize + asize > GetHandleSize(h))
        return errAECorruptData;
    std::vector<UInt8> abytes(reinterpret_cast<UInt8 *>(*h) + kAEHeaderSize,
                              reinterpret_cast<UInt8 *>(*h) + kAEHeaderSize + asize);
    AEAddressDesc address{};
    OSErr err;
    // A full target ID begins with its session, and four bytes of that are enough to answer the
    // sender. lg_ae_aeresettimer relies on replies having this session form of address.
    if (atype == kTargetIDType && asize >= static_cast<Size>(sizeof(SInt32))) {
        SInt32 session;
        std::memcpy(&session, abytes.data(), sizeof session);
        err = new_desc(typeSessionID, &session, 4, &address);
    } else {
        err = new_desc(atype, abytes.data(), asize, &address);
    }
    if (err != noErr)
        return err;
    SInt32 tran = 0;
    DescType t;
    Size got;
    // An event without a transaction ID is answered with transaction 0 instead of failing.
    if (lg_ae_aegetattributeptr(event, keyTransactionIDAttr, typeLongInteger, &t, &tran, 4, &got) != noErr)
        tran = 0;
    err = lg_ae_aecreateappleevent(kCoreEventClass, kAEAnswer, &address, 0, tran, reply);
    lg_ae_aedisposedesc(&address);
    if (err != noErr)
        return err;
    // Written straight into the header because the sender finds its answer by this ID, both while
    // waiting and when the answer comes late.
    lg_ae_write<SInt32>(reply->dataHandle, LG_AE_FIELD(returnID), header_word(event, LG_AE_FIELD(returnID)));
    lg_ae_write<SInt32>(reply->dataHandle, LG_AE_FIELD(refcon), header_word(event, LG_AE_FIELD(refcon)));
    return noErr;
}

// Shared between wait_for and event_filter: the first three fields say what is awaited, the last
// three report what the filter found.
struct WaitRecord {
    SInt32 returnID;
    // Handle that receives the answer; null when just a receipt is awaited.
    AppleEvent *reply;
    AEFilterUPP filter;
    const HighLevelEventMsg *taken; /* the queued event the filter chose */
    OSErr code;
    bool process; /* the caller's filter wants it processed */
};

// Called with queued messages until it returns true for one. It leaves the message in the queue
// and records the choice and its meaning in the WaitRecord; wait_for does the removal.
Boolean event_filter(void *context, HighLevelEventMsgPtr msg, const TargetID *sender)
{
    auto *w = static_cast<WaitRecord *>(context);
    const EventRecord &ev = msg->theMsgEvent;
    const UInt32 cls = static_cast<UInt32>(ev.message);
    // The event ID travels in the mouse position, high half in v and low half in h. The casts
    // through UInt16 stop a negative half from spreading its sign bits. 0x616E in v and 0x7372 in
    // h give 0x616E7372.
    const UInt32 id = static_cast<UInt32>(static_cast<UInt16>(ev.where.v)) << 16 | static_cast<UInt16>(ev.where.h);
    w->process = false;
    // Messages that belong to this wait carry its return ID as their refcon. An answer ends the
    // wait, 'wait' restarts the clock, and the layer message lets the wait go on.
    if (static_cast<SInt32>(msg->userRefcon) == w->returnID && cls == kCoreEventClass &&
        (id == kAEAnswer || id == kAEWait || id == kAECanSwitchLayer)) {
        w->taken = msg;
        w->code = id == kAEAnswer ? static_cast<OSErr>(noErr) : id == kAEWait ? kFilterRestart : kFilterGoOn;
        return true;
    }
    // A receipt reports in its modifiers whether the event was taken: 1 becomes noErr, anything
    // else errAEEventNotHandled.
    if (cls == kReceiptClass && id == kReceiptID) {
        w->taken = msg;
        w->code = ev.modifiers == 1 ? static_cast<OSErr>(noErr) : static_cast<OSErr>(errAEEventNotHandled);
        return true;
    }
    auto p = checked<AEFilterProcPtr>(reinterpret_cast<std::uintptr_t>(w->filter));
    if (p) {
        AEAddressDesc from{};
        if (sender)
            new_desc(kTargetIDType, sender, sizeof(TargetID), &from);
        // The caller's filter gets a copy, so it cannot change the event in the queue.
        EventRecord copy = ev;
        const Boolean take = p(&copy, w->returnID, 0, &from);
        lg_ae_aedisposedesc(&from);
        if (take) {
            w->taken = msg;
            // Tells wait_for to dispatch this event as an ordinary incoming one and then keep
            // waiting, instead of treating it as the answer.
            w->process = true;
            return true;
        }
    }
    return false;
}

// A failure in any of the three process calls counts as not being in front.
bool in_front()
{
    ProcessSerialNumber self{}, front{};
    Boolean same = false;
    return lg_process_getcurrentprocess(&self) == noErr && lg_process_getfrontprocesstrap(&front) == noErr &&
           lg_process_sameprocess(&self, &front, &same) == noErr && same;
}

/* Accepts the taken 'ansr' into the reply handle. */
OSErr accept_reply(AppleEvent *reply)
{
    TargetID sender{};
    UInt32 refcon = 0, length = 0;
    // Called without a buffer to learn the length. bufferIsSmall is the expected result for a
    // message with contents, so it is not treated as a failure.
    OSErr err = lg_eppc_accepthighlevelevent(&sender, &refcon, nullptr, &length);
    if (err != noErr && err != bufferIsSmall)
        return err;
    if (!reply || !reply->dataHandle)
        return errAEReplyNotValid;
    Handle h = reply->dataHandle;
    // An empty message still gets twelve bytes of body, the size that post_event leaves out when
    // it sends.
    const Size room = length ? static_cast<Size>(length) : 12;
    SetHandleSize(h, kAEHeaderSize + static_cast<Size>(sizeof(TargetID)) + room);
    if (MemError() != noErr)
        return MemError();
    lg_ae_write<DescType>(h, LG_AE_FIELD(addressType), kTargetIDType);
    lg_ae_write<UInt32>(h, LG_AE_FIELD(addressSize), sizeof(TargetID));
    // The next call gets a raw pointer into the block, so the block must not move until the
    // message is stored and the sender copied in.
    HLock(h);
    err = lg_eppc_accepthighlevelevent(&sender, &refcon, *h + kAEHeaderSize + sizeof(TargetID), &length);
    std::memcpy(*h + kAEHeaderSize, &sender, sizeof sender);
    HUnlock(h);
    if (err != noErr)
        return err;
    // The answer came from outside this block, so its structure is checked before the caller may
    // read it as an event.
    return lg_ae_validate(h);
}

/* Waits for a reply, a receipt, or the front: Algorithms of the deadline,
 * the idle procedure and the filter. */
OSErr wait_for(SInt32 *timeout, AEIdleUPP idle, bool filtered, WaitRecord *w)
{
    auto idle_proc = checked<AEIdleProcPtr>(reinterpret_cast<std::uintptr_t>(idle));
    SInt32 span = *timeout;
    UInt32 deadline = TickCount() + static_cast<UInt32>(span);
    // The signed difference of two unsigned tick counts stays right when the counter wraps: with
    // 0xFFFFFFF0 now and a span of 0x20 the deadline is 0x10, and 0x20 ticks remain.
    auto remaining = [&deadline]() { return static_cast<SInt32>(deadline - TickCount()); };
    OSErr result = noErr;
    EventRecord ev{};
    SInt32 sleep = 0;
    RgnHandle region = nullptr;
    // The idle procedure is called once with an empty event before the first check, so it can
    // cancel straight away.
    if (idle_proc && idle_proc(&ev, &sleep, &region)) {
        *timeout = remaining() > 0 ? remaining() : 0;
        return errAEWaitCanceled;
    }
    EventMask mask = static_cast<EventMask>(0x8140);
    for (;;) {
        if (!filtered) {
            if (in_front())
                break;
        } else {
            OSErr scan = noErr;
            // Cleared on each pass, so a choice left from an earlier scan is not acted on twice.
            w->taken = nullptr;
            w->code = noErr;
            const bool hit = lg_eppc_getspecifichighlevelevent(&event_filter, w, &scan);
            if (hit && w->taken) {
                EventRecord taken{};
                // The filter's findings are copied out before the event leaves the queue, and the
                // message pointer is not used after that.
                const HighLevelEventMsg *msg = w->taken;
                const OSErr code = w->code;
                const bool process = w->process;
                lg_eppc_take_event(msg, &taken);
                if (process) {
                    // Runs a normal dispatch from inside the wait. Its result is dropped and the
                    // deadline does not change.
                    lg_ae_aeprocessappleevent(&taken);
                } else if (code == kFilterRestart) {
                    // The other side asked for more time, so the full original span starts again
                    // from now.
                    deadline = TickCount() + static_cast<UInt32>(span);
                } else if (code == kFilterGoOn) {
                    /* Interaction granted elsewhere: keep waiting. */
                } else {
                    UInt32 cls = static_cast<UInt32>(taken.message);
                    // Success covers both an answer and a receipt. The class tells them apart,
                    // since an answer still has a body to fetch and a receipt is complete.
                    result = code == noErr && cls == kCoreEventClass ? accept_reply(w->reply) : code;
                    break;
                }
            }
        }
        // Time is checked after the scan, so even a timeout of 0 looks at the queue or the front
        // process once.
        const SInt32 left = remaining();
        if (left <= 0) {
            result = errAETimeout;
            break;
        }
        // Without an idle procedure the mask is empty: the call gives up time but takes no events
        // that nobody would handle.
        EventMask m = idle_proc ? mask : 0;
        // Flips one bit per pass, so the idle procedure's mask alternates between 0x8140 and
        // 0x8100.
        mask = static_cast<EventMask>(mask ^ 0x40);
        WaitNextEvent(m, &ev, left < 1 ? static_cast<UInt32>(left) : 1, nullptr);
        if (idle_proc && idle_proc(&ev, &sleep, &region)) {
            result = errAEWaitCanceled;
            break;
        }
    }
    const SInt32 left = remaining();
    *timeout = left > 0 ? left : 0;
    return result;
}

/* Posts an event to its address through the high-level event queue. */
OSErr post_event(const AppleEvent *event, AESendMode mode, AESendPriority priority, SInt32 timeout,
                 AEFilterUPP filter)
{
    Handle h = event->dataHandle;
    const DescType atype = lg_ae_read<DescType>(h, LG_AE_FIELD(addressType));
    const Size asize = static_cast<Size>(lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)));
    const Size size = GetHandleSize(h);
    if (kAEHeaderSize + asize > size)
        return errAECorruptData;
    // Copied out of the handle because the coercions below may move memory.
    std::vector<UInt8> receiver(reinterpret_cast<UInt8 *>(*h) + kAEHeaderSize,
                                reinterpret_cast<UInt8 *>(*h) + kAEHeaderSize + asize);
    UInt32 options = 0;
    // Address types that the queue takes directly. For other types the order matters: the first
    // kind the address can be coerced to is used.
    const struct {
        DescType type;
        UInt32 option;
    } kinds[] = {{typeProcessSerialNumber, receiverIDisPSN},
                 {kTargetIDType, receiverIDisTargetID},
                 {typeSessionID, receiverIDisSessionID},
                 {typeApplSignature, receiverIDisSignature}};
    for (const auto &k : kinds)
        if (atype == k.type)
            options = k.option;
    if (!options) {
        for (const auto &k : kinds) {
            AEDesc d{};
            if (lg_ae_aecoerceptr(atype, receiver.data(), asize, k.type, &d) == noErr) {
                receiver = handle_bytes(d.dataHandle);
                lg_ae_aedisposedesc(&d);
                options = k.option;
                break;
            }
        }
        if (!options)
            return errAEUnknownAddressType;
    }
    /* The receiver is read at its full width. */
    receiver.resize(std::max<std::size_t>(receiver.size(), sizeof(TargetID)), 0);
    if (mode & kAEWantReceipt)
        options |= nReturnReceipt;
    if (priority == kAEHighPriority)
        options |= kHighLevelPriority;
    const AEEventID id = lg_ae_read<AEEventID>(h, LG_AE_FIELD(eventID));
    EventRecord record{};
    record.what = kHighLevelEvent;
    // Class and ID travel in the event record, not in the body: an ID of 0x616E7372 is sent as v =
    // 0x616E and h = 0x7372, which event_filter and lg_ae_aeprocessappleevent join again.
    record.message = lg_ae_read<AEEventClass>(h, LG_AE_FIELD(eventClass));
    record.where.v = static_cast<SInt16>(id >> 16);
    record.where.h = static_cast<SInt16>(id & 0xFFFF);
    record.modifiers = static_cast<EventModifiers>(mode & 1);
    // The body starts at the marker, after the address padded to an even length: a five-byte
    // address takes six bytes.
    const Size marker = kAEHeaderSize + lg_ae_even(asize);
    Size length = size - marker;
    std::vector<UInt8> message;
    // A body of twelve bytes or fewer is sent as an empty message, and the receiver then builds a
    // fresh event of the same class and ID.
    if (length >= 13)
        message.assign(reinterpret_cast<UInt8 *>(*h) + marker, reinterpret_cast<UInt8 *>(*h) + size);
    // The return ID is sent as the message refcon. Receivers write it back into the header and
    // waiting senders match on it.
    const UInt32 refcon = static_cast<UInt32>(lg_ae_read<SInt32>(h, LG_AE_FIELD(returnID)));
    OSErr err = noErr;
    // Tries a second time at most, and just for a closed session that may be reopened.
    for (int attempt = 0; attempt < 2; ++attempt) {
        err = lg_eppc_posthighlevelevent(&record, receiver.data(), refcon, message.data(),
                                         static_cast<UInt32>(message.size()), options);
        if (err != kSessionClosed || (mode & kAEDontReconnect))
            break;
    }
    if (err == noErr && (options & nReturnReceipt)) {
        // Waits for the receipt on a copy of the timeout, so the time spent here is not taken from
        // a later wait for the answer. There is no idle procedure during this wait.
        WaitRecord w{static_cast<SInt32>(refcon), nullptr, filter, nullptr, noErr, false};
        SInt32 left = timeout;
        err = wait_for(&left, nullptr, true, &w);
    }
    return err;
}

// True just for the address form { 0, kCurrentProcess }. The type, size and block length are
// tested before the serial number is read.
bool is_direct(Handle h)
{
    if (lg_ae_read<DescType>(h, LG_AE_FIELD(addressType)) != typeProcessSerialNumber ||
        lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)) != sizeof(ProcessSerialNumber) ||
        GetHandleSize(h) < kAEHeaderSize + static_cast<Size>(sizeof(ProcessSerialNumber)))
        return false;
    const auto psn = lg_ae_read<ProcessSerialNumber>(h, kAEHeaderSize);
    return psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess;
}

// Asks for the size alone, so the test copies no data and leaves the event as it is.
bool has_param(const AppleEvent *e, AEKeyword key)
{
    DescType t;
    Size n;
    return lg_ae_aesizeofparam(e, key, &t, &n) == noErr;
}

} // namespace

/* ---- Between the halves ------------------------------------------------------- */

namespace {

void dispose_chain(Handle head)
{
    while (head) {
        // The link must be read before its entry is disposed of.
        Handle next = entry_of(head)->next;
        DisposeHandle(head);
        head = next;
    }
}

void dispose_table(Table *t)
{
    dispose_chain(t->events);
    dispose_chain(t->coercions);
    *t = Table{};
}

} // namespace

// Returns to the state before first use; the next call that needs a table creates it again.
// Lookups here do not create tables. Replies and events still linked from the globals are
// forgotten, not disposed of.
void lg_ae_reset()
{
    if (Table *t = table(true, false))
        dispose_table(t);
    if (sys_handle)
        DisposeHandle(sys_handle);
    sys_handle = nullptr;
    if (AppGlobals *g = app(false))
        dispose_table(&g->table);
    if (app_handle)
        DisposeHandle(app_handle);
    app_handle = nullptr;
}

SInt32 lg_ae_return_id(SInt32 requested)
{
    if (requested != kAutoGenerateReturnID)
        return requested;
    AppGlobals *g = app(false);
    // Without globals there is no counter. Random() gives -32767 to 32767, so the ID falls between
    // 98305 and 163839 and also stays out of the 16-bit range.
    if (!g)
        return Random() + 0x20000;
    // Wraps before the counter can reach 0xFFFFFFFF, which as a signed value is the request for an
    // automatic ID. After the wrap the next ID is 0x10001.
    if (g->returnCounter >= 0xFFFF0000u)
        g->returnCounter = 0x10000;
    return static_cast<SInt32>(++g->returnCounter);
}

// Uses the application table alone. The result tells whether a handler is set; the handler's own
// error is dropped.
bool lg_ae_call_special(AEKeyword key, const AppleEvent *event)
{
    const int slot = special_slot(key);
    Table *t = table(false, false);
    if (slot < 0 || !t || !t->special[slot])
        return false;
    AppleEvent none{typeNull, nullptr};
    call_event_handler(t->special[slot], event, &none, 0);
    return true;
}

// Takes a reply off the waiting chain without disposing of it. A handle that is not on the chain
// leaves everything unchanged.
void lg_ae_unlink_waiting(Handle event)
{
    AppGlobals *g = app(false);
    if (!g)
        return;
    // The first slot is in the globals and later ones are inside the headers of the waiting
    // replies, so the same assignment unlinks either. The removed reply's link is cleared after it
    // has been copied.
    for (Handle *at = &g->waiting; *at; at = reinterpret_cast<Handle *>(**at + LG_AE_FIELD(nextWaiting))) {
        if (*at == event) {
            *at = lg_ae_read<Handle>(event, LG_AE_FIELD(nextWaiting));
            lg_ae_write<Handle>(event, LG_AE_FIELD(nextWaiting), nullptr);
            return;
        }
    }
}

/* ---- Handler tables ------------------------------------------------------------ */

OSErr lg_ae_aeinstalleventhandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                                  SRefCon refcon, Boolean isSysHandler)
{
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    return install(&t->events, eventClass, eventID, reinterpret_cast<std::uintptr_t>(handler), refcon);
}

// Removal goes by class and ID; the handler argument is ignored.
OSErr lg_ae_aeremoveeventhandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP,
                                 Boolean isSysHandler)
{
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    return remove_entry(&t->events, eventClass, eventID);
}

// Matches the keys exactly: a handler installed with wildcards is found by asking for '****', not
// for an event it would serve. Either output pointer may be null.
OSErr lg_ae_aegeteventhandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP *handler,
                              SRefCon *refcon, Boolean isSysHandler)
{
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    Handle h = find_exact(&t->events, eventClass, eventID);
    if (!h)
        return errAEHandlerNotFound;
    if (handler)
        *handler = reinterpret_cast<AEEventHandlerUPP>(entry_of(h)->proc);
    if (refcon)
        *refcon = entry_of(h)->refcon;
    return noErr;
}

OSErr lg_ae_aeinstallcoercionhandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                                     SRefCon refcon, Boolean fromTypeIsDesc, Boolean isSysHandler)
{
    const auto proc = reinterpret_cast<std::uintptr_t>(handler);
    // Bit 0 is needed for the descriptor flag, so an odd address cannot be stored.
    if (proc & 1)
        return paramErr;
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    return install(&t->coercions, fromType, toType, proc | (fromTypeIsDesc ? 1 : 0), refcon);
}

OSErr lg_ae_aeremovecoercionhandler(DescType fromType, DescType toType, AECoercionHandlerUPP handler,
                                    Boolean isSysHandler)
{
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    Handle h = find_exact(&t->coercions, fromType, toType);
    if (!h)
        return errAEHandlerNotFound;
    // An entry whose handler takes a descriptor is removed just when the caller passes -2 as the
    // handler; otherwise it is reported as not found. For pointer-form entries the argument is not
    // compared.
    if ((entry_of(h)->proc & 1) && reinterpret_cast<std::intptr_t>(handler) != -2)
        return errAEHandlerNotFound;
    return remove_entry(&t->coercions, fromType, toType);
}

OSErr lg_ae_aegetcoercionhandler(DescType fromType, DescType toType, AECoercionHandlerUPP *handler,
                                 SRefCon *refcon, Boolean *fromTypeIsDesc, Boolean isSysHandler)
{
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    Handle h = find_exact(&t->coercions, fromType, toType);
    if (!h)
        return errAEHandlerNotFound;
    const HandlerEntry e = *entry_of(h);
    // The flag bit is split off again, so the caller gets the address it installed, with the flag
    // reported separately.
    if (handler)
        *handler = reinterpret_cast<AECoercionHandlerUPP>(e.proc & ~std::uintptr_t{1});
    if (refcon)
        *refcon = e.refcon;
    if (fromTypeIsDesc)
        *fromTypeIsDesc = (e.proc & 1) ? 1 : 0;
    return noErr;
}

OSErr lg_ae_aeinstallspecialhandler(AEKeyword functionClass, AEEventHandlerUPP handler, Boolean isSysHandler)
{
    const int slot = special_slot(functionClass);
    if (slot < 0)
        return errAENotASpecialFunction;
    const auto proc = reinterpret_cast<std::uintptr_t>(handler);
    // Null would look like an empty slot, so clearing a slot has to go through the remove
    // function.
    if (!proc || (proc & 1))
        return paramErr;
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    t->special[slot] = proc;
    return noErr;
}

OSErr lg_ae_aeremovespecialhandler(AEKeyword functionClass, AEEventHandlerUPP handler, Boolean isSysHandler)
{
    const int slot = special_slot(functionClass);
    if (slot < 0)
        return errAENotASpecialFunction;
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    const auto proc = reinterpret_cast<std::uintptr_t>(handler);
    // A null handler clears the slot whatever is in it, and a matching one clears it too. A
    // different handler leaves the slot alone, and the call still returns noErr.
    if (!proc || proc == t->special[slot])
        t->special[slot] = 0;
    return noErr;
}

OSErr lg_ae_aegetspecialhandler(AEKeyword functionClass, AEEventHandlerUPP *handler, Boolean isSysHandler)
{
    const int slot = special_slot(functionClass);
    if (slot < 0)
        return errAENotASpecialFunction;
    Table *t = table(isSysHandler);
    if (!t)
        return mem_error();
    // An empty slot gives the same error as a key that is not special.
    if (!t->special[slot])
        return errAENotASpecialFunction;
    if (handler)
        *handler = reinterpret_cast<AEEventHandlerUPP>(t->special[slot]);
    return noErr;
}

OSErr lg_ae_aesetinteractionallowed(AEInteractAllowed level)
{
    AppGlobals *g = app();
    if (!g)
        return mem_error();
    g->interaction = static_cast<UInt8>(level);
    return noErr;
}

OSErr lg_ae_aegetinteractionallowed(AEInteractAllowed *level)
{
    // Creates the globals if needed, so an application that has not set a level reads the initial
    // value of 1.
    AppGlobals *g = app();
    if (!g)
        return mem_error();
    if (level)
        *level = static_cast<AEInteractAllowed>(g->interaction);
    return noErr;
}

/* ---- Dispatch ------------------------------------------------------------------- */

OSErr lg_ae_aeeventhandler(const AppleEvent *event, AppleEvent *reply, SRefCon)
{
    if (!is_event(event))
        return errAENotAEDesc;
    // Application handlers come first. One that returns errAEEventNotHandled passes the event on
    // to the system table, which is not created just for this lookup.
    OSErr r = dispatch_in(table(false), event, reply);
    if (r == errAEEventNotHandled)
        r = dispatch_in(table(true, false), event, reply);
    return r;
}

/* ---- Coercion ------------------------------------------------------------------- */

OSErr lg_ae_aecoerceptr(DescType typeCode, const void *dataPtr, Size dataSize, DescType toType, AEDesc *result)
{
    if (!result)
        return paramErr;
    // Set before the argument checks and the handler call, so a failure from here on leaves the
    // caller a descriptor that can be disposed of.
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    if (dataSize < 0 || (dataSize > 0 && !dataPtr))
        return paramErr;
    OSErr err;
    if (Handle h = coercion_handler(typeCode, toType))
        err = call_coercion(h, nullptr, typeCode, dataPtr, dataSize, toType, result);
    else
        err = coerce_data(typeCode, dataPtr, dataSize, toType, result);
    if (err != noErr)
        lg_ae_aedisposedesc(result);
    return err;
}

// Tries an installed handler first, then the cases that need the descriptor's structure, and hands
// the rest to coerce_data as plain bytes.
OSErr lg_ae_aecoercedesc(const AEDesc *desc, DescType toType, AEDesc *result)
{
    if (!desc || !result)
        return paramErr;
    // The source is copied before result is cleared, so it can still be read when both pointers
    // name the same descriptor.
    const AEDesc src = *desc;
    result->descriptorType = typeNull;
    result->dataHandle = nullptr;
    OSErr err;
    if (Handle h = coercion_handler(src.descriptorType, toType)) {
        err = call_coercion(h, &src, 0, nullptr, 0, toType, result);
    } else if (src.descriptorType == toType || toType == typeWildCard) {
        err = lg_ae_aeduplicatedesc(&src, result);
    } else if (src.descriptorType == typeAEList) {
        SInt32 n = 0;
        err = lg_ae_aecountitems(&src, &n);
        if (err == noErr)
            err = n == 1 ? lg_ae_aegetnthdesc(&src, 1, toType, nullptr, result) : static_cast<OSErr>(errAECoercionFail);
    } else if (src.descriptorType == typeAERecord) {
        err = lg_ae_aeduplicatedesc(&src, result);
        // The word at offset 12 ends at byte 16, so a shorter block cannot take the new type.
        if (err == noErr && result->dataHandle && GetHandleSize(result->dataHandle) >= 16) {
            // The type is stored in the data as well as in the descriptor, and the two have to
            // change together.
            lg_ae_write<OSType>(result->dataHandle, 12, toType);
            result->descriptorType = toType;
        } else if (err == noErr) {
            err = errAECorruptData;
        }
    } else if (src.descriptorType == typeAppleEvent && toType == typeAppParameters) {
        if (!is_event(&src))
            return errAENotAEDesc;
        Handle h = src.dataHandle;
        const Size from = kAEHeaderSize + static_cast<Size>(lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)));
        const Size size = GetHandleSize(h);
        if (from > size)
            return errAECorruptData;
        // The size of the fixed part is the offset of the message buffer, so padding at the end of
        // the structure does not get into the output.
        const Size head = static_cast<Size>(offsetof(AppParameters, messageBuffer));
        std::vector<UInt8> bytes(static_cast<std::size_t>(head + size - from), 0);
        AppParameters p{};
        p.theMsgEvent.what = kHighLevelEvent;
        p.theMsgEvent.message = lg_ae_read<AEEventClass>(h, LG_AE_FIELD(eventClass));
        p.theMsgEvent.when = TickCount();
        const AEEventID id = lg_ae_read<AEEventID>(h, LG_AE_FIELD(eventID));
        p.theMsgEvent.where.v = static_cast<SInt16>(id >> 16);
        p.theMsgEvent.where.h = static_cast<SInt16>(id & 0xFFFF);
        p.eventRefCon = static_cast<UInt32>(lg_ae_read<SInt32>(h, LG_AE_FIELD(returnID)));
        p.messageLength = static_cast<UInt32>(size - from);
        std::memcpy(bytes.data(), &p, static_cast<std::size_t>(head));
        std::memcpy(bytes.data() + head, *h + from, static_cast<std::size_t>(size - from));
        err = new_desc(typeAppParameters, bytes.data(), static_cast<Size>(bytes.size()), result);
    } else if (src.descriptorType == typeAlias && toType == typeFSS) {
        FSSpec spec{};
        Boolean changed = false;
        err = ResolveAlias(nullptr, reinterpret_cast<AliasHandle>(src.dataHandle), &spec, &changed);
        // A file that is not found gets a second try, once interaction with the user is permitted;
        // if it is refused, the original error stands.
        if (err == fnfErr && lg_ae_aeinteractwithuser(kAEDefaultTimeout, nullptr, nullptr) == noErr)
            err = ResolveAlias(nullptr, reinterpret_cast<AliasHandle>(src.dataHandle), &spec, &changed);
        if (err == noErr)
            err = new_desc(typeFSS, &spec, sizeof spec, result);
    } else {
        const std::vector<UInt8> bytes = handle_bytes(src.dataHandle);
        err = coerce_data(src.descriptorType, bytes.data(), static_cast<Size>(bytes.size()), toType, result);
    }
    if (err != noErr)
        lg_ae_aedisposedesc(result);
    return err;
}

/* ---- Sending ---------------------------------------------------------------------- */

OSErr lg_ae_aesend(const AppleEvent *event, AppleEvent *reply, AESendMode sendMode, AESendPriority priority,
                   SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc)
{
    if (!is_event(event))
        return errAENotAEDesc;
    // Reply may name the same descriptor as event and is cleared just below, so the work goes on
    // with this copy.
    const AppleEvent ev = *event;
    Handle h = ev.dataHandle;
    // The low four bits of the mode choose the kind of reply. The interaction bits and the other
    // flags are read from sendMode itself.
    const SInt32 mode = sendMode & 15;
    if (mode < kAENoReply || mode > kAEWaitReply)
        return errAEUnknownSendMode;
    if (reply) {
        reply->descriptorType = typeNull;
        reply->dataHandle = nullptr;
    }

    OSType level;
    switch (sendMode & 0x70) {
    case 0x10:
    case 0x50:
        level = kAENeverInteract;
        break;
    case 0x20:
        level = kAECanInteract;
        break;
    case 0x30:
        level = kAEAlwaysInteract;
        break;
    case 0x60:
        level = kAECanSwitchLayer;
        break;
    case 0x70:
        level = kAEAlwaysSwitchLayer;
        break;
    // No interaction level was asked for. A target at a remote location gets never; otherwise it
    // depends on whether the sender waits for the answer. The address size is checked before the
    // target is read.
    default: {
        bool remote = false;
        if (lg_ae_read<DescType>(h, LG_AE_FIELD(addressType)) == kTargetIDType &&
            lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)) >= sizeof(TargetID))
            remote = lg_ae_read<TargetID>(h, kAEHeaderSize).location.locationKindSelector != 0;
        level = remote ? kAENeverInteract : mode == kAEWaitReply ? kAECanSwitchLayer : kAECanInteract;
        break;
    }
    }
    DescType t;
    Size n;
    // kAECanInteract is not written, because lg_ae_aeinteractwithuser assumes it when the
    // attribute is missing. A level already in the event is kept.
    if (level != kAECanInteract && lg_ae_aesizeofattribute(&ev, keyInteractLevelAttr, &t, &n) != noErr) {
        const OSErr err = lg_ae_aeputattributeptr(&ev, keyInteractLevelAttr, typeEnumerated, &level, 4);
        if (err != noErr)
            return err;
    }

    const SInt32 timeout = adjust_timeout(timeOutInTicks);
    AppleEvent r{typeNull, nullptr};
    OSErr err = noErr;
    bool direct = is_direct(h);
    if (direct) {
        if (mode != kAENoReply) {
            err = make_reply(&ev, &r);
            if (err != noErr)
                return err;
            lg_ae_write<UInt8>(r.dataHandle, LG_AE_FIELD(inDispatch), 1);
        }
        // lg_ae_aeresumethecurrentevent disposes of its own copies of both descriptors, while this
        // function goes on using the same handles afterwards. inDispatch marks the event and the
        // reply for just that span.
        lg_ae_write<UInt8>(h, LG_AE_FIELD(inDispatch), 1);
        // With more than 32 parameters the readBits field holds a handle, which must be disposed
        // of before the field is cleared for the new dispatch. Up to 32 it is a plain value.
        const SInt32 count = lg_ae_read<SInt32>(h, LG_AE_FIELD(paramCount));
        const std::uintptr_t bits = lg_ae_read<std::uintptr_t>(h, LG_AE_FIELD(readBits));
        if (count > 32 && bits)
            DisposeHandle(reinterpret_cast<Handle>(bits));
        lg_ae_write<std::uintptr_t>(h, LG_AE_FIELD(readBits), 0);
        // -1 selects the standard dispatch through the handler tables.
        err = lg_ae_aeresumethecurrentevent(&ev, &r, reinterpret_cast<AEEventHandlerUPP>(-1), 0);
        /* The event stays the caller's whatever the handler did. */
        if (is_event(&ev))
            lg_ae_write<UInt8>(h, LG_AE_FIELD(inDispatch), 0);
        if (r.dataHandle)
            lg_ae_write<UInt8>(r.dataHandle, LG_AE_FIELD(inDispatch), 0);
        // This error means that the handler suspended the event, so the reply is not finished and
        // is marked as pending.
        if (err == errAETimeout && r.dataHandle)
            lg_ae_write<UInt8>(r.dataHandle, LG_AE_FIELD(replyPending), 1);
    } else {
        if (mode != kAENoReply) {
            // Either parameter tells the receiver that an answer is wanted;
            // lg_ae_aeprocessappleevent builds a reply when it finds one of them. A timeout of 0
            // can't carry that message, so the second key is used.
            if (timeout != 0) {
                err = lg_ae_aeputparamptr(&ev, keyTimeoutAttr, typeLongInteger, &timeout, 4);
            } else {
                err = lg_ae_aeputparamptr(&ev, keyReplyRequestedAttr, typeTrue, nullptr, 0);
            }
            if (err != noErr)
                return err;
        }
        err = post_event(&ev, sendMode, priority, timeout, filterProc);
        if (err == noErr && mode == kAEWaitReply) {
            // The reply needs an address to be created. Zeros serve until accept_reply or a late
            // arrival writes the real sender over them.
            std::vector<UInt8> nowhere(sizeof(TargetID), 0);
            AEAddressDesc target{};
            err = new_desc(kTargetIDType, nowhere.data(), static_cast<Size>(nowhere.size()), &target);
            if (err == noErr)
                err = lg_ae_aecreateappleevent(kCoreEventClass, kAEAnswer, &target, 0, 0, &r);
            lg_ae_aedisposedesc(&target);
            if (err != noErr)
                return err;
            // Set before waiting, since the return ID is what ties the answer to this reply.
            lg_ae_write<SInt32>(r.dataHandle, LG_AE_FIELD(returnID), header_word(&ev, LG_AE_FIELD(returnID)));
            lg_ae_write<SInt32>(r.dataHandle, LG_AE_FIELD(refcon), header_word(&ev, LG_AE_FIELD(refcon)));
            lg_ae_write<UInt8>(r.dataHandle, LG_AE_FIELD(replyPending), 1);
            SInt32 left = timeout;
            WaitRecord w{header_word(&ev, LG_AE_FIELD(returnID)), &r, filterProc, nullptr, noErr, false};
            err = wait_for(&left, idleProc, true, &w);
            if (err == errAETimeout) {
                AppGlobals *g = app();
                // The unanswered reply goes to the front of the waiting chain, so an answer that
                // arrives later is still written into this handle.
                if (g) {
                    lg_ae_write<Handle>(r.dataHandle, LG_AE_FIELD(nextWaiting), g->waiting);
                    g->waiting = r.dataHandle;
                }
            } else if (err == noErr) {
                lg_ae_write<UInt8>(r.dataHandle, LG_AE_FIELD(replyPending), 0);
            }
        }
    }
    // After a timeout the reply is kept; after other errors it holds nothing usable and is
    // released before the result is stored.
    if (err != noErr && err != errAETimeout)
        lg_ae_aedisposedesc(&r);
    if (reply)
        *reply = r;
    else
        lg_ae_aedisposedesc(&r);
    return err;
}

/* ---- Receiving -------------------------------------------------------------------- */

OSErr lg_ae_aeprocessappleevent(const EventRecord *event)
{
    if (!event)
        return paramErr;
    const EventRecord record = *event;
    TargetID sender{};
    UInt32 refcon = 0, length = 0;
    // Learns the length and the sender first, without a buffer. bufferIsSmall then just says that
    // there is a body to fetch.
    OSErr err = lg_eppc_accepthighlevelevent(&sender, &refcon, nullptr, &length);
    if (err != noErr && err != bufferIsSmall)
        return err;
    const AEEventClass cls = static_cast<AEEventClass>(record.message);
    const AEEventID id = static_cast<UInt32>(static_cast<UInt16>(record.where.v)) << 16 |
                         static_cast<UInt16>(record.where.h);

    Handle h = nullptr;
    bool awaited = false;
    if (cls == kCoreEventClass && id == kAEAnswer) {
        AppGlobals *g = app(false);
        // The refcon carries the return ID, so the late answer finds the reply its sender already
        // holds.
        for (Handle w = g ? g->waiting : nullptr; w; w = lg_ae_read<Handle>(w, LG_AE_FIELD(nextWaiting))) {
            if (lg_ae_read<SInt32>(w, LG_AE_FIELD(returnID)) == static_cast<SInt32>(refcon)) {
                h = w;
                awaited = true;
                break;
            }
        }
    }
    const Size address = static_cast<Size>(sizeof(TargetID));
    if (h) {
        // The waiting handle is reused and resized rather than replaced, because the application's
        // reply descriptor still points at it.
        SetHandleSize(h, kAEHeaderSize + address + static_cast<Size>(length));
        err = MemError();
    } else if (length == 0) {
        AEAddressDesc target{};
        err = new_desc(kTargetIDType, &sender, address, &target);
        AppleEvent made{};
        if (err == noErr)
            err = lg_ae_aecreateappleevent(cls, id, &target, 0, 0, &made);
        lg_ae_aedisposedesc(&target);
        if (err == noErr) {
            h = made.dataHandle;
            lg_ae_write<SInt32>(h, LG_AE_FIELD(returnID), static_cast<SInt32>(refcon));
            lg_eppc_accepthighlevelevent(nullptr, &refcon, nullptr, &length);
        }
    } else {
        h = NewHandleClear(kAEHeaderSize + address + static_cast<Size>(length));
        err = h ? static_cast<OSErr>(noErr) : mem_error();
    }
    if (err == noErr && length > 0) {
        if (!awaited) {
            /* The flat form starts at the marker: the header's words come
             * from the event record. */
            lg_ae_write<AEEventClass>(h, LG_AE_FIELD(eventClass), cls);
            lg_ae_write<AEEventID>(h, LG_AE_FIELD(eventID), id);
            lg_ae_write<SInt32>(h, LG_AE_FIELD(returnID), static_cast<SInt32>(refcon));
        }
        lg_ae_write<DescType>(h, LG_AE_FIELD(addressType), kTargetIDType);
        lg_ae_write<UInt32>(h, LG_AE_FIELD(addressSize), static_cast<UInt32>(address));
        std::memcpy(*h + kAEHeaderSize, &sender, sizeof sender);
        // The state is saved and put back instead of simply unlocking, because a waiting reply's
        // handle may have been locked already.
        const SInt8 state = HGetState(h);
        HLock(h);
        err = lg_eppc_accepthighlevelevent(nullptr, &refcon, *h + kAEHeaderSize + address, &length);
        HSetState(h, state);
        if (err == noErr)
            err = lg_ae_validate(h);
    }

    if (awaited) {
        // A waiting reply is finished in either case, so it leaves the chain and stops being
        // pending even if the fetch failed. A parameter count of -1 then marks its contents as
        // unusable.
        lg_ae_unlink_waiting(h);
        lg_ae_write<UInt8>(h, LG_AE_FIELD(replyPending), 0);
        if (err != noErr)
            lg_ae_write<SInt32>(h, LG_AE_FIELD(paramCount), -1);
        const AppleEvent replyDesc{typeAppleEvent, h};
        // Lets the application's unblock handler know that the reply has changed. The result of
        // having no such handler is ignored.
        lg_ae_call_special(keyUnblockFunction, &replyDesc);
        return err;
    }
    if (!h)
        return err;
    AppleEvent ev{typeAppleEvent, h};
    // The message arrived but is not a valid event. The application's special handler may look at
    // the raw bytes; the block is then released and the error is returned in either case.
    if (err != noErr) {
        Table *t = table(false, false);
        const int slot = special_slot(keyNonAppleEvent);
        if (t && t->special[slot]) {
            if (auto p = checked<NonAppleEventProc>(t->special[slot])) {
                // A copy, since the handler may move memory while it reads the buffer.
                std::vector<UInt8> message(length);
                if (length)
                    std::memcpy(message.data(), *h + kAEHeaderSize + address, length);
                p(&record, static_cast<SInt32>(refcon), cls, id, reinterpret_cast<Ptr>(message.data()),
                  static_cast<Size>(length));
            }
        }
        DisposeHandle(h);
        return err;
    }
    AppleEvent reply{typeNull, nullptr};
    // A reply is built just when the sender asked for one; otherwise handlers get a reply of type
    // typeNull.
    if (has_param(&ev, keyTimeoutAttr) || has_param(&ev, keyReplyRequestedAttr)) {
        err = make_reply(&ev, &reply);
        if (err != noErr) {
            lg_ae_aedisposedesc(&ev);
            return err;
        }
    }
    // From here the resume call takes care of both descriptors: it posts the reply and disposes of
    // them unless the handler suspends the event.
    return lg_ae_aeresumethecurrentevent(&ev, &reply, reinterpret_cast<AEEventHandlerUPP>(-1), 0);
}

/* ---- Current event ------------------------------------------------------------------ */

OSErr lg_ae_aeresumethecurrentevent(const AppleEvent *event, const AppleEvent *reply, AEEventHandlerUPP dispatcher,
                                    SRefCon refcon)
{
    if (!is_event(event))
        return errAENotAEDesc;
    AppleEvent ev = *event;
    AppleEvent rep = reply ? *reply : AppleEvent{typeNull, nullptr};
    Handle h = ev.dataHandle;
    lg_ae_write<UInt32>(h, LG_AE_FIELD(resumed), 0);
    lg_ae_aesetthecurrentevent(&ev);
    // Read before the dispatch because the handler may dispose of the event. A serial-number
    // address marks a direct send, whose reply goes back through memory instead of being posted.
    const bool queued = lg_ae_read<DescType>(h, LG_AE_FIELD(addressType)) != typeProcessSerialNumber;
    const ProcessSerialNumber front = lg_ae_read<ProcessSerialNumber>(h, LG_AE_FIELD(frontProcess));

    OSErr err = noErr;
    // -1 means the standard tables and 0 means no handler, which just finishes the event. Other
    // values are the address of a handler, called with refcon.
    const auto proc = reinterpret_cast<std::intptr_t>(dispatcher);
    if (proc == -1)
        err = lg_ae_aeeventhandler(&ev, &rep, refcon);
    else if (proc != 0)
        err = call_event_handler(static_cast<std::uintptr_t>(proc), &ev, &rep, refcon);

    AppGlobals *g = app();
    // An event that is no longer on top was suspended by its handler. Then nothing is posted or
    // disposed of here, and the event is finished by a later call.
    if (g && g->current == h) {
        // A failed dispatch is reported to the sender inside the reply, unless the handler already
        // put its own error number there.
        if (err != noErr && rep.dataHandle && !has_param(&rep, keyErrorNumber)) {
            const SInt32 code = err;
            lg_ae_aeputparamptr(&rep, keyErrorNumber, typeLongInteger, &code, 4);
        }
        if (queued && is_event(&rep)) {
            const OSErr posted = post_event(&rep, kAENoReply, kAENormalPriority, 0, nullptr);
            // An error from the handler takes precedence over one from posting the reply.
            if (err == noErr)
                err = posted;
        }
        lg_ae_aedisposedesc(&rep);
        // The event has to leave the stack before it is disposed of, because the link to the
        // previous current event is stored in its header.
        lg_ae_aesuspendthecurrentevent(&ev);
        lg_ae_aedisposedesc(&ev);
    } else if (!queued) {
        // Tells lg_ae_aesend that the answer is still to come. A suspended event from the queue
        // keeps the dispatcher's result.
        err = errAETimeout;
    }
    // If the event's header recorded a front process, that process is brought to the front again.
    if (front.highLongOfPSN || front.lowLongOfPSN)
        lg_process_setfrontprocess(&front);
    return err;
}

void lg_ae_aesetthecurrentevent(const AppleEvent *event)
{
    AppGlobals *g = app();
    if (!g || !is_event(event))
        return;
    // Pushes the event: the old top is saved in the new event's header before it is replaced.
    lg_ae_write<Handle>(event->dataHandle, LG_AE_FIELD(previousCurrent), g->current);
    g->current = event->dataHandle;
}

OSErr lg_ae_aesuspendthecurrentevent(const AppleEvent *event)
{
    if (!is_event(event))
        return errAENotAEDesc;
    AppGlobals *g = app();
    // Pops the event just when it is on top. Any other valid event leaves the stack unchanged, and
    // the call still succeeds.
    if (g && g->current == event->dataHandle)
        g->current = lg_ae_read<Handle>(event->dataHandle, LG_AE_FIELD(previousCurrent));
    return noErr;
}

OSErr lg_ae_aegetthecurrentevent(AppleEvent *event)
{
    if (!event)
        return paramErr;
    AppGlobals *g = app();
    // The descriptor refers to the live event rather than a copy, so it shares its handle with the
    // dispatch in progress. Without a current event it becomes a null descriptor.
    event->dataHandle = g ? g->current : nullptr;
    event->descriptorType = event->dataHandle ? typeAppleEvent : typeNull;
    return noErr;
}

// Posts a 'wait' message to the process that expects this reply. There event_filter recognizes it
// by the return ID, and wait_for restarts its deadline.
OSErr lg_ae_aeresettimer(const AppleEvent *reply)
{
    if (!is_event(reply))
        return errAEReplyNotValid;
    Handle h = reply->dataHandle;
    // Just an answer addressed by session qualifies, which is the form make_reply gives to a
    // sender known by target ID.
    if (lg_ae_read<AEEventClass>(h, LG_AE_FIELD(eventClass)) != kCoreEventClass ||
        lg_ae_read<AEEventID>(h, LG_AE_FIELD(eventID)) != kAEAnswer ||
        lg_ae_read<DescType>(h, LG_AE_FIELD(addressType)) != typeSessionID ||
        lg_ae_read<UInt32>(h, LG_AE_FIELD(addressSize)) < 4)
        return errAEReplyNotValid;
    // The session takes the first four bytes; the rest is zero padding up to the width of a full
    // target ID.
    std::vector<UInt8> receiver(sizeof(TargetID), 0);
    std::memcpy(receiver.data(), *h + kAEHeaderSize, 4);
    EventRecord record{};
    record.what = kHighLevelEvent;
    record.message = kCoreEventClass;
    record.where.v = static_cast<SInt16>(kAEWait >> 16);
    record.where.h = static_cast<SInt16>(kAEWait & 0xFFFF);
    return lg_eppc_posthighlevelevent(&record, receiver.data(),
                                      static_cast<UInt32>(lg_ae_read<SInt32>(h, LG_AE_FIELD(returnID))), nullptr, 0,
                                      receiverIDisSessionID);
}

// Returns noErr once this process may talk to the user. It checks the current event's permissions,
// then either asks the sender to let it come forward or posts a notification and waits for the
// front.
OSErr lg_ae_aeinteractwithuser(SInt32 timeOutInTicks, NMRecPtr notification, AEIdleUPP idleProc)
{
    SInt32 timeout = adjust_timeout(timeOutInTicks);
    AppGlobals *g = app();
    if (!g)
        return mem_error();
    bool sender_in_front = false;
    AppleEvent sender_event{typeNull, nullptr};
    if (g->current) {
        sender_event = AppleEvent{typeAppleEvent, g->current};
        SInt16 source = 0;
        DescType t;
        Size n;
        // The result is not checked: without the attribute source stays 0 and the permission tests
        // are skipped.
        lg_ae_aegetattributeptr(&sender_event, keyEventSourceAttr, typeShortInteger, &t, &source, 2, &n);
        if (source != 0) {
            OSType level = kAECanInteract;
            if (lg_ae_aegetattributeptr(&sender_event, keyInteractLevelAttr, typeEnumerated, &t, &level, 4, &n) !=
                noErr)
                level = kAECanInteract;
            if (level == kAENeverInteract)
                return errAENoUserInteraction;
            // The levels build on each other: 0 refuses sources 3 and 4, 1 refuses source 4 by the
            // next test, and 2 refuses neither.
            if ((source == 3 || source == 4) && g->interaction == 0)
                return errAENoUserInteraction;
            if (source == 4 && g->interaction < 2)
                return errAENoUserInteraction;
            if (source == 3 && (level == kAECanSwitchLayer || level == kAEAlwaysSwitchLayer))
                sender_in_front = true;
        }
    }
    // Tested after the permission checks, so an event that forbids interaction is refused even
    // when this process is already in front.
    if (in_front())
        return noErr;
    // With no time to wait, neither a message nor a notification is sent.
    if (timeout == 0)
        return errAETimeout;
    if (sender_in_front) {
        /* Ask the sender to let this process come forward. */
        AEAddressDesc address{};
        OSErr err = lg_ae_aegetattributedesc(&sender_event, keyAddressAttr, typeWildCard, &address);
        AppleEvent cans{};
        if (err == noErr)
            err = lg_ae_aecreateappleevent(kCoreEventClass, kAECanSwitchLayer, &address, kAutoGenerateReturnID, 0,
                                           &cans);
        lg_ae_aedisposedesc(&address);
        if (err == noErr) {
            // Tick by which the switch should happen: 15 ticks from now, or the whole timeout when
            // that is shorter. With a timeout of 10 it is 10 ticks from now.
            const UInt32 before = TickCount() + static_cast<UInt32>(timeout < 15 ? timeout : 15);
            lg_ae_aeputparamptr(&cans, kBefore, typeLongInteger, &before, 4);
            AppleEvent none{};
            err = lg_ae_aesend(&cans, &none, kAEWaitReply, kAENormalPriority, timeout, idleProc, nullptr);
            lg_ae_aedisposedesc(&none);
        }
        lg_ae_aedisposedesc(&cans);
        return err;
    }
    // Used when the caller brings no notification. It lives on the stack, so it must be removed
    // again before this function returns.
    NMRec own{};
    NMRecPtr request = notification;
    if (!request) {
        own.qType = nmType;
        own.nmMark = 1;
        request = &own;
    }
    OSErr err = lg_host().nm_install(request);
    if (err != noErr)
        return err;
    WaitRecord w{0, nullptr, nullptr, nullptr, noErr, false};
    // Unfiltered, so it ends when this process is in front, the time is up or the idle procedure
    // cancels. The WaitRecord is a required argument that this path does not read.
    err = wait_for(&timeout, idleProc, false, &w);
    // Runs whatever the outcome of the wait, so the request does not stay installed after a
    // timeout or a cancel.
    lg_host().nm_remove(request);
    return err;
}

/* ---- The Edition Manager ------------------------------------------------- */

OSErr lg_edition_initeditionpackversion(SInt16)
{
    /* Publishing and subscribing are not offered: there is nothing to set
     * up, and an application that asks only checks for success. */
    return noErr;
}
