/* Calls of the ADB Manager and the keyboard driver with plain types, for the
 * input tests that include Xlib and Xt (which cannot include the Mac
 * interface headers beside them). */
#ifndef LORVO_TESTS_GUI_INPUT_MAC_SIDE_H
#define LORVO_TESTS_GUI_INPUT_MAC_SIDE_H

#include <cstdint>
#include <string>

namespace lorvo_test {

/* ADBOp through its trap slot on a buffer (a length byte, then the
 * register's bytes), without a completion routine; its result. */
int adb_op(unsigned char *buffer, int command);
/* The byte of the keyboard driver's layout at an offset. */
std::uint8_t layout_byte(int offset);
/* The keyboard record's map: a native key given to a Mac key, as Keyboard
 * Preferences does before Apply, and the names of the native keys that a
 * Mac key has. */
void remap_native_key(unsigned native, unsigned mac);
std::string native_key_names(unsigned mac);

} // namespace lorvo_test

#endif
