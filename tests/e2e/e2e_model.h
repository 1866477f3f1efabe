/* The model side of the end-to-end suite: model files written and read
 * back by the test through the real model files, on a volume of the test's
 * own, and carried to and from the program's folders as plain Unix files
 * (the data fork and its side file). */
#ifndef LORVO_TESTS_E2E_E2E_MODEL_H
#define LORVO_TESTS_E2E_E2E_MODEL_H

#include "tests/integration/integration_support.h"

#include <string>
#include <vector>

namespace lorvo_test {

class ModelFiles : public WholeVolumeTest {
protected:
    /* A new model of the fixture formalism built from the command lines,
     * saved as a model file and copied to the Unix path given (with its
     * side file). False, with a failure recorded, when any step failed. */
    bool write_model(const std::vector<std::string> &lines, const std::string &unix_path);
    /* The model file at the Unix path, read back: the description of its
     * main page (every box opened), or one line saying why it could not be. */
    std::vector<std::string> read_model(const std::string &unix_path);
    /* Its stored form (the data fork and the resources of its side file). */
    Stored stored_model(const std::string &unix_path);
};

/* Copies a file and its side file ("%" + name beside it). */
bool copy_model_file(const std::string &from, const std::string &to);

} // namespace lorvo_test

#endif
