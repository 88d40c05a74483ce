#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "tarnvale/common/error_text.hpp"
#include "tarnvale/common/read_error.hpp"
#include "tarnvale/dat/io_error.hpp"

namespace tarnvale {

// The one error type of the archive layer. The variants keep their payloads;
// message() is the printed text, cause() the next link of the chain.
class DatError {
 public:
  struct Io { IoError error; };
  struct BinRead { ReadError error; };
  struct NotFound { std::uint32_t id; };
  struct DuplicateId { std::uint32_t id; };
  struct DuplicateNamespacedId { std::string namespace_name; std::uint32_t file_id; };
  struct InvalidMagic { std::string format; };
  struct UnsupportedVersion { std::uint32_t version; };
  struct InvalidNamespace { std::string name; };
  struct Corruption { std::string what; };
  struct DecompressionFailed { std::uint32_t id; };
  struct PathError { std::filesystem::path path; IoError source; };
  struct Other { std::string what; };

  using Variant = std::variant<Io, BinRead, NotFound, DuplicateId, DuplicateNamespacedId,
                               InvalidMagic, UnsupportedVersion, InvalidNamespace, Corruption,
                               DecompressionFailed, PathError, Other>;

  template <class V>
    requires std::is_constructible_v<Variant, V&&>
  DatError(V&& v) : variant_(std::forward<V>(v)) {}  // NOLINT: implicit by design
  // Reads inside the library propagate I/O and reader failures with one TRY.
  DatError(IoError error) : variant_(Io{std::move(error)}) {}      // NOLINT
  DatError(ReadError error) : variant_(BinRead{std::move(error)}) {}  // NOLINT

  const Variant& variant() const { return variant_; }
  template <class V>
  const V* get_if() const { return std::get_if<V>(&variant_); }

  std::string message() const { return text().full(); }
  // Io gives its I/O error, BinRead its reader error, PathError its source.
  std::optional<std::string> cause() const;
  // The message and the cause with an embedded reader error kept
  // structured, so that they can also be written on one line.
  ErrorText text() const;
  std::optional<ErrorText> cause_text() const;
  // The variant name with its payload.
  std::string debug() const;

 private:
  Variant variant_;
};

}  // namespace tarnvale
