/*
 * On Windows, the NUL device alone stands for a non-regular file.
 */
#include "tests/test_files.h"

namespace tesvon::testing {

std::vector<std::string> NotRegularFiles(const TempDir&) { return {"\\\\.\\NUL"}; }

}  // namespace tesvon::testing
