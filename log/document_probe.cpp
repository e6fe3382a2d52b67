/*
 * Feed appends bytes to pending_, cuts off each line ended by CR, LF or CR LF, and hands it to
 * Line; Finish passes on the unended rest. Line keeps, per encoding, whether the last line was a
 * header candidate, and sets found_ when the line after one holds that encoding's search key.
 */
#include "log/document_probe.h"

#include "log/half_scanner.h"
#include "log/header_line.h"
#include "text/text.h"

namespace tesvon::log {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// "検索キー" without the colon that ends the search key, in each encoding.
constexpr std::string_view BareKeys[] = {
    "\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B",
    "\xE6\xA4\x9C\xE7\xB4\xA2\xE3\x82\xAD\xE3\x83\xBC",
    "\xB8\xA1\xBA\xF7\xA5\xAD\xA1\xBC",
};

}  // namespace

bool DocumentProbe::Feed(std::string_view bytes) {
  if (found_) return true;
  pending_.append(bytes);
  // `begin` marks the first byte of the unfinished line, so only that tail stays in pending_.
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = pending_.find_first_of("\r\n", begin);
    if (end == std::string::npos) break;
    // A CR last may be followed by the LF of the next stretch.
    if (pending_[end] == '\r' && end + 1 == pending_.size()) break;
    Line(std::string_view(pending_).substr(begin, end - begin));
    // `end + 1` is in range here because a CR in the last byte broke out above.
    begin = pending_[end] == '\r' && pending_[end + 1] == '\n' ? end + 2 : end + 1;
    if (found_) break;
  }
  pending_.erase(0, begin);
  return found_;
}

bool DocumentProbe::Finish() {
  if (!found_ && !pending_.empty()) {
    std::string_view last(pending_);
    // A final CR was held back by Feed in case an LF followed.
    if (last.ends_with('\r')) last.remove_suffix(1);
    Line(last);
  }
  pending_.clear();
  return found_;
}

void DocumentProbe::Line(std::string_view line) {
  // A UTF-8 mark at the start belongs to no line.
  if (first_ && line.starts_with(Utf8Mark)) line.remove_prefix(Utf8Mark.size());
  first_ = false;
  // Each encoding is followed on its own, so one line can be a candidate in one encoding and the
  // key line in another.
  for (std::size_t e = 0; e < afterCandidate_.size(); ++e) {
    const text::Encoding encoding = EncodingsTried[e];
    if (afterCandidate_[e]) {
      afterCandidate_[e] = false;
      if (text::HoldsBytes(line, SearchKeyIn(encoding))) found_ = true;
      continue;
    }
    afterCandidate_[e] = !line.empty() && IsHeaderCandidate(line, encoding);
  }
}

bool HoldsDocument(std::string_view bytes) {
  DocumentProbe probe;
  probe.Feed(bytes);
  return probe.Finish();
}

bool HasSearchKeyLine(std::string_view line) {
  if (line.starts_with(Utf8Mark)) line.remove_prefix(Utf8Mark.size());
  for (const std::string_view key : BareKeys)
    if (line.starts_with(key)) return true;
  return false;
}

}  // namespace tesvon::log
