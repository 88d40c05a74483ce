#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnvale {

// What is wrong with the category of an override, or nothing. A category is
// 1 to 64 characters: ASCII letters, digits, blanks, '-' and '_', starting
// with a letter and not ending with a blank (a renderer compares names
// exactly, so "Stone " would silently name no class). It may be a class of
// the renderer's own; one that equals a name the library prints except for
// letter case is a misspelling of that name.
std::optional<std::string> category_problem(std::string_view category);

}  // namespace tarnvale
