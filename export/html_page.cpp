#include "export/html_page.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <system_error>
#include <thread>

#include "export/anchors.h"
#include "export/html_text.h"
#include "export/index_rows.h"
#include "export/page_words.h"
#include "export/sections.h"
#include "platform/code_page.h"
#include "platform/line_file_writer.h"
#include "text/numbers.h"
#include "text/text.h"

namespace tesvon::exporting {
namespace {

// Document number at position p (0-based) of the export's order.
std::int64_t DocumentAt(const log::LogStore& store, HtmlOrder order, std::int64_t p) {
  return order == HtmlOrder::Ascending ? p + 1 : store.DocCount - p;
}

// The position in the export's order from which the documents hold about
// the second half of the documents' lines.
std::int64_t MiddlePosition(const log::LogStore& store, HtmlOrder order) {
  const std::int64_t n = store.DocCount;
  const std::int64_t half = (store.DocStart[0] + store.LineTotal + 1) / 2;
  // Documents 1..before start before the middle line.
  const auto before = std::lower_bound(store.DocStart.begin(), store.DocStart.begin() + n, half) -
                      store.DocStart.begin();
  const std::int64_t middle = order == HtmlOrder::Ascending ? before : n - before;
  return std::clamp<std::int64_t>(middle, 1, n - 1);
}

// The sections in the export's order. A large page is written in two halves
// at once when the machine has a second core. A helper works out the size
// of the first half's sections while this thread writes the head and the
// index, and this thread helps with it once the index is done; the second
// half then goes straight to its place in the page, after the first, while
// this thread writes the first. The bytes are the same either way.
class Sections {
 public:
  Sections(const log::LogStore& store, const PageAnchors& anchors, HtmlOrder order,
           std::int16_t width, PageSplit split)
      : store_(store), anchors_(anchors), order_(order), width_(width), middle_(store.DocCount) {
    const std::int64_t n = store.DocCount;
    if (n < 2 || store.LineTotal < split.fromLines ||
        (!split.anyMachine && std::thread::hardware_concurrency() < 2))
      return;
    middle_ = MiddlePosition(store, order);
    try {
      helper_ = std::thread([this, n] {
        try {
          firstHalf_.set_value(SizeSomeOfFirstHalf());
          if (go_.get_future().get()) Write(middle_, n, part_, &stop_);
        } catch (...) {
          helperFailure_ = std::current_exception();
          // Whatever the helper had not said yet, it says now.
          try {
            firstHalf_.set_exception(helperFailure_);
          } catch (const std::future_error&) {
          }
        }
      });
    } catch (const std::system_error&) {
      middle_ = n;  // no thread to be had: one writes it all
    }
  }
  Sections(const Sections&) = delete;
  Sections& operator=(const Sections&) = delete;
  // A page given up halfway (its head or index failed) stops the helper and
  // waits for it.
  ~Sections() {
    stop_ = true;
    Release(false);
    if (helper_.joinable()) helper_.join();
  }

  // Writes every section to `page`, which holds the head and the index.
  void WriteAll(platform::LineFileWriter& page) {
    const std::uint64_t start = page.Size();
    const std::int64_t n = store_.DocCount;
    bool split = false;
    if (helper_.joinable()) {
      const std::uint64_t mine = SizeSomeOfFirstHalf();
      const std::uint64_t firstHalf = mine + firstHalf_.get_future().get();
      split = part_.StartPart(page, start + firstHalf);
      Release(split);
    }
    if (!split) {
      Write(0, n, page, nullptr);
      return;
    }
    std::exception_ptr failure;
    try {
      Write(0, middle_, page, nullptr);
    } catch (...) {
      failure = std::current_exception();
      stop_ = true;
    }
    helper_.join();
    if (failure) std::rethrow_exception(failure);
    if (helperFailure_) std::rethrow_exception(helperFailure_);
    // The first half ends where its size said, or the page is written
    // again here, whole; it costs time, never a byte. A page that failed
    // is not written again: it is given up with its error.
    if (!page.Adopt(part_) && page.Error() == 0) {
      page.CutBackTo(start);
      Write(0, n, page, nullptr);
    }
  }

 private:
  // Writes the sections at positions [from, to); stops early once `stop` is
  // set.
  void Write(std::int64_t from, std::int64_t to, platform::LineFileWriter& out,
             const std::atomic<bool>* stop) const {
    for (std::int64_t p = from; p < to && !(stop && stop->load(std::memory_order_relaxed)); ++p)
      WriteDocSection(store_, DocumentAt(store_, order_, p), width_, anchors_, out);
  }

