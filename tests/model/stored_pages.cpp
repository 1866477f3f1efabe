/*
 * Builds a model file's resource fork one page at a time: each page's text is copied into a new
 * handle, which AddResource hands over to the file just opened. Closing that file writes the
 * pages, and the previous resource file becomes current again.
 */
#include "tests/model/stored_pages.h"

#include "editor/model/modelfile.h"

#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/Script.h>

#include <gtest/gtest.h>

#include <cstring>

namespace lorvo_test {

void store_pages(const FSSpec &spec, const std::vector<std::pair<ResType, std::pair<SInt16, std::string>>> &pages)
{
    FSpCreateResFile(&spec, kFlCreateur, kFlTypeModele, smSystemScript);
    ASSERT_EQ(ResError(), noErr);
    const SInt16 current = CurResFile();
    const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    for (const auto &[type, page] : pages) {
        Handle h = NewHandle(static_cast<Size>(page.second.size()));
        std::memcpy(*h, page.second.data(), page.second.size());
        const unsigned char unnamed[1] = {0};
        // Page 0 becomes resource 128 and page 3 resource 131.
        AddResource(h, type, static_cast<SInt16>(128 + page.first), unnamed);
        ASSERT_EQ(ResError(), noErr);
    }
    CloseResFile(ref);
    UseResFile(current);
}

} // namespace lorvo_test
