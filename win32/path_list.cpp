#include "win32/path_list.h"

#include <windows.h>

namespace tesvon::win32 {
namespace {

// Where the first entry equal to entry lies in list, as [begin, end).
std::optional<std::pair<size_t, size_t>> FindEntry(std::wstring_view list,
                                                   std::wstring_view entry) {
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(L';', begin);
    if (end == std::wstring_view::npos) end = list.size();
    if (SameEntry(list.substr(begin, end - begin), entry)) return std::pair{begin, end};
    begin = end + 1;
  }
  return std::nullopt;
}

}  // namespace

bool SameEntry(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::wstring> PathWith(std::wstring_view list, std::wstring_view entry) {
  if (FindEntry(list, entry)) return std::nullopt;
  std::wstring with(list);
  if (!with.empty() && with.back() != L';') with += L';';
  with += entry;
  return with;
}

std::optional<std::wstring> PathWithout(std::wstring_view list, std::wstring_view entry) {
  auto found = FindEntry(list, entry);
  if (!found) return std::nullopt;
  auto [begin, end] = *found;
  // The ";" before the entry goes with it; the first entry takes the one
  // after it instead, so that no entry is joined to another.
  if (begin > 0) {
    --begin;
  } else if (end < list.size()) {
    ++end;
  }
  std::wstring without(list.substr(0, begin));
  without += list.substr(end);
  return without;
}

}  // namespace tesvon::win32
