/* Shared by the suites that print for real: a print record whose
 * destination is a PostScript file on the test's volume, a document
 * printed through the Print Manager with a drawing procedure per page, and
 * Ghostscript's rendering of the result as pixels. The printer list sees
 * no spooler unless a test starts its own. */
#ifndef LORVO_TESTS_PRINT_POSTSCRIPT_SUPPORT_H
#define LORVO_TESTS_PRINT_POSTSCRIPT_SUPPORT_H

#include "tests/print/print_fixture.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/print/postscript.h"
#include "toolbox/print/spool.h"

#include <mac/Events.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Printing.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace lorvo_test {

/* One page as Ghostscript renders it at 72 dpi. */
struct RenderedPage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::array<int, 3> at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return {255, 255, 255};
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    bool dark(int x, int y) const
    {
        const auto p = at(x, y);
        return p[0] + p[1] + p[2] < 3 * 100;
    }
};

inline std::size_t count_of(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

/* Ghostscript's pages of a PostScript text, its files made in the folder. */
inline std::vector<RenderedPage> render_postscript(const std::string &ps, const TempDir &dir,
                                               const std::string &name = "page")
{
    const std::string in = dir.file(name + ".ps");
    write_file(in, ps);
    int status = 0;
    const std::string log = run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sOutputFile=" +
                                            dir.file(name + "-%d.ppm") + " " + in + " 2>&1",
                                        &status);
    EXPECT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    std::vector<RenderedPage> pages;
    for (int i = 1;; ++i) {
        const std::string bytes = read_file(dir.file(name + "-" + std::to_string(i) + ".ppm"));
        if (bytes.empty())
            break;
        RenderedPage p;
        /* "P6", the width, the height and the largest value, with
         * comment lines among them, then one byte of white space. */
        std::vector<int> fields;
        std::size_t at = 2;
        while (fields.size() < 3 && at < bytes.size()) {
            const char c = bytes[at];
            if (c == '#') {
                at = bytes.find('\n', at);
                if (at == std::string::npos)
                    break;
            } else if (c >= '0' && c <= '9') {
                std::size_t used = 0;
                fields.push_back(std::stoi(bytes.substr(at, 12), &used));
                at += used;
                continue;
            }
            ++at;
        }
        if (bytes.compare(0, 2, "P6") != 0 || fields.size() < 3)
            break;
        p.width = fields[0];
        p.height = fields[1];
        const std::size_t header = at + 1;
        p.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.end());
        if (p.rgb.size() < static_cast<std::size_t>(p.width) * p.height * 3)
            break;
        pages.push_back(std::move(p));
    }
    EXPECT_FALSE(pages.empty()) << log << run_command("ls -la " + dir.path());
    return pages;
}

/* The number of pages that Ghostscript's bounding-box device reports. */
inline std::size_t bounding_box_count(const std::string &ps, const TempDir &dir)
{
    const std::string in = dir.file("bbox.ps");
    write_file(in, ps);
    const std::string out = run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + in + " 2>&1");
    return count_of(out, "%%BoundingBox:");
}

/* Command-period typed during a job: a key-down in the Event Manager's
 * queue with the Command key held, as the keyboard would post it. */
inline void type_command_period()
{
    EvQElPtr element = nullptr;
    ASSERT_EQ(PPostEvent(keyDown, '.', &element), noErr);
    ASSERT_NE(element, nullptr);
    element->evtQModifiers = static_cast<EventModifiers>(element->evtQModifiers | cmdKey);
}

inline const Pattern &qd_grey()
{
    static const Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    return grey;
}

/* A black square around (150, 150), a frame with a 4-point pen, a line. */
inline void draw_test_page()
{
    const Rect square{100, 100, 200, 200};
    PaintRect(&square);
    PenSize(4, 4);
    const Rect frame{300, 100, 400, 200};
    FrameRect(&frame);
    MoveTo(250, 100);
    LineTo(350, 120);
    PenNormal();
}

