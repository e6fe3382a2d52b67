/*
 * Hands errno values and WindowsError numbers to the system's wording.
 */
#include "platform/file_errors.h"

#include "platform/system_files.h"

namespace tesvon::platform {

std::string SystemErrorText(int error) { return os::ErrorText(error); }

}  // namespace tesvon::platform
