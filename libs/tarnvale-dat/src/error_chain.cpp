/*
 * Builds an ordered list of error messages, outermost first. A DatError seeds its own text and its
 * cause, context() prepends wrapping phrases, and messages() or one_line() render the list.
 */
#include "tarnvale/dat/error_chain.hpp"

namespace tarnvale {

// Building from a DatError already sets from_archive_, so from_archive_failure() only changes
// chains built some other way.
ErrorChain::ErrorChain(const DatError& error) : links_{error.text()}, from_archive_(true) {
  if (auto cause = error.cause_text()) links_.push_back(std::move(*cause));
}

ErrorChain ErrorChain::from_archive_failure() && {
  from_archive_ = true;
  return std::move(*this);
}

ErrorChain ErrorChain::context(std::string phrase) && {
  links_.insert(links_.begin(), ErrorText(std::move(phrase)));
  return std::move(*this);
}

std::vector<std::string> ErrorChain::messages() const {
  std::vector<std::string> out;
  out.reserve(links_.size());
  for (const auto& link : links_) out.push_back(link.full());
  return out;
}

// Joins the links with ": ", outermost first; a chain with no links gives an empty string.
std::string ErrorChain::one_line() const {
  std::string out;
  for (const auto& link : links_) {
    if (!out.empty()) out += ": ";
    out += link.one_line();
  }
  return out;
}

}  // namespace tarnvale
