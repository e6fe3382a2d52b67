#pragma once
// The names through which the page links a document's index entry and its
// section. Both are made of the document's number, the first three
// characters of its header line, whatever they are (call it P):
//
//   the entry     <A HREF = "#P">P</A><A NAME ="00P"></A>
//   the section   <A NAME = "P"> ... <A HREF = "#00P">
//
// P is no key: a log of more than 999 documents, or two logs joined into
// one, holds many documents with the same P, and their links would all lead
// to the first. So the names are numbered over the whole log, in file
// order: the first document with a given P keeps the names above, as every
// page always had them; the second gets "-2" after P inside each of its
// four names ("P-2", "00P-2"), the third "-3", and so on. A number whose
// names another document already holds is passed over for the next free
// one, so no two names on the page are equal: the second document with P
// "001" would name its section "001-2", the entry name of a document whose
// P is "1-2", and takes "001-3" instead. (A header's first columns hold
// only blanks and digits, so a log the loader read never has such a P; the
// rule holds for any P all the same.) The text the entry shows stays P.
//
// The numbering depends on the log alone, never on the page's order, so a
// document's names are the same in the ascending page and the descending
// one. Whatever writes or looks up these names (the page, its parts, a
// search) takes them from here.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/log_store.h"

namespace tesvon::exporting {

class PageAnchors {
 public:
  PageAnchors() = default;
  // numbers[k - 1] is document k's number: 0 for none, otherwise >= 2.
  explicit PageAnchors(std::vector<std::int64_t> numbers) : numbers_(std::move(numbers)) {}

  // Document k's number (1 <= k <= Documents()); 0 when its names are P and
  // "00P" as they are.
  std::int64_t Number(std::int64_t k) const { return numbers_[static_cast<std::size_t>(k - 1)]; }
  // What follows P inside each of document k's names: "" or "-" and its
  // number.
  std::string Suffix(std::int64_t k) const;
  std::int64_t Documents() const { return static_cast<std::int64_t>(numbers_.size()); }

 private:
  std::vector<std::int64_t> numbers_;
};

// Document k's P: the first three characters of its header line in the
// log's encoding (fewer only if the line has fewer). REQUIRES: 1 <= k <=
// DocCount.
std::string_view DocNumber(const log::LogStore& store, std::int64_t k);

// The anchors of every document of the log, numbered as above. A page
// numbers them once and writes every entry and section with them.
PageAnchors NumberAnchors(const log::LogStore& store);
// The same for documents whose P, in file order, are `numbers`.
PageAnchors NumberAnchors(std::span<const std::string_view> numbers);

}  // namespace tesvon::exporting
