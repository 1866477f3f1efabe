#include "tests/ui/ui_test_support.h"