  // The sizes of the first half's sections in the chunks this thread takes
  // before none are left; the two threads' sums make the whole.
  std::uint64_t SizeSomeOfFirstHalf() {
    constexpr std::int64_t Chunk = 256;
    std::uint64_t bytes = 0;
    for (;;) {
      const std::int64_t from = nextToSize_.fetch_add(Chunk, std::memory_order_relaxed);
      if (from >= middle_) return bytes;
      const std::int64_t to = std::min(middle_, from + Chunk);
      for (std::int64_t p = from; p < to; ++p)
        bytes += DocSectionBytes(store_, DocumentAt(store_, order_, p), width_, anchors_);
    }
  }

  // Tells the helper whether to write its half; once.
  void Release(bool write) {
    if (released_) return;
    released_ = true;
    go_.set_value(write);
  }

  const log::LogStore& store_;
  const PageAnchors& anchors_;
  const HtmlOrder order_;
  const std::int16_t width_;
  std::int64_t middle_;
  // The first section of the first half whose size no thread has taken on.
  std::atomic<std::int64_t> nextToSize_{0};
  platform::LineFileWriter part_;
  std::promise<std::uint64_t> firstHalf_;  // helper -> this thread
  std::promise<bool> go_;                  // this thread -> helper
  bool released_ = false;
  std::thread helper_;
  std::exception_ptr helperFailure_;
  // Set when the page is given up before the helper is done.
  std::atomic<bool> stop_{false};
};

}  // namespace

void WriteHtmlHead(const log::LogStore& store, platform::LineFileWriter& page) {
  page.WriteLine("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">");
  page.WriteLine("<HTML>");
  page.WriteLine("<HEAD>");
  // A Shift_JIS page says nothing of its encoding, as it never did; the
  // others say theirs, since browsers of Japanese users guess Shift_JIS.
  if (const std::string_view charset = CharsetLineIn(store.LogEncoding); !charset.empty())
    page.WriteLine(charset);
  page.Write("<TITLE>");
  WriteHtmlText(page, platform::Utf8ToEncoding(store.SourcePath, store.LogEncoding));
  page.WriteLine("</TITLE>");
  page.WriteLine("</HEAD>");
  page.WriteLine(
      "<BODY BGCOLOR=\"#FFFFFF\"TEXT=\"#000000\"LINK=\"#0000FF\""
      "VLINK=\"#0000FF\"ALINK=\"#808000\">");
  page.WriteLine("<HR>");
  page.WriteLine("<TABLE BORDER=1>");
  page.WriteLine(PageCaptionLineIn(store.LogEncoding));
}

std::optional<std::int16_t> LineWidthFromText(std::string_view widthText) {
  // Typed with the input method on, the width arrives in full-width forms.
  const auto width = text::TextToInt16(text::FoldFullWidthNumber(widthText));
  if (!width || *width < MinLineWidth || *width > MaxLineWidth) return std::nullopt;
  return width;
}

ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order, std::string_view widthText) {
  return ExportHtml(store, order, widthText, BesideLog(store, OutputKind::Page));
}

ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order, std::string_view widthText,
                         const OutputFile& output, PageSplit split) {
  if (store.LineTotal == 0) return ExportOutcome{ExportOutcome::NothingLoaded, {}, 0};

  // Checked before the page is opened, so a bad width never leaves a
  // half-written page behind.
  const auto width = LineWidthFromText(widthText);
  if (!width) return ExportOutcome{ExportOutcome::WidthRefused, {}, 0};

  return WriteOutput(output, [&](platform::LineFileWriter& page) {
    // Numbered over the whole log before anything is written: an entry's
    // names hang on documents anywhere in the file, before it or after it.
    const PageAnchors anchors = NumberAnchors(store);
    // Started first: the size of the first half of a large page's sections
    // is worked out while the head and the index are written.
    Sections sections(store, anchors, order, *width, split);
    WriteHtmlHead(store, page);
    if (store.DocCount > 0) {
      const BandScale scale = MakeBandScale(store);
      // Entries are written a batch at a time, and the lines of the next
      // batch are asked for just before, in one short loop: their lookups
      // then wait for memory together instead of one entry after another
      // (an entry is too long for the CPU to look far past it on its own).
      constexpr std::int64_t Batch = 16;
      const std::int64_t n = store.DocCount;
      for (std::int64_t q = 0; q < std::min(n, Batch); ++q)
        PrefetchIndexRow(store, DocumentAt(store, order, q));
      for (std::int64_t p = 0; p < n; p += Batch) {
        const std::int64_t end = std::min(n, p + Batch);
        for (std::int64_t q = end; q < std::min(n, end + Batch); ++q)
          PrefetchIndexRow(store, DocumentAt(store, order, q));
        for (std::int64_t q = p; q < end; ++q)
          WriteIndexRow(store, DocumentAt(store, order, q), order, scale, anchors, page);
      }
    }
    page.WriteLine("</TABLE>");
    sections.WriteAll(page);
    page.WriteLine("</BODY>");
    page.WriteLine("</HTML>");
  });
}

}  // namespace tesvon::exporting
