#pragma once
// Number reading and writing for header columns and the width field.
// All of it is locale-independent: a Qt program sets the C locale from the
// environment, and a decimal comma must never change what a log means.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesvon::text {

// The number at the start of t: leading blanks (space, tab) skipped, then an
// optional sign, digits and an optional decimal point with digits. The first
// byte that cannot continue the number ends it (a blank between digits ends
// it too; no exponent, no radix prefix). 0 when no digit is read.
double LeadingNumber(std::string_view t);

// Nearest integer, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). nullopt for NaN and for results outside the int64 range.
std::optional<std::int64_t> RoundHalfEven(double x);

// RoundHalfEven limited to -32768..32767; nullopt outside it.
std::optional<std::int16_t> RoundToInt16(double x);

// The number written in t: blanks (space, tab) around it allowed, an
// optional sign, digits, and an optional fraction, rounded as RoundToInt16.
// nullopt when t holds no number (empty text included), holds anything else
// besides it, or the value lies outside -32768..32767.
std::optional<std::int16_t> TextToInt16(std::string_view t);

// `utf8` with the full-width forms a Japanese input method types turned
// into their ASCII ones, as Unicode's compatibility mapping turns them:
// digits U+FF10..U+FF19, U+FF0B (+), U+FF0D (-), U+FF0E (.) and the
// ideographic space U+3000 (a blank). Every other byte stays as it is, so a
// text that was no number before folding is none after it.
std::string FoldFullWidthNumber(std::string_view utf8);

// Decimal digits, "-" before a negative value, no blank.
std::string IntToText(std::int64_t v);

}  // namespace tesvon::text
