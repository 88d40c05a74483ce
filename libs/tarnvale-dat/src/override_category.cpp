/*
 * Checks an override's category text in a fixed order (empty, too long, first character,
 * disallowed bytes, trailing blank, library name in the wrong letter case) and returns the message
 * of the first check that fails, or nothing. The helpers test and fold ASCII letters only, so any
 * non-ASCII byte fails the allowed-character check.
 */
#include "override_category.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarnvale/dat/surface_classify.hpp"

namespace tarnvale {

namespace {

constexpr std::size_t kMaxLength = 64;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_allowed(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Characters of UTF-8 text: every byte but the continuation bytes.
std::size_t character_count(std::string_view text) {
  // A byte of the form 10xxxxxx continues a character, so "é" (0xC3 0xA9) counts as one character,
  // not two.
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // Folds both sides to lower case before comparing; texts of different lengths never compare
  // equal.
  return std::ranges::equal(a, b, {}, lower, lower);
}

// The printed name that category misspells in letter case, or nothing.
std::optional<std::string_view> miscased_name(std::string_view category) {
  // Generic is the last member: every category from Stone to it.
  for (int c = 0; c <= static_cast<int>(SurfaceCategory::Generic); ++c) {
    const std::string_view name = category_name(static_cast<SurfaceCategory>(c));
    // An exact match is not a misspelling, so a correctly spelled name passes; only a name that
    // differs in letter case alone is returned.
    if (category != name && equal_ignoring_case(category, name)) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> category_problem(std::string_view category) {
  if (category.empty()) return "the category is empty";
  // Length is checked before the character rules, so an over-long category reports its length
  // first.
  if (const std::size_t length = character_count(category); length > kMaxLength) {
    return fmt::format("the category is {} characters long; at most {} are allowed", length, kMaxLength);
  }
  if (!is_letter(category.front())) return fmt::format("the category \"{}\" does not start with a letter", category);
  if (const auto bad = std::ranges::find_if_not(category, is_allowed); bad != category.end()) {
    // Control characters and every byte of a non-ASCII character fall outside this range and are
    // reported as "another character" rather than printed.
    const bool printable = *bad > ' ' && *bad < 0x7F;
    return fmt::format("the category \"{}\" holds {}; a category holds only letters, digits, blanks, '-' and '_'",
                       category, printable ? fmt::format("'{}'", *bad) : std::string("another character"));
  }
  // A leading blank already fails the first-letter check, so only the trailing one needs its own
  // message.
  if (category.back() == ' ') return fmt::format("the category \"{}\" ends with a blank", category);
  if (const auto name = miscased_name(category)) {
    return fmt::format("the category \"{}\" is spelled \"{}\"", category, *name);
  }
  return std::nullopt;
}

}  // namespace tarnvale
