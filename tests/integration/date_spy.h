/* The spy on the model's date line: every date the reading of a DA line
 * hands to the current document is noted, then the editor's own CcDA runs
 * and its answer is given back. The spy takes the handler's slot in the
 * command handlers (editor/protocol/reception.h). */
#ifndef LORVO_TESTS_INTEGRATION_DATE_SPY_H
#define LORVO_TESTS_INTEGRATION_DATE_SPY_H

#include <mac/MacTypes.h>

#include <vector>

namespace lorvo_test {

/* The dates seen since the last call; then cleared. */
std::vector<UInt32> take_dates();

} // namespace lorvo_test

#endif
