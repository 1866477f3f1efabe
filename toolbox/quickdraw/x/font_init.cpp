/* The X font back end's side of the font cache: the preferred system font
 * family, and the marks of the bitmap fonts that X server fonts draw. The
 * Mac side of the back end: no X headers here. */
#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/quickdraw/x/xfont.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include <cstring>

namespace {

constexpr ResType kFondType = 0x464F4E44; /* 'FOND' */
constexpr ResType kXfntType = 0x78666E74; /* 'xfnt' */

} // namespace

const char *lg_shape_server_fonts_pattern()
{
    char *configured = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayServerFonts, &configured, 0);
    return configured;
}

void lg_shape_sys_pref_font_family(StringPtr name, SInt16)
{
    if (!name)
        return;
    const auto *gui_font = reinterpret_cast<const char *>(gui_app_get(kGaSysFontName));
    lg_base_strc2p(gui_font ? gui_font : "", name);
}

void lg_shape_font_init()
{
    /* Runs with the font cache as the current resource file: every bitmap
     * font of a family's association table that an X server font draws
     * gets an 'xfnt' of its ID naming that X font. */
    const SInt16 families = Count1Resources(kFondType);
    for (SInt16 i = 1; i <= families; ++i) {
        Handle fond = Get1IndResource(kFondType, i);
        if (!fond || !*fond)
            continue;
        SInt16 family = 0;
        ResType type = 0;
        Str255 name{};
        GetResInfo(fond, &family, &type, name);
        const Size size = GetHandleSize(fond);
        if (size < 54)
            continue;
        const auto *b = reinterpret_cast<const UInt8 *>(*fond);
        const int entries = ((b[52] << 8) | b[53]) + 1;
        for (int e = 0; e < entries && 54 + (e + 1) * 6 <= size; ++e) {
            const UInt8 *a = b + 54 + e * 6;
            const auto font_size = static_cast<SInt16>(a[0] << 8 | a[1]);
            const auto style = static_cast<UInt8>(a[3]);
            const auto id = static_cast<SInt16>(a[4] << 8 | a[5]);
            const SInt16 saved_err = ResErr;
            const bool marked = Get1Resource(kXfntType, id) != nullptr;
            ResErr = saved_err;
            if (marked)
                continue;
            const std::uintptr_t font = lg_shape_font_open(name, font_size, style);
            if (!font)
                continue;
            Str255 xname;
            lg_base_strc2p(lg_shape_font_name(font), xname);
            Handle mark = NewHandle(xname[0] + 1);
            if (!mark)
                continue;
            std::memcpy(*mark, xname, static_cast<std::size_t>(xname[0]) + 1);
            static const unsigned char kNoName[1] = {0};
            AddResource(mark, kXfntType, id, kNoName);
            if (ResError() != noErr) {
                DisposeHandle(mark);
                continue;
            }
            SetResAttrs(mark, 0x22);
            ChangedResource(mark);
        }
    }
}
