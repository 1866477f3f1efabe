/* Not built yet: stops the program naming itself (issue 34 builds it). */
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

Boolean lg_qd_text_target(GrafPtr, std::uintptr_t *, SInt32 *, SInt32 *, std::uint32_t *, std::uint32_t *)
{
    lg_error("%s is not built yet (issue %d)", "lg_qd_text_target", 34);
}
