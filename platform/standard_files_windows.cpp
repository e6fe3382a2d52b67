/*
 * Reports which of the three standard handles the process lacks on Windows, putting nothing in
 * their place.
 */
#include <windows.h>

#include "platform/standard_files.h"

namespace tesvon::platform {
namespace {

bool Missing(DWORD which) {
  const HANDLE handle = ::GetStdHandle(which);
  // A null handle (none was given) and INVALID_HANDLE_VALUE (the lookup failed) both count as
  // missing.
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

}  // namespace

MissingStandardFiles OpenMissingStandardFiles() {
  MissingStandardFiles missing;
  missing.input = Missing(STD_INPUT_HANDLE);
  missing.output = Missing(STD_OUTPUT_HANDLE);
  missing.error = Missing(STD_ERROR_HANDLE);
  return missing;
}

}  // namespace tesvon::platform
