/*
 * Builds every synthetic file the benchmarks read. GenerateLog and GenerateMemo pick phrases from
 * fixed tables, which MakePools converts once to code page 932. Each pick comes from a seeded
 * Random drawn in a fixed order, and the text passes through Writer, which buffers it and writes
 * it in large blocks. SaveAs re-encodes a written log through iconv, WithoutLineEnds rewrites it
 * with CR and LF made spaces, and GeneratePicture fills a file with random words after a fixed
 * header.
 */
#include "bench/log_generator.h"

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "text/text.h"

namespace tesvon::bench {
namespace {

// splitmix64: tiny, fast and the same on every platform, so a seed names a
// log exactly.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Each call advances the state by a fixed step and mixes the result; changing any constant here
  // changes the generated log for every seed.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    // There are high - low + 1 possible values, taken by modulo, so both bounds are included:
    // Between(1, 100) gives 1 to 100, and Chance(12) is true for 12 of them.
    return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool Chance(int percent) { return Between(1, 100) <= percent; }

 private:
  std::uint64_t state_;
};

// Phrases as forum members write them. Several hold characters whose trail
// byte is "\" (ソ, 表, 能, 申) or "[", which a byte-wise scanner would
// misread, and some are half-width katakana.
constexpr std::array<std::string_view, 40> Japanese = {
    "はじめまして、",
    "よろしくお願いします。",
    "山歩きの会です。",
    "週末に行ってきます。",
    "天気が崩れたら引き返す予定です。",
    "地図とコンパス、水、行動食は必ず持っていきましょう。",
    "ヘッドランプもあると安心です。",
    "ソフトの表示がおかしい",
    "能力",
    "申し訳ありません。",
    "ﾃﾝﾄ泊の計画",
    "ｶﾒﾗ",
    "ﾊﾟｿｺﾝ通信",
    "ﾓﾃﾞﾑの設定",
    "小屋の営業期間を確かめておくとよいですね。",
    "経験のある方、助言をいただけると助かります。",
    "稜線を北へ、",
    "テント場まで（約７時間）",
    "下山",
    "ありがとうございます。",
    "私も同じ意見です。",
    "それなら十分なスタートです。",
    "表計算ソフトで集計しました。",
    "ダウンロードできません。",
    "ボードの設定を変えてみてください。",
    "「ＲＥＡＤＭＥ」を読みました。",
    "①②③",
    "〜",
    "ー",
    "ＮＥＣ",
    "５月の連休に",
    "２泊３日の縦走を",
    "計画しています。",
    "電車とバスを乗り継いで",
    "雨具",
    "靴",
    "会議室",
    "初心者",
    "装備一覧",
    "では、また。"};

constexpr std::array<std::string_view, 24> Ascii = {
    "Re:",  "OK",    "PC-9801", "modem", "14400bps",  "BBS",       "http://example.jp/", "(^_^)",
    "...",  "FAQ",   "v1.2",    "OS/2",  "Windows95", "[end]",     "C:\\TEMP",           "#1",
    "100%", "2.5kg", "-->",     "<BR>",  "&amp;",     "\"quote\"", "1999/03/14",         "NIFTY"};

constexpr std::array<std::string_view, 12> Keywords = {"登山", "入門", "装備",  "キャンプ",
                                                       "計画", "天気", "ﾊﾟｿｺﾝ", "通信",
                                                       "写真", "地図", "雨具",  "縦走"};

constexpr std::array<std::string_view, 8> Titles = {
    "はじめまして、山歩きの会です",       "Re: はじめまして",     "ﾃﾝﾄ泊の計画 (5月連休)",
    "Re^2: ありがとうございます",         "表示がおかしいソフト", "[質問] 地図の読み方",
    "雨の日の装備について教えてください", "Re: Re: 連休の予定"};

// Writer keeps one growing string and writes it out only when a line end brings it to FlushAt (4
// MiB) or more, or on an explicit Flush. Written counts the bytes written plus those still
// buffered, so size checks see the whole output.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) { buffer_.reserve(FlushAt + 4096); }
  void Add(std::string_view bytes) { buffer_.append(bytes); }
  bool EndLine() {
    buffer_ += "\r\n";
    // Flush runs only when the buffer has reached FlushAt, so a false from EndLine always means
    // that write failed.
    return buffer_.size() < FlushAt || Flush();
  }
  bool Flush() {
    std::size_t done = 0;
    // The loop is needed because write may take only part of the buffer. An interrupted write is
    // retried; any other error returns false with errno left for the caller.
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    written_ += buffer_.size();
    buffer_.clear();
    return true;
  }
  std::uint64_t Written() const { return written_ + buffer_.size(); }

