#include "tarnvale/common/error_text.hpp"

#include <algorithm>

namespace tarnvale {

ErrorText ErrorText::prefixed(std::string_view text) && {
  prefix_.insert(0, text);
  return std::move(*this);
}

std::string ErrorText::full() const { return reader_ ? prefix_ + reader_->text() : prefix_; }

std::string ErrorText::one_line() const {
  std::string line = reader_ ? prefix_ + reader_->one_line() : prefix_;
  // Plain texts are single lines already; an operating-system text or a
  // path with a line feed in it must still not break the row.
  std::ranges::replace(line, '\n', ' ');
  return line;
}

}  // namespace tarnvale
