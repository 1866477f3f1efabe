/* Every volume and drive of the File Manager let go, as at the end of a
 * test that mounted some: each test starts from none, so that suites hold
 * run whole in one process. */
#ifndef LORVO_TESTS_FILES_VOLUME_TEARDOWN_H
#define LORVO_TESTS_FILES_VOLUME_TEARDOWN_H

namespace lorvo_test {

void unmount_all_volumes();

} // namespace lorvo_test

#endif
