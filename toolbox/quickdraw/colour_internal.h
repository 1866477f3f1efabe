/* What the files of Colour QuickDraw share among themselves. */
#ifndef LORVO_QUICKDRAW_COLOUR_INTERNAL_H
#define LORVO_QUICKDRAW_COLOUR_INTERNAL_H

#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Quickdraw.h>

#include <cstring>

/* A port whose word after the first pointer has both top bits set. */
inline bool lg_qd_is_colour_port(const void *port)
{
    if (!port)
        return false;
    return (static_cast<const CGrafPort *>(port)->portVersion & 0xC000) == 0xC000;
}

/* Calls fn with every colour port of the port list. */
template <typename F>
void lg_qd_for_each_colour_port(F fn)
{
    Handle list = lg_qd_port_list();
    if (!list || !*list)
        return;
    SInt16 count = 0;
    std::memcpy(&count, *list, sizeof count);
    const std::size_t at = alignof(GrafPtr) > sizeof count ? alignof(GrafPtr) : sizeof count;
    for (SInt16 i = 0; i < count; ++i) {
        GrafPtr port = nullptr;
        std::memcpy(&port, *list + at + static_cast<std::size_t>(i) * sizeof(GrafPtr), sizeof port);
        if (lg_qd_is_colour_port(port))
            fn(reinterpret_cast<CGrafPtr>(port));
    }
}

/* The colour table and pixel size of a device's pixel map (nil, 0 without
 * one). */
inline CTabHandle lg_qd_device_ctab(GDHandle gd)
{
    return gd && (**gd).gdPMap ? (**(**gd).gdPMap).pmTable : nullptr;
}

#endif
