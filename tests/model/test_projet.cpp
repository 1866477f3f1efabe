#include "tests/model/documents_test_support.h"
