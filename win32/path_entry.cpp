// path-entry.exe: the installer's and the uninstaller's hand on the PATH of
// all users.
//   path-entry add FOLDER
//   path-entry remove FOLDER [--drop-empty]
// The installer's own strings hold at most 1,024 characters, and a PATH of
// that length is common; cut to that, and written back, it would lose every
// other folder of the user's system. Here the value is read whole, whatever
// its length, edited by one entry and written back with its own type
// (REG_EXPAND_SZ keeps %SystemRoot% unexpanded), and read again to be sure
// it holds what was meant; otherwise it is put back as it was.
//
// Exit status, which the installer turns into its own words:
//   0  the entry was added or removed
//   1  nothing to do: the entry was there already (add) or was not (remove)
//   2  the entry was added and the value made, as the system had no PATH
//   3  PATH could not be read or written whole: it was left as it was
//   4  PATH would grow past the system's limit: it was left as it was
//   5  the command line was not understood
// --drop-empty removes the value itself when taking the entry leaves it
// empty: the uninstaller asks for it when the installer made the value.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/path_list.h"

namespace {

constexpr wchar_t EnvironmentKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr wchar_t PathName[] = L"Path";
// An environment variable holds at most 32,767 characters, its end included.
constexpr size_t MaxPathLength = 32767 - 1;

enum Status : int {
  Changed = 0,
  NothingToDo = 1,
  Created = 2,
  NotWhole = 3,
  TooLong = 4,
  Usage = 5,
};

struct PathValue {
  bool exists = false;
  DWORD type = REG_EXPAND_SZ;
  std::wstring text;
};

void Say(const wchar_t* what, LSTATUS error = ERROR_SUCCESS) {
  std::fwprintf(stderr, L"path-entry: %ls", what);
  if (error != ERROR_SUCCESS) std::fwprintf(stderr, L" (error %ld)", static_cast<long>(error));
  std::fwprintf(stderr, L"\n");
}

// The value as the registry holds it; nothing when it cannot be read whole
// or is not a string (a PATH of another type is not ours to rewrite).
std::optional<PathValue> ReadPath(HKEY key) {
  std::vector<BYTE> data(4096);
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    LSTATUS read = RegQueryValueExW(key, PathName, nullptr, &type, data.data(), &size);
    if (read == ERROR_FILE_NOT_FOUND) return PathValue{};
    if (read == ERROR_MORE_DATA) {
      data.resize(size + sizeof(wchar_t));
      continue;
    }
    if (read != ERROR_SUCCESS) {
      Say(L"cannot read PATH", read);
      return std::nullopt;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      Say(L"PATH is not a string");
      return std::nullopt;
    }
    if (size % sizeof(wchar_t) != 0) {
      Say(L"PATH holds an odd number of bytes");
      return std::nullopt;
    }
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
    // The terminator is usually stored with the value, but need not be.
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    if (text.find(L'\0') != std::wstring::npos) {
      Say(L"PATH holds a NUL before its end");
      return std::nullopt;
    }
    return PathValue{true, type, std::move(text)};
  }
}

LSTATUS WritePath(HKEY key, const PathValue& value) {
  if (!value.exists) return RegDeleteValueW(key, PathName);
  auto bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, PathName, 0, value.type,
                        reinterpret_cast<const BYTE*>(value.text.c_str()), bytes);
}

bool SameValue(const std::optional<PathValue>& read, const PathValue& meant) {
  return read && read->exists == meant.exists &&
         (!meant.exists || (read->type == meant.type && read->text == meant.text));
}

// Writes the new value and reads it back; on any difference the old value
// is written again, so that a failed edit changes nothing.
bool Replace(HKEY key, const PathValue& before, const PathValue& after) {
  LSTATUS written = WritePath(key, after);
  if (written == ERROR_SUCCESS && SameValue(ReadPath(key), after)) return true;
  Say(L"cannot write PATH whole", written);
  if (WritePath(key, before) != ERROR_SUCCESS || !SameValue(ReadPath(key), before)) {
    Say(L"cannot put PATH back as it was");
  }
  return false;
}

// Programs started from now on, a new Command Prompt among them, see it.
void AnnounceChange() {
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, nullptr);
}

int Edit(bool add, std::wstring_view folder, bool dropEmpty) {
  HKEY key = nullptr;
  LSTATUS opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, EnvironmentKey, 0,
                                 KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key);
  if (opened != ERROR_SUCCESS) {
    Say(L"cannot open the environment's key", opened);
    return NotWhole;
  }
  int status = NotWhole;
  if (auto before = ReadPath(key)) {
    std::optional<std::wstring> edited = add ? tesvon::win32::PathWith(before->text, folder)
                                             : tesvon::win32::PathWithout(before->text, folder);
    PathValue after = *before;
    if (!edited) {
      status = NothingToDo;
    } else if (edited->size() > MaxPathLength) {
      Say(L"PATH would be longer than the system allows");
      status = TooLong;
    } else {
      after.text = std::move(*edited);
      after.exists = add || !dropEmpty || !after.text.empty();
      if (Replace(key, *before, after)) {
        status = add && !before->exists ? Created : Changed;
        AnnounceChange();
      }
    }
  }
  RegCloseKey(key);
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring_view> words(argv + 1, argv + argc);
  bool dropEmpty = words.size() == 3 && words[2] == L"--drop-empty";
  bool known = (words.size() == 2 || (dropEmpty && words[0] == L"remove")) &&
               (words[0] == L"add" || words[0] == L"remove");
  // A folder with ";" in it would be two entries, one of them not ours.
  if (!known || words[1].empty() || words[1].find(L';') != std::wstring_view::npos) {
    Say(L"usage: path-entry add FOLDER | path-entry remove FOLDER [--drop-empty]");
    return Usage;
  }
  return Edit(words[0] == L"add", words[1], dropEmpty);
}
