#pragma once

#include <string>
#include <vector>

#include "tarnvale/common/error_text.hpp"
#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/error.hpp"
#include "tarnvale/dat/file_type/texture_decode_error.hpp"

namespace tarnvale {

// A failure passed up through several steps, as a chain of messages,
// outermost first. A step puts a context phrase naming itself on top of the
// error of the operation that failed; an error made by a step itself has one
// message and no cause.
class ErrorChain {
 public:
  explicit ErrorChain(ErrorText message) : links_{std::move(message)} {}
  explicit ErrorChain(std::string message) : ErrorChain(ErrorText(std::move(message))) {}
  explicit ErrorChain(const char* message) : ErrorChain(ErrorText(message)) {}
  // A DatError keeps its message and its cause as the next link.
  explicit ErrorChain(const DatError& error);
  explicit ErrorChain(const ReadError& error) : ErrorChain(ErrorText(error)) {}
  explicit ErrorChain(const TextureDecodeError& error) : ErrorChain(error.text()) {}

  // The same chain with phrase as the new outermost message.
  ErrorChain context(std::string phrase) &&;

  // Whether the failure is the archive's (a missing record, a broken block
  // chain, a failed read) rather than a record's that was read and does not
  // parse: a caller skipping what the archive cannot give tells them apart.
  bool from_archive() const { return from_archive_; }
  // The same chain, told to be the archive's failure: for a step that met
  // one but passed it on as text (a palette fetched during conversion).
  ErrorChain from_archive_failure() &&;

  const std::vector<ErrorText>& links() const { return links_; }
  // Every message in full, outermost first.
  std::vector<std::string> messages() const;
  // Every message on one line, joined by ": ", without line feeds.
  std::string one_line() const;

 private:
  std::vector<ErrorText> links_;
  bool from_archive_ = false;
};

// A library error wrapped with a context phrase on top.
template <class E>
ErrorChain with_context(std::string phrase, const E& error) {
  return ErrorChain(error).context(std::move(phrase));
}

}  // namespace tarnvale