class PostScriptTest : public PrintTest {
protected:
    bool with_display() const override { return true; }
    void SetUp() override
    {
        PrintTest::SetUp();
        /* QuickDraw's globals: the patterns that new ports take. */
        static bool graf = false;
        if (!graf) {
            static UInt8 globals[1024];
            InitGraf(globals + sizeof globals - sizeof(void *));
            graf = true;
        }
        FlushEvents(everyEvent, 0);
        /* No spooler answers unless a test starts one. */
        ::setenv("CUPS_SERVER", dir_.file("no-cups.sock").c_str(), 1);
        ::unsetenv("PRINTER");
        ::unsetenv("LPDEST");
        lg_base_set_values(kLgCatPrinting, static_cast<int>(lg_spool_path::printcap), dir_.file("printcap").c_str(),
                           0);
        lg_spool_reset();
        lg_print_driver_reset();
        lg_print_forget_page_sizes();
        lg_darudivo_print_pass_through(false);
        set_job_title("Untitled");
        SInt16 vref = 0;
        SInt32 dir = 0;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &vref, &dir), noErr);
        const OSErr err = FSMakeFSSpec(vref, dir, reinterpret_cast<ConstStr255Param>("\x06out.ps"), &spec_);
        ASSERT_TRUE(err == noErr || err == fnfErr) << err;
    }
    void TearDown() override
    {
        FSpDelete(&spec_);
        lg_print_driver_reset();
        for (int key = 1; key <= 18; ++key)
            lg_base_set_values(kLgCatPrinting, key, nullptr, 0);
        lg_spool_reset();
        ::unsetenv("CUPS_SERVER");
        PrintTest::TearDown();
    }

    /* The default record, printing in black and white (or as jobFlags
     * say) to the file out.ps. */
    THPrint file_record(UInt16 jobFlags)
    {
        THPrint h = reinterpret_cast<THPrint>(NewHandle(0));
        PrintDefault(h);
        EXPECT_EQ(PrError(), noErr);
        lg_darudivo_tprint_set_characteristics(h, static_cast<UInt16>(jobFlags | 0x0004), 0, &spec_, nullptr,
                                               nullptr);
        return h;
    }

    std::string output_path()
    {
        char path[1024] = {0};
        lg_darudivo_fsspec_to_native(&spec_, path);
        return path;
    }

    /* Prints pages 1 to n of a document with the record, drawing each
     * page with draw; answers the file's text. */
    std::string print_document(THPrint h, SInt32 pages, const std::function<void(SInt32)> &draw)
    {
        PrOpen();
        EXPECT_EQ(PrError(), noErr);
        TPPrPort port = PrOpenDoc(h, nullptr, nullptr);
        EXPECT_EQ(PrError(), noErr);
        for (SInt32 page = 1; page <= pages && PrError() == noErr; ++page) {
            PrOpenPage(port, nullptr);
            if (PrError() == noErr)
                draw(page);
            PrClosePage(port);
        }
        PrCloseDoc(port);
        last_error_ = PrError();
        PrClose();
        return read_file(output_path());
    }
    std::string print_document(SInt32 pages, const std::function<void(SInt32)> &draw)
    {
        THPrint h = file_record(0);
        const std::string out = print_document(h, pages, draw);
        DisposeHandle(reinterpret_cast<Handle>(h));
        return out;
    }

    /* The job title that validation would have stored. */
    void set_job_title(const std::string &title)
    {
        Handle h = GetResource(0x53545220, -8189);
        ASSERT_NE(h, nullptr);
        SetHandleSize(h, static_cast<Size>(title.size() + 1));
        (*h)[0] = static_cast<char>(title.size());
        std::memcpy(*h + 1, title.data(), title.size());
    }

    std::vector<RenderedPage> render(const std::string &ps, const std::string &name = "page")
    {
        return render_postscript(ps, dir_, name);
    }
    std::size_t bounding_boxes(const std::string &ps) { return bounding_box_count(ps, dir_); }

    TempDir dir_;
    FSSpec spec_{};
    SInt16 last_error_ = 0;
};

} // namespace lorvo_test

#endif
