/* Mac Roman and ISO 8859-1, the character sets on either side of the X
 * boundary. */
#ifndef LORVO_GUI_CHARSET_H
#define LORVO_GUI_CHARSET_H

#include <cstdint>

/* The Unicode code point of each Mac Roman byte from 0x80 to 0xFF (bytes
 * below 0x80 are ASCII on both sides). */
extern const std::uint16_t gui_mac_roman_upper[128];

/* The Mac Roman byte of an ISO 8859-1 character, 0 when Mac Roman has no
 * such character (and for 0 itself). */
unsigned char gui_latin1_to_mac_roman(unsigned char latin1);

#endif
