#pragma once
// The files being written, in a table the handler of the process's end
// reads (a signal, or on Windows the console's Ctrl+C, Ctrl+Break and
// close, handled on a thread of its own while the writers go on), so that
// it can remove them before the process ends.

#include "platform/file_operations.h"
#include "platform/system_files.h"

namespace tesvon::platform {

// Removes every file in the table, once: for os::RunOnEnd(). Safe in a
// signal handler; no file is entered after it has begun.
void RemoveFilesInProgress();

// Creates `name` in `folder` for writing with `files`, entered in the
// table. Returns 0
// with the file and its slot (-1 when the table was full or the path too
// long: the file is then written without the handler's protection), or an
// errno value (EINTR once the process is ending).
int CreateEntered(FileOperations& files, os::File folder, const os::SystemPath& name,
                  os::File& file, int& slot);

// Takes a slot back, and sets it to -1; false when the handler took it
// first, and may be using its folder, which must then stay open. True for
// slot -1.
bool LeaveTable(int& slot);

}  // namespace tesvon::platform
