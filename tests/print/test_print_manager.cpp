/* The Print Manager through _PrGlue: the default record from the System
 * file, its saved form, validation and the page geometry, the job title
 * without a front window, the driver calls, documents and pages, through
 * the real print driver (a spy writes its calls down) and QuickDraw. The
 * job title of a front window and the dialog loop run with their windows
 * in the suite of the print dialogs on the display. */
#include "tests/print/postscript_support.h"
#include "toolbox/core/align.h"
#include "toolbox/core/memory.h"

#include <mac/Memory.h>
#include <mac/Printing.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <tuple>

namespace lorvo_test {
namespace {

/* 'PREC' 0 as the System file must hold it, field by field, big-endian. */
std::vector<UInt8> expected_prec0()
{
    // Fields are appended in saved order, so a byte's index is its offset: the version at 0, the
    // device word at 24, the paper code byte at 61, the first page at 62.
    std::vector<UInt8> b;
    // Splits a word high byte first and also handles negative values: -31 becomes 0xFF 0xE1, its
    // two's complement form.
    auto w = [&b](int v) {
        b.push_back(static_cast<UInt8>((v >> 8) & 0xFF));
        b.push_back(static_cast<UInt8>(v & 0xFF));
    };
    auto by = [&b](int v) { b.push_back(static_cast<UInt8>(v)); };
    w(3);
    for (int v : {0, 72, 72, 0, 0, 728, 552, -31, -30, 761, 582, 0x0347, 1320, 1020})
        w(v);
    by(0);
    by(2);
    for (int v : {0, 72, 72, 0, 0, 728, 552, 1, 0, 100, 0, 0})
        w(v);
    for (int i = 0; i < 6; ++i)
        by(0);
    for (int v : {1, 9999, 1})
        w(v);
    by(0);
    by(0);
    // These four zero words are two 4-byte pointers, at offsets 70 and 74.
    for (int i = 0; i < 4; ++i)
        w(0); /* the idle procedure and the file name */
    w(0);
    by(0);
    by(0);
    // The fields written so far take 82 bytes; the remaining 38 bytes of the record are zero.
    b.resize(120, 0);
    return b;
}

std::vector<UInt8> mac_bytes(Handle h)
{
    // The buffer is larger than the 120-byte record, so a conversion that came out too long shows
    // up as a size difference in the comparison instead of being cut off.
    std::vector<UInt8> out(200);
    const SInt32 n = lg_align_mac_bytes(h, out.data(), static_cast<SInt32>(out.size()));
    // A negative result means the conversion failed. It gives an empty vector, which cannot equal
    // an expected record.
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return out;
}

// Does nothing; the validation test only needs a non-null address to put in the record.
void idle_procedure() {}

class PrintManagerTest : public PostScriptTest {
protected:
    THPrint fresh()
    {
        // Starting from an empty handle means PrintDefault has to size the block itself. The
        // caller owns the handle and disposes of it.
        THPrint h = reinterpret_cast<THPrint>(NewHandle(0));
        PrintDefault(h);
        EXPECT_EQ(PrError(), noErr);
        return h;
    }
    static std::string job_title()
    {
        // A missing resource reads as "(none)", so a failed comparison prints a text instead of
        // dereferencing a null handle.
        Handle h = GetResource(0x53545220, -8189);
        return h ? pstring(reinterpret_cast<ConstStr255Param>(*h)) : "(none)";
    }
};

TEST_F(PrintManagerTest, TheNativeRecordFollowsItsLayoutAndRoundTrips)
{
    // Fatal on mismatch, because the 120-byte arrays and the fixed offsets below depend on this
    // size.
    ASSERT_EQ(lg_align_sizeof(lg_align_STRUCT_TPRINT), 120);
    EXPECT_EQ(static_cast<std::size_t>(lg_align_native_sizeof(lg_align_STRUCT_TPRINT)), sizeof(TPrint));
    /* Every field its own value; the three pointers come over as 0. */
    TPrint native{};
    auto *bytes = reinterpret_cast<UInt8 *>(&native);
    // Byte i gets i * 5 + 3 modulo 256 (3, 8, 13 and so on). As 5 is odd, no value repeats within
    // 256 bytes, so a field written to a neighbour's place is noticed.
    for (std::size_t i = 0; i < sizeof native; ++i)
        bytes[i] = static_cast<UInt8>(i * 5 + 3);
    // The pattern would otherwise leave meaningless addresses in the pointer fields.
    native.prJob.pIdleProc = nullptr;
    native.prJob.pFileName = nullptr;
    native.printX.printExtension = nullptr;
    std::array<UInt8, 120> mac{};
    std::size_t native_size = 0, mac_size = 0;
    ASSERT_TRUE(lg_align_convert(kLgAlignToMac, lg_align_STRUCT_TPRINT, mac.data(), mac.size(), &native,
                                 &native_size, &mac_size));
    EXPECT_EQ(mac_size, 120u);
    // Reads a big-endian word of the saved form whatever the byte order of the host.
    auto be16 = [&mac](std::size_t at) { return static_cast<UInt16>(mac[at] << 8 | mac[at + 1]); };
    /* The published offsets of the saved form. */
    EXPECT_EQ(be16(0), static_cast<UInt16>(native.iPrVersion));
    EXPECT_EQ(be16(12), static_cast<UInt16>(native.prInfo.rPage.bottom));
    EXPECT_EQ(be16(16), static_cast<UInt16>(native.rPaper.top));
    EXPECT_EQ(be16(24), native.prStl.wDev);
    EXPECT_EQ(mac[31], static_cast<UInt8>(native.prStl.feed));
    EXPECT_EQ(be16(46), static_cast<UInt16>(native.prXInfo.iRowBytes));
    EXPECT_EQ(be16(50), static_cast<UInt16>(native.prXInfo.iBandH));
    EXPECT_EQ(mac[61], static_cast<UInt8>(native.prXInfo.bXInfoX));
    EXPECT_EQ(be16(62), static_cast<UInt16>(native.prJob.iFstPage));
    EXPECT_EQ(be16(82), native.printX.jobFlags);
    EXPECT_EQ(be16(84), native.printX.setupFlags);
    EXPECT_EQ(be16(90), static_cast<UInt16>(native.printX.pageSizeIndex));
    EXPECT_EQ(be16(94), native.printX.stlSetupFlags);
    for (std::size_t at : {70u, 74u, 86u})
        EXPECT_EQ(be16(at) | be16(at + 2), 0) << "no address in the saved form, at " << at;

    TPrint back{};
    ASSERT_TRUE(lg_align_convert(kLgAlignToNative, lg_align_STRUCT_TPRINT, mac.data(), mac.size(), &back,
                                 &native_size, &mac_size));
    // The round trip is compared in the saved form, not as two native structs: padding in the
    // native one would hold the fill pattern, while back started from zeros.
    std::array<UInt8, 120> again{};
    ASSERT_TRUE(lg_align_convert(kLgAlignToMac, lg_align_STRUCT_TPRINT, again.data(), again.size(), &back,
                                 &native_size, &mac_size));
    EXPECT_EQ(again, mac);
    // A field that the conversion to the saved form left out would be missing from mac and again
    // alike, and they would still match. Comparing with the native source catches that.
    EXPECT_EQ(back.prStl.wDev, native.prStl.wDev);
    EXPECT_EQ(back.printX.reserved[11], native.printX.reserved[11]);
}

TEST_F(PrintManagerTest, TheSystemFileHoldsTheDefaultRecord)
{
    // Get1Resource looks in the current resource file alone, and clearing RomMapInsert keeps ROM
    // resources out of the search, so the record found is the file's own.
    RomMapInsert = 0;
    Handle prec = Get1Resource(0x50524543, 0);
    ASSERT_NE(prec, nullptr);
    EXPECT_EQ(lg_memory_get_align(prec), lg_align_STRUCT_TPRINT) << "converted on load";
    EXPECT_EQ(mac_bytes(prec), expected_prec0());

    THPrint h = fresh();
    // The copy must match byte for byte, which also shows that PrintDefault does not recompute
    // anything: validation would turn the page bottom of 728 into 730.
    EXPECT_EQ(mac_bytes(reinterpret_cast<Handle>(h)), expected_prec0());
    EXPECT_EQ((*h)->prInfo.rPage.bottom, 728) << "PrintDefault copies the record as it is";
    EXPECT_EQ((*h)->prXInfo.iBandH, 100);
    EXPECT_EQ((*h)->prJob.iLstPage, 9999);
    EXPECT_EQ((*h)->printX.printExtension, nullptr);
    DisposeHandle(reinterpret_cast<Handle>(h));
    // There is no handle to resize here, so the call has to report the error instead of writing.
    PrintDefault(nullptr);
    EXPECT_EQ(PrError(), nilHandleErr);
}

TEST_F(PrintManagerTest, TheDefaultComesFromTheSystemFileWhileAModelFileIsCurrent)
{
    /* A model file with a 'PREC' 0 of its own (half size, landscape),
     * open and current. */
    FSSpec spec{};
    // FSMakeFSSpec fills in the spec even when the file does not exist. fnfErr is the wanted
    // answer: noErr would mean that a file of that name is already there.
    ASSERT_EQ(FSMakeFSSpec(0, 0, PStr("model"), &spec), fnfErr);
    FSpCreateResFile(&spec, 0x4C52564F, 0x4D4F444C, 0);
    ASSERT_EQ(ResError(), noErr);
    // Opening the file also makes it the current resource file, which AddResource writes to and
    // GetResource searches first.
    SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    THPrint own = fresh();
    (*own)->prXInfo.iBandH = 50;
    (*own)->prStl.wDev = 0x0345;
    // HandToHand replaces the handle in copy with a new one. AddResource then gives that one to
    // the resource file, while own stays an ordinary handle that the test can dispose of.
    Handle copy = reinterpret_cast<Handle>(own);
    ASSERT_EQ(HandToHand(&copy), noErr);
    // Marks the new handle as a print record before it becomes a resource, so that its layout is
    // known when the file is written.
    lg_memory_set_align(copy, lg_align_STRUCT_TPRINT);
    AddResource(copy, 0x50524543, 0, PStr(""));
    ASSERT_EQ(ResError(), noErr);
    UpdateResFile(ref);
    ASSERT_EQ(CurResFile(), ref);
    // Precondition for the rest: an ordinary search from here finds the model's record, so a
    // default with scale 100 can only come from elsewhere.
    Handle model_prec = GetResource(0x50524543, 0);
    ASSERT_NE(model_prec, nullptr);
    EXPECT_EQ(reinterpret_cast<THPrint>(model_prec)[0]->prXInfo.iBandH, 50) << "the model's record comes first";

    THPrint h = fresh();
    EXPECT_EQ((*h)->prXInfo.iBandH, 100) << "the System file's record";
    EXPECT_EQ((*h)->prStl.wDev, 0x0347);
    /* The kept default is the System's too: a record validation refuses
     * becomes the System's default, not the model's. */
    (*h)->iPrVersion = 2;
    EXPECT_TRUE(PrValidate(h));
    EXPECT_EQ((*h)->prXInfo.iBandH, 100);
    EXPECT_EQ((*h)->prStl.wDev, 0x0347);
    EXPECT_EQ(CurResFile(), ref) << "the current resource file is left as it was";
    // Closing the file also releases its resources, including copy, which is why copy is not
    // disposed of below.
    CloseResFile(ref);
    EXPECT_EQ(FSpDelete(&spec), noErr);
    DisposeHandle(reinterpret_cast<Handle>(h));
    DisposeHandle(reinterpret_cast<Handle>(own));
}

// One row of the geometry table: the paper code, device word, scale and resolution go into a fresh
// record, and the page size and the two rectangles are what validation must make of them.
struct GeometryCase {
    const char *name;
    SInt8 paper_byte;
    // 0x0347 is used for the upright pages and 0x0345 for the landscape one.
    UInt16 wDev;
    // A percentage that works inversely on the rectangles: at 50 the page holds twice as many
    // drawing units each way, at 200 half as many.
    SInt16 scale;
    SInt16 resolution;
    // In 120ths of an inch, and not turned for landscape. US Letter is 11 by 8.5 inches, so 1320
    // by 1020; at 72 dpi the paper is 1320 * 72 / 120 = 792 high, from -31 to 761.
    SInt16 pageV, pageH;
    // The page starts at 0, 0, so the paper's top and left are negative. At 300 dpi and 50 % a
    // Letter sheet is 11 * 300 / 0.5 = 6600 high, from -260 to 6340.
    Rect paper, page;
};

TEST_F(PrintManagerTest, ValidationRecomputesThePageGeometry)
{
    const GeometryCase cases[] = {
        {"US Letter", 0, 0x0347, 100, 72, 1320, 1020, {-31, -30, 761, 582}, {0, 0, 730, 552}},
        {"A4", 2, 0x0347, 100, 72, 1402, 990, {-30, -28, 811, 566}, {0, 0, 751, 510}},
        {"US Legal landscape", 1, 0x0345, 100, 72, 1680, 1020, {-64, -54, 548, 954}, {0, 0, 484, 900}},
        {"B5 at 200 %", 3, 0x0347, 200, 72, 1180, 832, {-1, -8, 352, 241}, {0, 0, 349, 224}},
        {"US Letter at 300 dpi, 50 %", 0, 0x0347, 50, 300, 1320, 1020, {-260, -250, 6340, 4850},
         {0, 0, 6080, 4600}},
    };
    for (const GeometryCase &c : cases) {
        THPrint h = fresh();
        (*h)->prXInfo.bXInfoX = c.paper_byte;
        (*h)->prStl.wDev = c.wDev;
        (*h)->prXInfo.iBandH = c.scale;
        (*h)->prInfo.iVRes = c.resolution;
        (*h)->prInfo.iHRes = c.resolution;
        // False means that the record was kept, not that it is unchanged: the geometry is
        // recomputed all the same.
        EXPECT_FALSE(PrValidate(h)) << c.name;
        EXPECT_EQ(PrError(), noErr);
        // Taken after PrValidate, since a call that may move or resize the block would leave an
        // earlier reference dangling.
        const TPrint &r = **h;
        EXPECT_EQ(r.prXInfo.bXInfoX, c.paper_byte) << c.name;
        EXPECT_EQ(r.prStl.iPageV, c.pageV) << c.name;
        EXPECT_EQ(r.prStl.iPageH, c.pageH) << c.name;
        // Rect has no comparison operator; a tuple compares the four edges at once and prints them
        // together on failure.
        EXPECT_EQ(std::make_tuple(r.rPaper.top, r.rPaper.left, r.rPaper.bottom, r.rPaper.right),
                  std::make_tuple(c.paper.top, c.paper.left, c.paper.bottom, c.paper.right))
            << c.name;
        // The first row shows that a computation took place: the fresh record has a page bottom of
        // 728, the validated one 730.
        EXPECT_EQ(std::make_tuple(r.prInfo.rPage.top, r.prInfo.rPage.left, r.prInfo.rPage.bottom,
                                  r.prInfo.rPage.right),
                  std::make_tuple(c.page.top, c.page.left, c.page.bottom, c.page.right))
            << c.name;
        // The two information blocks must agree byte for byte after validation, in resolution as
        // well as in page rectangle.
        EXPECT_EQ(std::memcmp(&r.prInfoPT, &r.prInfo, sizeof r.prInfo), 0) << c.name;
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
}

TEST_F(PrintManagerTest, ARecordThatIsNotAcceptableBecomesTheDefault)
{
    // One way to make a fresh record unacceptable. The lambdas capture nothing, so they convert to
    // plain function pointers.
    struct Bad {
        const char *name;
        void (*spoil)(TPrint &);
    };
    const Bad cases[] = {
        {"version 2", [](TPrint &r) { r.iPrVersion = 2; }},
        {"another device", [](TPrint &r) { r.prStl.wDev = 0x0447; }},
        {"paper code byte 4", [](TPrint &r) { r.prXInfo.bXInfoX = 4; }},
        {"paper code byte -1", [](TPrint &r) { r.prXInfo.bXInfoX = -1; }},
        {"scale 0", [](TPrint &r) { r.prXInfo.iBandH = 0; }},
        {"scale 19", [](TPrint &r) { r.prXInfo.iBandH = 19; }},
        {"scale 501", [](TPrint &r) { r.prXInfo.iBandH = 501; }},
        {"page size 0 of the list",
         [](TPrint &r) {
             // With this flag set, pageSizeIndex chooses the paper from the list of page sizes.
             // The index counts from 1, so 0 is just below the range.
             r.printX.setupFlags = 0x0200;
             r.printX.pageSizeIndex = 0;
         }},
        {"page size 6 of the System file's 5",
         [](TPrint &r) {
             r.printX.setupFlags = 0x0200;
             // One past the end: the list has five sizes, and index 5 is accepted further down.
             r.printX.pageSizeIndex = 6;
         }},
    };
    THPrint def = fresh();
    ASSERT_FALSE(PrValidate(def));
    // The reference has to be a validated default. The plain one differs from it, for example in
    // the page bottom of 728 instead of 730.
    const std::vector<UInt8> validated_default = mac_bytes(reinterpret_cast<Handle>(def));
    for (const Bad &c : cases) {
        THPrint h = fresh();
        c.spoil(**h);
        (*h)->prJob.iLstPage = 7;
        EXPECT_TRUE(PrValidate(h)) << c.name;
        EXPECT_EQ(PrError(), noErr) << c.name;
        // The whole record is replaced, not just the spoiled field: the last page of 7 set above
        // must be gone too.
        EXPECT_EQ(mac_bytes(reinterpret_cast<Handle>(h)), validated_default) << c.name;
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
    /* The edges that are acceptable. */
    for (SInt16 scale : {SInt16{20}, SInt16{500}}) {
        THPrint h = fresh();
        (*h)->prXInfo.iBandH = scale;
        // The range includes both ends: 20 and 500 are kept, while 19 and 501 are refused above.
        EXPECT_FALSE(PrValidate(h)) << scale;
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
    THPrint listed = fresh();
    (*listed)->printX.setupFlags = 0x0200;
    (*listed)->printX.pageSizeIndex = 5;
    EXPECT_FALSE(PrValidate(listed));
    EXPECT_EQ((*listed)->prXInfo.bXInfoX, 3) << "LaserWriter II B5, the list's fifth size";
    // The height comes from the list entry and not from the paper code: code 3 by itself gives
    // 1180 in the geometry test.
    EXPECT_EQ((*listed)->prStl.iPageV, 1214);
    DisposeHandle(reinterpret_cast<Handle>(listed));
    /* A handle too small to be a record gets the default too. */
    THPrint small = reinterpret_cast<THPrint>(NewHandle(10));
    // The handle has room for 10 bytes, so validation must enlarge it before it writes the record.
    // The next line reads all 120 bytes back.
    EXPECT_TRUE(PrValidate(small));
    EXPECT_EQ(mac_bytes(reinterpret_cast<Handle>(small)), validated_default);
    DisposeHandle(reinterpret_cast<Handle>(small));
    DisposeHandle(reinterpret_cast<Handle>(def));
}

TEST_F(PrintManagerTest, ValidationWithoutAFrontWindowTitlesTheJobUntitled)
{
    // A known title beforehand, so that "Untitled" can only have been set by the validation below.
    set_job_title("Before");
    // With a front window the title could come from that window, so the test stops here if there
    // is one.
    ASSERT_EQ(FrontWindow(), nullptr);
    THPrint h = fresh();
    (*h)->prJob.pIdleProc = reinterpret_cast<PrIdleUPP>(&idle_procedure);
    EXPECT_FALSE(PrValidate(h));
    EXPECT_EQ(job_title(), "Untitled");
    EXPECT_EQ((*h)->prJob.pIdleProc, nullptr) << "the idle procedure is cleared";
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintManagerTest, JobMergeCopiesOnlyWhenTheSourceWasReplaced)
{
    THPrint src = fresh();
    THPrint dst = fresh();
    (*dst)->prJob.iFstPage = 5;
    // PrJobMerge validates the source first; the answer decides whether the job part is copied to
    // the destination.
    PrJobMerge(src, dst);
    EXPECT_EQ((*dst)->prJob.iFstPage, 5) << "a valid source copies nothing";
    (*src)->iPrVersion = 9;
    // Version 9 makes validation replace the source by the default, so its job part, with first
    // page 1, now overwrites the 5 in the destination.
    PrJobMerge(src, dst);
    EXPECT_EQ(PrError(), noErr);
    EXPECT_EQ((*dst)->prJob.iFstPage, 1);
    EXPECT_EQ((*dst)->iPrVersion, 3);
    DisposeHandle(reinterpret_cast<Handle>(src));
    DisposeHandle(reinterpret_cast<Handle>(dst));
}

TEST_F(PrintManagerTest, TheSimpleCallsSetTheirError)
{
    // An error left by an earlier call: the later noErr shows that PrDrvrVers sets the result
    // itself and does not leave the old one in place.
    PrSetError(-5);
    EXPECT_EQ(PrError(), -5);
    EXPECT_EQ(PrDrvrVers(), 3);
    EXPECT_EQ(PrError(), noErr);
    // Answers -27 even with every argument null. The PrPurge that follows must clear this error.
    PrPicFile(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(PrError(), -27);
    PrPurge();
    EXPECT_EQ(PrError(), noErr);
    PrSetError(1);
    PrNoPurge();
    EXPECT_EQ(PrError(), noErr);
    PrSetError(1);
    PrClose();
    EXPECT_EQ(PrError(), noErr);
    EXPECT_EQ(PrDrvrDCE(), nullptr) << "the driver is not installed";
}

TEST_F(PrintManagerTest, DriverCallsGoToThePrintDriverAtMinus3)
{
    // The spy goes in before anything is opened, so that the opening of the driver is written down
    // too.
    spy_print_driver();
    // The driver is not open yet. This call must fail on its own, and it does not appear in the
    // list of calls at the end.
    PrCtlCall(7, 0x00010000, 0, 0);
    EXPECT_EQ(PrError(), unitEmptyErr) << "a driver that is not there is no success";
    PrOpen();
    EXPECT_EQ(PrError(), noErr);
    ASSERT_NE(PrDrvrDCE(), nullptr);
    EXPECT_EQ(PrDrvrDCE(), reinterpret_cast<Handle>(lg_device_getdctlentry(-3)));
    THPrint h = fresh();
    // Operation 5 with 144 by 144 dpi for the record h. The block also receives the operation's
    // own result in iError, apart from PrError, which covers the driver call.
    RslBlock resolution{5, 0, 0, h, 144, 144};
    PrGeneral(reinterpret_cast<Ptr>(&resolution));
    EXPECT_EQ(PrError(), noErr);
    EXPECT_EQ(resolution.iError, 0);
    EXPECT_EQ((*h)->prInfo.iVRes, 144) << "the driver set the resolution";
    // 0x00060000 is 393216 in decimal, the form in which the spy writes it down below.
    PrCtlCall(7, 0x00060000, 0, 0);
    EXPECT_EQ(PrError(), -17) << "the driver's refusal of an operation it does not know";
    PrDrvrClose();
    EXPECT_EQ(PrError(), noErr);
    // A second close has no open driver to go to: it reports an error and adds no further "close"
    // to the list.
    PrDrvrClose();
    EXPECT_EQ(PrError(), badUnitErr) << "closed already";
    // The exact list also proves what did not arrive: neither the control call before PrOpen nor
    // the second close is in it. The control 9 entry carries the address of the resolution block
    // as its parameter.
    EXPECT_EQ(g_driver_calls,
              (std::vector<std::string>{"open .Print",
                                        "control 9 " + std::to_string(reinterpret_cast<std::intptr_t>(&resolution)) +
                                            " -3",
                                        "control 7 393216 -3", "close -3"}));
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintManagerTest, APrintDriverUnderAnotherReferenceNumberIs128)
{
    // Static, so that the vector outlives this function after it has been registered.
    static lg_device_vector elsewhere = recording_driver(".Print", 7);
    ASSERT_NE(register_driver(elsewhere), nullptr);
    lg_darudivo_code_resource(0x44525652, 2, nullptr, nullptr);
    // The driver has the right name but does not sit at -3, where the other driver calls go, and
    // opening reports that as 128.
    PrDrvrOpen();
    EXPECT_EQ(PrError(), 128);
}

/* QuickDraw's port calls, written down on their way to QuickDraw. */
std::vector<std::string> g_port_calls;
// Kept apart from the call names to tell whose port was closed. The pointers are compared, not
// followed.
std::vector<GrafPtr> g_closed_ports;
// The routines the spies replaced. They are stored as untyped procedures and cast back to their
// real signature for each call.
ProcPtr g_real_openport, g_real_opencport, g_real_closeport, g_real_setport;
void spy_openport(GrafPtr p)
{
    g_port_calls.push_back("OpenPort");
    // The call is passed on after it is noted, so the ports really are set up and the document can
    // be drawn.
    reinterpret_cast<void (*)(GrafPtr)>(g_real_openport)(p);
}
void spy_opencport(CGrafPtr p)
{
    g_port_calls.push_back("OpenCPort");
    reinterpret_cast<void (*)(CGrafPtr)>(g_real_opencport)(p);
}
void spy_closeport(GrafPtr p)
{
    g_port_calls.push_back("ClosePort");
    g_closed_ports.push_back(p);
    reinterpret_cast<void (*)(GrafPtr)>(g_real_closeport)(p);
}
void spy_setport(GrafPtr p)
{
    g_port_calls.push_back("SetPort");
    reinterpret_cast<void (*)(GrafPtr)>(g_real_setport)(p);
}

TEST_F(PrintManagerTest, DocumentsAndPagesReachTheDriverInOrder)
{
    spy_print_driver();
    // Each row pairs a trap number with the variable that keeps its real routine and the spy that
    // takes its place.
    const std::pair<UInt16, std::pair<ProcPtr *, ProcPtr>> spies[] = {
        {0xA86F, {&g_real_openport, as_proc(&spy_openport)}},
        {0xAA00, {&g_real_opencport, as_proc(&spy_opencport)}},
        {0xA87D, {&g_real_closeport, as_proc(&spy_closeport)}},
        {0xA873, {&g_real_setport, as_proc(&spy_setport)}},
    };
    // The real routine is saved before the slot is overwritten. In the other order the spy would
    // save itself and then call itself without end.
    for (const auto &s : spies) {
        *s.second.first = slot_of(s.first);
        slot_of(s.first) = s.second.second;
    }
    g_port_calls.clear();
    g_closed_ports.clear();
    PrOpen();
    // A record that prints to a file, whose contents are read from output_path() at the end.
    THPrint h = file_record(0);
    // With no port and no buffer given, the Print Manager makes its own, and the two flags checked
    // below record that it has to free them.
    TPPrPort port = PrOpenDoc(h, nullptr, nullptr);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(PrError(), noErr);
    EXPECT_EQ(port->fOurPtr, 1);
    EXPECT_EQ(port->fOurBits, 1);
    EXPECT_EQ(port->lGParam2, reinterpret_cast<std::intptr_t>(&lg_print_shared));
    // The open document is also kept in a shared global record, reached from the port through
    // lGParam2. Closing the document clears the port there.
    EXPECT_EQ(lg_print_shared.hPrint, h);
    EXPECT_EQ(lg_print_shared.port, port);
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, reinterpret_cast<GrafPtr>(port)) << "drawing goes to the printing port";
    Rect frame = {10, 20, 300, 400};
    PrOpenPage(port, &frame);
    Rect kept{};
    // A Rect is four 16-bit values, 8 bytes, stored raw from lGParam3 on; memcpy reads them
    // without a pointer of the wrong type.
    std::memcpy(&kept, &port->lGParam3, sizeof kept);
    EXPECT_EQ(std::make_tuple(kept.top, kept.left, kept.bottom, kept.right), std::make_tuple(10, 20, 300, 400));
    PrClosePage(port);
    PrOpenPage(port, nullptr);
    // The same port held a frame for the first page, so 0 shows that opening a page without one
    // clears the old value.
    EXPECT_EQ(port->lGParam3, 0) << "no frame";
    PrClosePage(port);
    PrCloseDoc(port);
    EXPECT_EQ(PrError(), noErr);
    // The high word of the parameter tells the operation: 65536 is 1, open document; 262144 is 4,
    // open page; 131072 is 2, close page; 327680 is 5, close document. The page pair appears once
    // for each of the two pages.
    EXPECT_EQ(g_driver_calls, (std::vector<std::string>{"open .Print", "control 7 65536 -3", "control 7 262144 -3",
                                                        "control 7 131072 -3", "control 7 262144 -3",
                                                        "control 7 131072 -3", "control 7 327680 -3"}));
    ASSERT_FALSE(g_port_calls.empty());
    EXPECT_EQ(g_port_calls[0], "OpenPort");
    EXPECT_EQ(g_port_calls.back(), "ClosePort") << "the Print Manager's own port is closed and freed";
    // Exactly one port is closed, and it is the printing port. Only the pointer value is used, as
    // the port itself is gone.
    EXPECT_EQ(g_closed_ports, (std::vector<GrafPtr>{reinterpret_cast<GrafPtr>(port)}));
    EXPECT_EQ(lg_print_shared.port, nullptr);
    const std::string ps = read_file(output_path());
    EXPECT_NE(ps.find("%%Pages: 2"), std::string::npos) << "the two pages reached the file";
    DisposeHandle(reinterpret_cast<Handle>(h));

    /* A colour job on a port of the caller's, which is never disposed. */
    g_port_calls.clear();
    // The spies append to globals, so the lists are emptied for the checks on the second job to
    // see its calls alone.
    g_closed_ports.clear();
    THPrint colour = file_record(0x0008);
    TPrPort mine{};
    EXPECT_EQ(PrOpenDoc(colour, &mine, nullptr), &mine);
    EXPECT_EQ(mine.fOurPtr, 0);
    // A CGrafPort has the top two bits of portVersion set, which is how QuickDraw tells it from an
    // old-style port.
    EXPECT_EQ(static_cast<UInt16>(reinterpret_cast<CGrafPtr>(mine.gPort)->portVersion) & 0xC000, 0xC000)
        << "a colour port";
    PrCloseDoc(&mine);
    ASSERT_FALSE(g_port_calls.empty());
    EXPECT_EQ(g_port_calls[0], "OpenCPort");
    EXPECT_TRUE(g_closed_ports.empty()) << "the caller's port is never closed";
    PrClose();
    // The caller owns this port, so the test closes it itself, after the checks on the spy's
    // lists.
    ClosePort(reinterpret_cast<GrafPtr>(mine.gPort));
    DisposeHandle(reinterpret_cast<Handle>(colour));
}

} // namespace
} // namespace lorvo_test
