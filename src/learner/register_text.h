#pragma once
// The register's keys are Windows-1252 (ANSI) bytes; terminals and spreadsheets expect UTF-8.

#include <string>
#include <string_view>

namespace vonkel::learner {

// A key as readable UTF-8 text. Control bytes and the five bytes Windows-1252 leaves
// unassigned are written as \xNN and a backslash as \\, so every key reads back unambiguously.
std::string ReadableKey(std::string_view ansi);

// The Windows-1252 bytes of UTF-8 text, when it is valid UTF-8 and every character has such a
// byte; otherwise the text unchanged (so raw bytes given on a command line still work).
std::string AnsiFromUtf8(std::string_view utf8);

// Windows-1252 text with every capital letter made small (A-Z, the accented capitals and the
// four capitals at 0x8A-0x9F), for matching names without regard to letter case.
std::string FoldCase(std::string_view ansi);

// True when `ansi` equals `folded` (made by FoldCase) once its letters are made small.
bool SameWithoutCase(std::string_view ansi, std::string_view folded);

// Text with &, <, >, " and ' written as character references, for HTML.
std::string HtmlEscaped(std::string_view text);

}  // namespace vonkel::learner
