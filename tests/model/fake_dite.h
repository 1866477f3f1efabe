/* The test tree's text field: a DiTE field is a record naming the TextEdit
 * record that the fakes of model_test_support.cpp keep. */
#ifndef LORVO_TESTS_MODEL_FAKE_DITE_H
#define LORVO_TESTS_MODEL_FAKE_DITE_H

#include "editor/shell/dite.h"

struct DiTERec {
    TEHandle te;
};

#endif