 private:
  static constexpr std::size_t FlushAt = std::size_t{4} << 20;
  int fd_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

struct Pools {
  std::vector<std::string> japanese, keywords, titles;
  std::string searchKey;
};

// The conversion is done once here, so the writers only append ready bytes; the tables above hold
// source text, and the logs must be in code page 932.
Pools MakePools() {
  Pools pools;
  for (auto t : Japanese) pools.japanese.push_back(platform::Utf8ToCp932(t));
  for (auto t : Keywords) pools.keywords.push_back(platform::Utf8ToCp932(t));
  for (auto t : Titles) pools.titles.push_back(platform::Utf8ToCp932(t));
  pools.searchKey = platform::Utf8ToCp932("検索キー：");
  return pools;
}

// A body line of about `chars` characters: phrases until it is long enough.
void AddBodyLine(Writer& out, Random& random, const Pools& pools, std::int64_t chars) {
  // The line grows a whole phrase at a time, so it may end past `chars`. For chars of 0 the loop
  // never runs, which leaves the line empty, or just "> " when it is quoted.
  std::string line;
  if (random.Chance(12)) line = "> ";
  while (text::CharCount(line) < chars) {
    // About 65 picks in 100 are a Japanese phrase; the rest are an ASCII word, added unconverted
    // and followed by a space.
    if (random.Chance(65)) {
      line +=
          pools.japanese[static_cast<std::size_t>(random.Between(0, pools.japanese.size() - 1))];
    } else {
      line += Ascii[static_cast<std::size_t>(random.Between(0, Ascii.size() - 1))];
      line += ' ';
    }
  }
  out.Add(line);
}

// Characters of a body line: many short, a good share beyond 50, a few long
// pasted paragraphs.
std::int64_t BodyLineChars(Random& random) {
  // Rolls 1 to 8 give an empty line, 9 to 60 give 5 to 40 characters, 61 to 92 give 41 to 100, and
  // 93 to 100 give 101 to 400; a roll of 70, for example, gives 41 to 100 characters.
  const std::int64_t roll = random.Between(1, 100);
  if (roll <= 8) return 0;
  if (roll <= 60) return random.Between(5, 40);
  if (roll <= 92) return random.Between(41, 100);
  return random.Between(101, 400);
}

void AddHeader(Writer& out, Random& random, const Pools& pools, std::int64_t number) {
  // Columns: 1-3 number, 7-14 member id, 17-21 date, 23-28 value, 30- title.
  char fixed[64];
  // Three capital letters and five digits fill columns 7 to 14. Taking number % 1000 keeps the
  // number to its three columns, so document 1000 is printed as 000; the value, at most 9999, fits
  // the six-wide field.
  const char id[4] = {static_cast<char>('A' + random.Between(0, 25)),
                      static_cast<char>('A' + random.Between(0, 25)),
                      static_cast<char>('A' + random.Between(0, 25)), '\0'};
  std::snprintf(
      fixed, sizeof fixed, "%03lld   %s%05lld  %02lld/%02lld %6lld ",
      static_cast<long long>(number % 1000), id, static_cast<long long>(random.Between(0, 99999)),
      static_cast<long long>(random.Between(1, 12)), static_cast<long long>(random.Between(1, 28)),
      static_cast<long long>(random.Between(0, 9999)));
  out.Add(fixed);
  out.Add(pools.titles[static_cast<std::size_t>(random.Between(0, pools.titles.size() - 1))]);
}

void AddSearchKeyLine(Writer& out, Random& random, const Pools& pools) {
  out.Add(pools.searchKey);
  // Zero to six keywords follow the key; the second is preceded by ten spaces and each of the
  // others by one, and with zero keywords the line is the key alone.
  const std::int64_t words = random.Between(0, 6);
  for (std::int64_t i = 0; i < words; ++i) {
    out.Add(i == 1 ? "          " : " ");
    out.Add(pools.keywords[static_cast<std::size_t>(random.Between(0, pools.keywords.size() - 1))]);
  }
}

}  // namespace

