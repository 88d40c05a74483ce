#pragma once

// TRY(expr): evaluates a std::expected; on error returns it from the enclosing
// function (converting the error type where the target allows it), otherwise
// yields the value. It keeps record readers at one line per field.
// The GNU statement expression is accepted by g++ and clang; __extension__
// keeps -Wpedantic quiet about it.
#define TRY(expr)                                                   \
  __extension__({                                                   \
    auto&& try_result_ = (expr);                                    \
    if (!try_result_) return std::unexpected(std::move(try_result_).error()); \
    *std::move(try_result_);                                        \
  })
