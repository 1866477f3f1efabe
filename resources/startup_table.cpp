/* The start-up table of the resource files the program carries: the
 * application's resources, the System file and the system fonts. */
#include "resources/startup_table.h"

#include <cstddef>

extern const unsigned char lorvo_image_APPL[];
extern const std::size_t lorvo_image_APPL_size;
extern const unsigned char lorvo_image_SYSM[];
extern const std::size_t lorvo_image_SYSM_size;
extern const unsigned char lorvo_image_FONT[];
extern const std::size_t lorvo_image_FONT_size;

const lg_resource_memfile *lorvo_startup_table()
{
    static const lg_resource_memfile table[] = {
        {"\5Lorvo", 0x4150504C, lorvo_image_APPL, static_cast<SInt32>(lorvo_image_APPL_size)},
        {"\6System", 0x5359534D, lorvo_image_SYSM, static_cast<SInt32>(lorvo_image_SYSM_size)},
        {"\5Fonts", 0x464F4E54, lorvo_image_FONT, static_cast<SInt32>(lorvo_image_FONT_size)},
        {"", 0, nullptr, 0},
    };
    return table;
}
