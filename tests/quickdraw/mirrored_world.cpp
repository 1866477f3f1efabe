/*
 * Makes a GWorld and an X pixmap of the same size and ties them together through a table entry
 * keyed by the world's pixel base address. The mirror is found again through that entry and not
 * through a member, so drawable() gives whatever the table holds at that moment. make begins with
 * dispose, and dispose undoes make's steps in reverse, so one object can be made again and again.
 */
#include "tests/quickdraw/mirrored_world.h"

#include "toolbox/core/base.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/pixel_access.h"
#include "toolbox/quickdraw/quickdraw.h"

namespace lorvo_test {

bool MirroredWorld::make(SInt16 width, SInt16 height, SInt16 depth, CTabHandle table)
{
    dispose();
    /* The table of mirrored base addresses, as QuickDraw's start makes it. */
    if (!lg_qd_drawable_table)
        lg_qd_drawable_table = lg_ht_new("i", "i", 64);
    GetGWorld(&saved_port_, &saved_device_);
    const Rect r{0, 0, height, width};
    error_ = NewGWorld(&world_, depth, &r, table, nullptr, 0);
    if (error_ != noErr || !world_) {
        world_ = nullptr;
        return false;
    }
    PixMapHandle pm = GetGWorldPixMap(world_);
    LockPixels(pm);
    lg_shape_drawable *mirror = lg_shape_pixmap_drawable(width, height, depth);
    if (!mirror) {
        error_ = 1;
        // The world stays in world_, so the next make or the destructor disposes of it.
        return false;
    }
    lg_qd_new_port_info(GetPixBaseAddr(pm), mirror);
    xid_ = lg_shape_drawable_xid(mirror);
    const GrafPtr before = reinterpret_cast<GrafPtr>(saved_port_);
    // Read before SetGWorld, as TextFont, TextSize and TextFace act on the current port; with no
    // port before, all three are 0.
    const SInt16 font = before ? before->txFont : 0, size = before ? before->txSize : 0;
    const UInt8 face = before ? before->txFace : 0;
    SetGWorld(world_, nullptr);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    return true;
}

lg_shape_drawable *MirroredWorld::drawable() const
{
    return world_ ? lg_qd_drawable_for_base(GetPixBaseAddr(GetGWorldPixMap(world_))) : nullptr;
}

std::vector<std::uint32_t> MirroredWorld::memory_pixels(int x, int y, int w, int h) const
{
    std::vector<std::uint32_t> out;
    if (!world_)
        return out;
    PixMapHandle pm = GetGWorldPixMap(world_);
    const int depth = (**pm).pixelSize;
    // The top two bits of rowBytes are flags, not length: 0x8190 gives rows of 0x190, that is 400,
    // bytes.
    const int row = (**pm).rowBytes & 0x3FFF;
    auto *base = reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm));
    for (int v = y; v < y + h; ++v)
        for (int u = x; u < x + w; ++u) {
            const UInt32 p = lg::get_pixel(base + v * row, u, depth);
            out.push_back(depth == 32 ? p & 0xFFFFFFu : p);
        }
    return out;
}

void MirroredWorld::fill_memory(std::uint32_t pixel)
{
    if (!world_)
        return;
    PixMapHandle pm = GetGWorldPixMap(world_);
    const int depth = (**pm).pixelSize;
    const int row = (**pm).rowBytes & 0x3FFF;
    auto *base = reinterpret_cast<UInt8 *>(GetPixBaseAddr(pm));
    const Rect b = (**pm).bounds;
    for (int v = 0; v < b.bottom - b.top; ++v)
        for (int u = 0; u < b.right - b.left; ++u) {
            lg::put_pixel(base + v * row, u, depth, pixel);
        }
}

void MirroredWorld::dispose()
{
    if (!world_)
        return;
    SetGWorld(saved_port_, saved_device_);
    /* The table forgets the mirror without freeing it. */
    lg_shape_drawable *mirror = drawable();
    // drawable() has to look the mirror up before this clears its entry, and both need the base
    // address, which goes with DisposeGWorld.
    lg_qd_new_port_info(GetPixBaseAddr(GetGWorldPixMap(world_)), nullptr);
    if (mirror)
        lg_shape_drawable_free(mirror);
    DisposeGWorld(world_);
    world_ = nullptr;
    xid_ = 0;
}

} // namespace lorvo_test
