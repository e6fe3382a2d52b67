#pragma once
// What the batch tool asks of files and folders besides reading and writing
// them: a few bytes of a file and its size, for telling what a file is (a
// log, a picture, a UTF-16 text) before anyone reads it whole, through the
// same system calls as the reader, so that what may never end (a FIFO, a
// device) is refused rather than waited on; and the folders outputs go in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tesvon::platform {

// At most `size` bytes of the regular file `path` from byte `offset`: fewer
// when the file ends first. Nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::string& path, std::uint64_t offset,
                                         std::size_t size);

// The whole of the regular file `path`, as large as the system says it is;
// nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The size of the regular file `path`; nothing when it cannot be opened.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);

// Makes the folder `folder` names, with the folders on the way to it; 0
// when it is there afterwards, else the errno value of why not. "" is the
// current folder, always there.
int MakeFolders(const std::string& folder);

}  // namespace tesvon::platform
