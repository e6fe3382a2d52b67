// The installer's test sets and reads the PATH of all users exactly, at any
// length and with its type, which Wine's reg.exe cannot promise for values
// of tens of thousands of characters on one command line.
//   registry_path get FILE         FILE: the type's name (REG_SZ,
//                                  REG_EXPAND_SZ or none), a line end and
//                                  the value in UTF-8
//   registry_path set TYPE FILE    the value from FILE (UTF-8), as TYPE
//   registry_path delete           no value at all

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr wchar_t EnvironmentKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> words(argv + 1, argv + argc);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, EnvironmentKey, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return 3;
  }
  if (words.size() == 2 && words[0] == L"get") {
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS found = RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &size);
    std::ofstream out(std::filesystem::path(words[1]), std::ios::binary);
    if (found == ERROR_FILE_NOT_FOUND) {
      out << "none\n";
      return out ? 0 : 3;
    }
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (found != ERROR_SUCCESS ||
        RegQueryValueExW(key, L"Path", nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS) {
      return 3;
    }
    std::wstring text(data.data(), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    out << (type == REG_EXPAND_SZ ? "REG_EXPAND_SZ"
            : type == REG_SZ      ? "REG_SZ"
                                  : "other")
        << '\n'
        << Utf8(text);
    return out ? 0 : 3;
  }
  if (words.size() == 3 && words[0] == L"set") {
    std::ifstream in(std::filesystem::path(words[2]), std::ios::binary);
    std::wstring text = Wide(std::string(std::istreambuf_iterator<char>(in), {}));
    DWORD type = words[1] == L"REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
    return RegSetValueExW(key, L"Path", 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS
               ? 0
               : 3;
  }
  if (words.size() == 1 && words[0] == L"delete") {
    LSTATUS deleted = RegDeleteValueW(key, L"Path");
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? 0 : 3;
  }
  return 2;
}
