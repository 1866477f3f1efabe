/* An independent consistency check of an HFS volume held in an image
 * file: it reads the bytes itself, with none of the engine's code, and
 * lists every fault it finds (an empty list: the volume is sound). */
#ifndef LORVO_TESTS_FILES_HFS_CHECK_H
#define LORVO_TESTS_FILES_HFS_CHECK_H

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* first_block: where the volume starts in the image (its partition). */
std::vector<std::string> hfs_check_image(const std::string &image, std::uint32_t first_block = 0);

/* The names the catalog holds in a folder, in catalog order. */
std::vector<std::string> hfs_check_list(const std::string &image, std::uint32_t folder, std::uint32_t first_block = 0);

} // namespace lorvo_test

#endif
