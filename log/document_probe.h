#pragma once
// Whether bytes hold a document, under the rules the loader reads a log by,
// without loading them: fed a file's bytes stretch by stretch, it answers as
// soon as the first document is found, so that a folder scan can tell a log
// from a memo by reading no further than needed.

#include <array>
#include <string>
#include <string_view>

#include "text/encoding.h"

namespace tesvon::log {

class DocumentProbe {
 public:
  // Takes the next bytes of the file; true once a document has been found.
  bool Feed(std::string_view bytes);
  // Takes the end of the file (its last line may have no line end); true
  // when a document was found.
  bool Finish();
  bool Found() const { return found_; }

 private:
  void Line(std::string_view line);

  // The start of a line whose end has not come yet; a CR at its end may be
  // the first half of a CR LF.
  std::string pending_;
  bool first_ = true;
  bool found_ = false;
  // Per encoding tried: whether the last line was a header candidate. The
  // line after a candidate is never itself tested, as the loader does.
  std::array<bool, 3> afterCandidate_{};
};

// Whether the bytes of a whole file hold a document.
bool HoldsDocument(std::string_view bytes);

// Whether `line` starts with "検索キー" in any encoding tried,
// whatever follows it: a log whose header lines an editor broke, rather
// than a memo.
bool HasSearchKeyLine(std::string_view line);

}  // namespace tesvon::log
