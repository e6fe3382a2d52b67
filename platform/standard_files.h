#pragma once
// The three standard files a program starts with: input, output and error.

namespace tesvon::platform {

// Which of them were not open when the program started.
struct MissingStandardFiles {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Puts the null device (/dev/null) in the place of each of descriptors 0, 1
// and 2 that is not open, so that no file the program opens later takes one
// of their numbers: the program's messages would be written into that file.
// Call it first thing in main(), before any file is opened. On Windows,
// where the standard streams are handles of their own that no file takes
// the place of, it only says which are missing.
// Returns which were missing. Ends the process with status 1 when a missing
// one cannot be put in place, before any file is touched.
MissingStandardFiles OpenMissingStandardFiles();

}  // namespace tesvon::platform
