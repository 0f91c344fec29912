/*
 * Turns a program's file name into an identity, and its argument vector into a request.
 * IdentifyProgram looks the reduced name up in a fixed table. Its result has to exist first,
 * because ReadRequest takes from it which framing marks to strip and which language to start with.
 */
#include "standin_identity.h"

#include <array>

#include "platform/package_path.h"

namespace vonkel::standin {

namespace {

struct KnownProgram {
  std::string_view file_stem;
  std::string_view activity_name;
  int tile;
  char language;
};

// Stems stay in lower case because FileStem lowers the name before the exact comparison. Tile 0 is
// what marks an entry as the report.
constexpr std::array<KnownProgram, 13> kKnownPrograms{{
    {"letterassos", "letter association", 1, 'A'},
    {"letterassoc", "letter association", 1, 'E'},
    {"skrif", "writing", 2, 'A'},
    {"writing", "writing", 2, 'E'},
    {"geheuespel", "memory game", 3, 'A'},
    {"memory", "memory game", 3, 'E'},
    {"inkleurboek", "colouring book", 4, 'A'},
    {"colourbook", "colouring book", 4, 'E'},
    {"wiskunde", "mathematics", 5, 'A'},
    {"math", "mathematics", 5, 'E'},
    {"lees", "reading", 6, 'A'},
    {"reading", "reading", 6, 'E'},
    {"report", "report", 0, '\0'},
}};

// Lowering comes before the suffix test so that ".EXE" is cut too: "C:\Pkg\LEES.EXE" gives "lees".
std::string FileStem(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::string stem = platform::AsciiLower(path);
  if (stem.ends_with(".exe")) stem.resize(stem.size() - 4);
  return stem;
}

// Each mark comes off independently, so "*Anna" without its "#" still gives "Anna". The result
// points into the caller's text, which must outlive it.
std::string_view Unframe(std::string_view field, std::string_view before, std::string_view after) {
  if (field.starts_with(before)) field.remove_prefix(before.size());
  if (field.ends_with(after)) field.remove_suffix(after.size());
  return field;
}

}  // namespace

Identity IdentifyProgram(std::string_view program_path) {
  const std::string stem = FileStem(program_path);
  for (const KnownProgram& known : kKnownPrograms) {
    if (stem == known.file_stem) {
      return {std::string(known.activity_name), known.tile, known.tile == 0, known.language};
    }
  }
  return {"unknown program", 0, false, '\0'};
}

Request ReadRequest(const Identity& identity, const std::vector<std::string>& arguments) {
  const auto field = [&](size_t index) -> std::string_view {
    if (index >= arguments.size()) return {};
    return identity.report ? Unframe(arguments[index], "", "*")
                           : Unframe(arguments[index], "*", "#");
  };
  Request request{std::string(field(1)), std::string(field(2)), identity.language};
  // The report's table entry has no language, so a missing or different code leaves '\0', which
  // LanguageName shows as "none".
  if (identity.report) {
    const std::string_view code = field(6);
    if (code == "AFR") request.language = 'A';
    if (code == "ENG") request.language = 'E';
  }
  return request;
}

std::string LanguageName(char language) {
  if (language == 'A') return "Afrikaans";
  if (language == 'E') return "English";
  return "none";
}

}  // namespace vonkel::standin
