#pragma once
// Conversions between UTF-8 and code page 932 (and EUC-JP, which goes
// through it), for text known only at run time: paths, and a log's text on
// a page that is UTF-8 whatever the log's encoding. The program's own texts
// are byte constants instead. The tables of code page 932 are the system's
// (platform/cp932_system.h); the rules around them are here.

#include <string>
#include <string_view>

#include "text/encoding.h"

namespace tesvon::platform {

// Converts UTF-8 to code page 932. A character code page 932 cannot hold,
// and every byte that is not valid UTF-8, becomes "?".
std::string Utf8ToCp932(std::string_view utf8);
// The same to EUC-JP: what code page 932 holds in the rows of JIS X 0208
// and as half-width katakana; "?" for everything else.
std::string Utf8ToEucJp(std::string_view utf8);
// Utf8ToCp932, text::WellFormedUtf8 or Utf8ToEucJp, for text to be written
// in `encoding`.
std::string Utf8ToEncoding(std::string_view utf8, text::Encoding encoding);

// Text of a log, in `encoding`, as well-formed UTF-8 for a page that is
// UTF-8 whatever the log's encoding: every character that has a Unicode
// form becomes it, and each byte that starts no character of the encoding,
// and each character without one, becomes U+FFFD.
std::string Utf8FromEncoding(std::string_view bytes, text::Encoding encoding);

}  // namespace tesvon::platform
