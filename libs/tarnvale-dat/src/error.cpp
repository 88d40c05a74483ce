/*
 * Turns a DatError, a variant over error kinds, into text in three ways. text() gives the
 * user-facing message. cause_text() and cause() give the underlying cause for the kinds that wrap
 * one. debug() gives a structured form. text() and debug() both dispatch with std::visit over an
 * Overloaded set of lambdas, so every alternative of the variant must be matched by one lambda in
 * each, or the visit does not compile.
 */
#include "tarnvale/dat/error.hpp"

#include <fmt/format.h>

namespace tarnvale {

namespace {

// Merges several lambdas into one callable whose overloaded operator() picks a lambda by argument
// type. C++20 aggregate deduction lets Overloaded{...} be written without a deduction guide.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};

}  // namespace

// Ids print as eight upper-case hex digits: id 0x1A2B gives "File ID 00001A2B not found in
// provider". BinRead alone passes a prefix and the nested read error to ErrorText's two-argument
// constructor instead of formatting them into one string.
ErrorText DatError::text() const {
  return std::visit(
      Overloaded{
          [](const Io& e) { return ErrorText(fmt::format("IO error: {}", e.error.message)); },
          [](const BinRead& e) { return ErrorText("Binary read error: ", e.error); },
          [](const NotFound& e) { return ErrorText(fmt::format("File ID {:08X} not found in provider", e.id)); },
          [](const DuplicateId& e) { return ErrorText(fmt::format("Duplicate File ID {:08X} detected", e.id)); },
          [](const DuplicateNamespacedId& e) {
            return ErrorText(fmt::format("Duplicate namespaced file {}:{:08X} detected", e.namespace_name, e.file_id));
          },
          [](const InvalidMagic& e) { return ErrorText(fmt::format("Invalid magic for format: {}", e.format)); },
          [](const UnsupportedVersion& e) { return ErrorText(fmt::format("Unsupported version: {}", e.version)); },
          [](const InvalidNamespace& e) { return ErrorText(fmt::format("Invalid namespace: {}", e.name)); },
          [](const Corruption& e) { return ErrorText(fmt::format("Corruption detected: {}", e.what)); },
          [](const DecompressionFailed& e) { return ErrorText(fmt::format("Failed to recover compressed file {:08X}", e.id)); },
          [](const PathError& e) { return ErrorText(fmt::format("Failed to open file at {}: {}", e.path.string(), e.source.message)); },
          [](const Other& e) { return ErrorText(fmt::format("Other error: {}", e.what)); },
      },
      variant_);
}

// Flattens cause_text() with full(). It is nullopt exactly when cause_text() has nothing.
std::optional<std::string> DatError::cause() const {
  if (auto cause = cause_text()) return cause->full();
  return std::nullopt;
}

// Only Io, BinRead and PathError carry a cause, and it is the same message their text() already
// embeds. ErrorChain adds it as a second link. Every other kind gives nullopt.
std::optional<ErrorText> DatError::cause_text() const {
  if (const auto* io = get_if<Io>()) return io->error.message;
  if (const auto* bin = get_if<BinRead>()) return ErrorText(bin->error);
  if (const auto* path = get_if<PathError>()) return path->source.message;
  return std::nullopt;
}

// {:?} is fmt's debug presentation, which quotes and escapes strings. Ids here print in decimal,
// unlike the hex of text(): NotFound with id 0x1A gives NotFound(26).
std::string DatError::debug() const {
  return std::visit(
      Overloaded{
          [](const Io& e) { return fmt::format("Io({:?})", e.error.message); },
          [](const BinRead& e) { return fmt::format("BinRead({:?})", e.error.text()); },
          [](const NotFound& e) { return fmt::format("NotFound({})", e.id); },
          [](const DuplicateId& e) { return fmt::format("DuplicateId({})", e.id); },
          [](const DuplicateNamespacedId& e) {
            // Doubled braces are literal braces in fmt, so the output looks like
            // DuplicateNamespacedId { namespace: "x", file_id: 26 }.
            return fmt::format("DuplicateNamespacedId {{ namespace: {:?}, file_id: {} }}", e.namespace_name, e.file_id);
          },
          [](const InvalidMagic& e) { return fmt::format("InvalidMagic({:?})", e.format); },
          [](const UnsupportedVersion& e) { return fmt::format("UnsupportedVersion({})", e.version); },
          [](const InvalidNamespace& e) { return fmt::format("InvalidNamespace({:?})", e.name); },
          [](const Corruption& e) { return fmt::format("Corruption({:?})", e.what); },
          [](const DecompressionFailed& e) { return fmt::format("DecompressionFailed({})", e.id); },
          [](const PathError& e) {
            return fmt::format("PathError {{ path: {:?}, source: {:?} }}", e.path.string(), e.source.message);
          },
          [](const Other& e) { return fmt::format("Other({:?})", e.what); },
      },
      variant_);
}

}  // namespace tarnvale