// A document is started only while the size is below target, then written whole, so the file
// overshoots by up to one document. The line count covers three preamble lines, two per header and
// one per body line, which the benchmarks check against the loader.
bool GenerateLog(const std::string& path, std::uint64_t targetBytes, std::uint64_t seed,
                 GeneratedLog& result) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const Pools pools = MakePools();
  Random random(seed);
  Writer out(fd);
  result = {};
  bool ok = true;

  out.Add(platform::Utf8ToCp932("山歩き会議室 ログ"));
  ok = ok && out.EndLine();
  out.Add(platform::Utf8ToCp932("保存日: 1999/03/14"));
  ok = ok && out.EndLine();
  ok = ok && out.EndLine();
  result.lines = 3;

  while (ok && out.Written() < targetBytes) {
    ++result.documents;
    AddHeader(out, random, pools, result.documents);
    ok = ok && out.EndLine();
    AddSearchKeyLine(out, random, pools);
    ok = ok && out.EndLine();
    result.lines += 2;
    // About 7 kB a document: a few tens of thousands in 200 MB.
    const std::int64_t body = random.Between(8, 120);
    for (std::int64_t i = 0; ok && i < body; ++i) {
      AddBodyLine(out, random, pools, BodyLineChars(random));
      ok = ok && out.EndLine();
      ++result.lines;
    }
  }
  ok = ok && out.Flush();
  // errno is saved before close, so a close that succeeds cannot overwrite a failed write's error;
  // if only close fails, the call returns false with close's errno.
  const int savedErrno = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = savedErrno;
  result.bytes = out.Written();
  return ok;
}

namespace {

bool WriteWhole(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  Writer out(fd);
  out.Add(bytes);
  const bool ok = out.Flush();
  const int savedErrno = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = savedErrno;
  return ok;
}

}  // namespace

bool GeneratePicture(const std::string& path, std::uint64_t bytes, std::uint64_t seed) {
  // The literal has an explicit length of 16, so its NULs are kept. Random 64-bit words follow in
  // the machine's byte order, and resize cuts the last word so the file is exactly `bytes` long;
  // below 16 bytes it cuts into the header itself.
  std::string picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  Random random(seed);
  while (picture.size() < bytes) {
    const std::uint64_t word = random.Next();
    picture.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
  picture.resize(bytes);
  return WriteWhole(path, picture);
}

// Uses the same body lines and Writer as the log, with no preamble, header or key line; it stops
// after the line end that reaches `bytes`.
bool GenerateMemo(const std::string& path, std::uint64_t bytes, std::uint64_t seed) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const Pools pools = MakePools();
  Random random(seed);
  Writer out(fd);
  // Body lines only: a generated log's body never passes for a header line.
  bool ok = true;
  while (ok && out.Written() < bytes) {
    AddBodyLine(out, random, pools, BodyLineChars(random));
    ok = out.EndLine();
  }
  ok = ok && out.Flush();
  const int savedErrno = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = savedErrno;
  return ok;
}

bool SaveAs(const std::string& from, const std::string& to, text::Encoding encoding,
            std::uint64_t& bytes) {
  // Any encoding but UTF-8 is written as EUC-JP-MS.
  const char* name = encoding == text::Encoding::Utf8 ? "UTF-8" : "EUC-JP-MS";
  const iconv_t cd = iconv_open(name, "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  Writer writer(out);
  std::vector<char> input(std::size_t{1} << 20);
  std::vector<char> output(input.size() * 2 + 16);
  std::size_t kept = 0;  // bytes of a character cut by the last read
  while (ok) {
    const ssize_t n = ::read(in, input.data() + kept, input.size() - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // At end of file, any kept bytes are a character cut short, which counts as failure.
      ok = n == 0 && kept == 0;
      break;
    }
    char* src = input.data();
    std::size_t left = kept + static_cast<std::size_t>(n);
    char* dst = output.data();
    std::size_t room = output.size();
    // EINVAL means the input ends inside a character: those bytes are left in `left`, moved to the
    // front of the input and completed by the next read. Any other error ends the conversion with
    // false.
    if (iconv(cd, &src, &left, &dst, &room) == static_cast<std::size_t>(-1) && errno != EINVAL) {
      ok = false;
      break;
    }
    writer.Add({output.data(), output.size() - room});
    ok = writer.Flush();
    std::memmove(input.data(), src, left);
    kept = left;
  }
  if (ok) bytes = writer.Written();
  if (in >= 0) ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  iconv_close(cd);
  return ok;
}

// Each CR or LF byte becomes a space in place, so the output has exactly the input's size and no
// line end at all; blocks are written as they are read, 1 MiB at a time.
bool WithoutLineEnds(const std::string& from, const std::string& to, std::uint64_t& bytes) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = in >= 0 && out >= 0;
  Writer writer(out);
  std::vector<char> block(std::size_t{1} << 20);
  while (ok) {
    const ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t i = 0; i < n; ++i)
      if (block[i] == '\r' || block[i] == '\n') block[i] = ' ';
    writer.Add({block.data(), static_cast<std::size_t>(n)});
    ok = writer.Flush();
  }
  const int savedErrno = errno;
  if (in >= 0) ::close(in);
  if (out >= 0 && ::close(out) != 0 && ok) return false;
  errno = savedErrno;
  // bytes is set only on success; on failure the caller's value is left as it was.
  if (ok) bytes = writer.Written();
  return ok;
}

}  // namespace tesvon::bench
