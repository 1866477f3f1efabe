/* The Mac side of the X input tests. */
#include "tests/gui/input_mac_side.h"

#include "tests/traps/trap_test_support.h"
#include "toolbox/gui/adb.h"

namespace lorvo_test {

int adb_op(unsigned char *buffer, int command)
{
    ADBOpBlock block{reinterpret_cast<Ptr>(buffer), nullptr, nullptr};
    // The slot is looked up at each call, so the handler installed at that moment is the one run.
    auto op = reinterpret_cast<OSErr (*)(ADBOpBlock *, SInt16)>(slot_of(0xA07C));
    return op(&block, static_cast<SInt16>(command));
}

std::uint8_t layout_byte(int offset)
{
    const auto *kchr = static_cast<const std::uint8_t *>(lg_adb_get_kchrcache());
    // Without a cached layout the answer is 0, which looks the same as a stored 0 byte. The offset
    // is not checked.
    return kchr ? kchr[offset] : 0;
}

void remap_native_key(unsigned native, unsigned mac)
{
    // Both codes are cut to 8 bits: 0x138 would arrive as 0x38.
    lg_adb_remap_keyboard(static_cast<UInt8>(native), static_cast<UInt8>(mac));
}

std::string native_key_names(unsigned mac)
{
    return lg_adb_native_key_name(static_cast<UInt8>(mac));
}

} // namespace lorvo_test
