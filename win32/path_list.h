// The PATH of all users as a list of folders separated by ";", edited one
// entry at a time. Everything else in the value (the other entries as they
// were typed, %SystemRoot% left unexpanded, empty entries, a ";" at the end)
// is kept, because the value is the user's and we cannot know which of its
// oddities something else relies on.
#ifndef TESVON_WIN32_PATH_LIST_H
#define TESVON_WIN32_PATH_LIST_H

#include <optional>
#include <string>
#include <string_view>

namespace tesvon::win32 {

// Whether two entries name the same folder as Windows compares names:
// without case, by the system's ordinal rule.
bool SameEntry(std::wstring_view a, std::wstring_view b);

// The list with entry added at its end, or nothing when an entry equal to
// it (SameEntry) is there already.
std::optional<std::wstring> PathWith(std::wstring_view list, std::wstring_view entry);

// The list without the first entry equal to entry (SameEntry) and one of
// the ";" beside it, or nothing when no entry is equal to it.
std::optional<std::wstring> PathWithout(std::wstring_view list, std::wstring_view entry);

}  // namespace tesvon::win32

#endif
