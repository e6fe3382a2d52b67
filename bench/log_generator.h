#pragma once
// Realistic forum logs of any size, for measuring the loader and the exports.
//
// A generated log is what a busy forum saves over the years: a short
// preamble, then documents, each a header line in the column layout the
// loader recognises, a "検索キー：" line and body lines of mixed Japanese
// (Shift_JIS double-byte, some half-width katakana) and ASCII text of varied
// length, many longer than the page's usual 50 characters. Every line ends in
// CR LF. The same seed and size always give the same bytes.

#include <cstdint>
#include <string>

#include "text/encoding.h"

namespace tesvon::bench {

struct GeneratedLog {
  std::uint64_t bytes = 0;
  std::int64_t lines = 0;
  std::int64_t documents = 0;
};

// Writes a log of about targetBytes bytes (it stops after the document that
// reaches the size) to path. Returns false, with errno set, when the file
// cannot be written.
bool GenerateLog(const std::string& path, std::uint64_t targetBytes, std::uint64_t seed,
                 GeneratedLog& result);

// Writes the generated log at `from` to `to` saved again in UTF-8 or EUC-JP
// (the code page 932 form of EUC-JP, which has NEC's row 13), as an editor
// would, and sets `bytes` to its size. Returns false, with errno set, when
// it cannot.
bool SaveAs(const std::string& from, const std::string& to, text::Encoding encoding,
            std::uint64_t& bytes);

// Writes the log at `from` to `to` with every CR and LF made a space: the
// same bytes as one line, as a log whose line ends were lost. Sets `bytes`
// to its size. Returns false, with errno set, when it cannot.
bool WithoutLineEnds(const std::string& from, const std::string& to, std::uint64_t& bytes);

// The files a keeper's folders hold beside the logs, for the folder scan:
// a picture of `bytes` bytes (a PNG signature, then bytes of every value,
// NULs among them, as a binary file is), and a memo of about `bytes` bytes,
// lines of Shift_JIS text with no header line, so no document. The same
// seed gives the same bytes. Both return false, with errno set, when the
// file cannot be written.
bool GeneratePicture(const std::string& path, std::uint64_t bytes, std::uint64_t seed);
bool GenerateMemo(const std::string& path, std::uint64_t bytes, std::uint64_t seed);

}  // namespace tesvon::bench
