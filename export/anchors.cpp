#include "export/anchors.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "log/header_line.h"
#include "text/numbers.h"
#include "text/text.h"

namespace tesvon::exporting {
namespace {

// What an entry's name holds before P.
constexpr std::string_view EntryPrefix = "00";

// A name seen as its part before the last "-" (its stem) and the number
// after it. Only a number as the numbering writes it (decimal digits, no
// leading zero, 2 or more) can make it equal to a numbered name.
struct Numbered {
  std::string_view stem;
  std::int64_t number = 0;
};

std::optional<Numbered> AsNumbered(std::string_view name) {
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view digits = name.substr(dash + 1);
  // No document is given a number of more than 18 digits.
  if (digits.empty() || digits.size() > 18 || digits[0] == '0') return std::nullopt;
  std::int64_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 2) return std::nullopt;
  return Numbered{name.substr(0, dash), number};
}

// The documents that share one P.
struct Group {
  std::size_t sectionStem = 0;  // P
  std::size_t entryStem = 0;    // "00" + P
  bool firstSeen = false;
  // The number the next document of the group tries first: past every
  // number the group has given out, so each document looks at few.
  std::int64_t next = 2;
};

// The numbers each stem's names hold: those given out so far, and those of
// the first documents' names. A document's names are free when neither of
// its two stems holds its number.
class Held {
 public:
  explicit Held(std::size_t stems) : given_(stems) {}

  // A first document's name that reads as a stem of the log and a number.
  void HoldFirst(std::size_t stem, std::int64_t number) { first_.emplace(stem, number); }

  bool Has(std::size_t stem, std::int64_t number) const {
    const std::vector<bool>& given = given_[stem];
    const auto at = static_cast<std::size_t>(number);
    if (at < given.size() && given[at]) return true;
    return !first_.empty() && first_.contains({stem, number});
  }

  void Give(std::size_t stem, std::int64_t number) {
    std::vector<bool>& given = given_[stem];
    const auto at = static_cast<std::size_t>(number);
    if (at >= given.size()) given.resize(std::max(at + 1, 2 * given.size()));
    given[at] = true;
  }

 private:
  // Dense: a group's numbers run from 2 upwards with few gaps.
  std::vector<std::vector<bool>> given_;
  // None in a log the loader read: no header starts with a "-".
  std::set<std::pair<std::size_t, std::int64_t>> first_;
};

}  // namespace

std::string PageAnchors::Suffix(std::int64_t k) const {
  const std::int64_t number = Number(k);
  if (number == 0) return {};
  std::string suffix(1, '-');
  suffix += text::IntToText(number);
  return suffix;
}

std::string_view DocNumber(const log::LogStore& store, std::int64_t k) {
  return text::SliceChars(store.LogLines(store.DocStart[k - 1]), log::NumberColumn.first,
                          log::NumberColumn.length, store.LogEncoding);
}

PageAnchors NumberAnchors(const log::LogStore& store) {
  std::vector<std::string_view> numbers(static_cast<std::size_t>(store.DocCount));
  for (std::int64_t k = 1; k <= store.DocCount; ++k)
    numbers[static_cast<std::size_t>(k - 1)] = DocNumber(store, k);
  return NumberAnchors(numbers);
}

PageAnchors NumberAnchors(std::span<const std::string_view> numbers) {
  // Each document's group first; its number takes the place once known.
  std::vector<std::int64_t> result(numbers.size());
  std::unordered_map<std::string_view, std::size_t> groupOf;
  std::vector<std::string_view> groupNumbers;
  for (std::size_t d = 0; d < numbers.size(); ++d) {
    const auto [at, fresh] = groupOf.try_emplace(numbers[d], groupNumbers.size());
    if (fresh) groupNumbers.push_back(numbers[d]);
    result[d] = static_cast<std::int64_t>(at->second);
  }
  // No P twice: every name is as it always was.
  if (groupNumbers.size() == numbers.size())
    return PageAnchors(std::vector<std::int64_t>(numbers.size()));

  // Every stem a numbered name can have.
  std::unordered_map<std::string, std::size_t> stemOf;
  const auto stem = [&stemOf](std::string name) {
    return stemOf.try_emplace(std::move(name), stemOf.size()).first->second;
  };
  std::vector<Group> groups(groupNumbers.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    groups[g].sectionStem = stem(std::string(groupNumbers[g]));
    groups[g].entryStem = stem(std::string(EntryPrefix) + std::string(groupNumbers[g]));
  }

  // Each number's first document keeps its names, even one that comes
  // after documents of other numbers that get a number: they are all held
  // before any number is given out.
  Held held(stemOf.size());
  for (const std::string_view number : groupNumbers) {
    for (const std::string& name :
         {std::string(number), std::string(EntryPrefix) + std::string(number)}) {
      const std::optional<Numbered> numbered = AsNumbered(name);
      if (!numbered) continue;
      if (const auto found = stemOf.find(std::string(numbered->stem)); found != stemOf.end())
        held.HoldFirst(found->second, numbered->number);
    }
  }

  for (std::int64_t& slot : result) {
    Group& group = groups[static_cast<std::size_t>(slot)];
    if (!group.firstSeen) {
      group.firstSeen = true;
      slot = 0;
      continue;
    }
    std::int64_t number = group.next;
    while (held.Has(group.sectionStem, number) || held.Has(group.entryStem, number)) ++number;
    held.Give(group.sectionStem, number);
    held.Give(group.entryStem, number);
    group.next = number + 1;
    slot = number;
  }
  return PageAnchors(std::move(result));
}

}  // namespace tesvon::exporting
