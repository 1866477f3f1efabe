/* The soft failure of the last call of the X drawing back end. */
#include "toolbox/quickdraw/quickdraw.h"

SInt16 lg_shape_error = 0;
