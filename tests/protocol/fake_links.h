/* The scripted links of the reception chain. */
#ifndef LORVO_TESTS_PROTOCOL_FAKE_LINKS_H
#define LORVO_TESTS_PROTOCOL_FAKE_LINKS_H

#include <mac/MacTypes.h>

#include <string>
#include <vector>

namespace lorvo_test {
/* What every link answers. */
extern OSErr g_link_result;
/* The lines the first link took back from the readers' current line. */
extern std::vector<std::string> g_link_lines;
} // namespace lorvo_test

#endif
