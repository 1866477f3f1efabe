/* Stored pages of a model file, as the suites that read them make them. */
#ifndef LORVO_TESTS_MODEL_STORED_PAGES_H
#define LORVO_TESTS_MODEL_STORED_PAGES_H

#include <mac/Files.h>

#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

/* A model file's resource fork made at the place, with stored pages: each
 * resource of a type and page number (id 128 + page) holds its CR-ended
 * lines. A failed step is a fatal failure of the test. */
void store_pages(const FSSpec &spec, const std::vector<std::pair<ResType, std::pair<SInt16, std::string>>> &pages);

} // namespace lorvo_test

#endif
