/* The other instance of the application for the MAC_SCRAP test: it starts
 * on the display of DISPLAY, puts one entry of every type the selections
 * carry and one they do not know, and serves its CLIPBOARD until it is
 * ended. */
#include "tests/gui/mac_side.h"

#include "toolbox/gui/gui.h"

#include <mac/Scrap.h>

#include <cstdlib>
#include <string>

namespace {

constexpr ResType four(const char (&s)[5])
{
    return static_cast<ResType>(static_cast<UInt8>(s[0])) << 24 | static_cast<ResType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<ResType>(static_cast<UInt8>(s[2])) << 8 | static_cast<ResType>(static_cast<UInt8>(s[3]));
}

} // namespace

int main()
{
    lorvo_test::mac_init();
    static char name[] = "scrap_peer";
    static char *argv[] = {name, nullptr};
    if (!gui_app_init(1, argv, 0x50454552 /* four("PEER") */, "lorvo", nullptr))
        return 2;
    lorvo_test::mac_init_input();
    ZeroScrap();
    const struct {
        ResType type;
        std::string data;
    } entries[] = {
        {four("TEXT"), "text\rline"}, {four("PICT"), std::string("\x00\x0A\x00", 3)}, {four("RTF "), "{\\rtf1}"},
        {four("TIFF"), "II*"},        {four("EPSF"), "%!PS"},                        {four("AICB"), "ai"},
        {four("8Bpa"), "8b"},         {four("ZZZZ"), "only through MAC_SCRAP"},
    };
    for (const auto &e : entries)
        PutScrap(static_cast<SInt32>(e.data.size()), e.type, e.data.data());
    gui_scrap_ready();
    for (;;) {
        lorvo_test::MacEvent event;
        lorvo_test::mac_wait_next_event(60, &event);
    }
}
