/* Not built yet: stops the program naming itself (issue 36 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

void lg_qd_pic_record(Handle, UInt16, const void *, std::size_t)
{
    lg_error("%s is not built yet (issue %d)", "lg_qd_pic_record", 36);
}
