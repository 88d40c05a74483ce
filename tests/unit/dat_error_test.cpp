/*
 * Checks the three text forms of each DatError variant. message() gives the display text, cause()
 * gives the text of the wrapped source error, and debug() gives a structural form. The table shows
 * that message() prints file IDs as eight uppercase hex digits while debug() prints them in
 * decimal. Only the Io, BinRead and PathError rows have a cause. The second test converts a
 * ReadError that carries a field frame and checks that the frame text reaches both message() and
 * cause().
 */
#include <gtest/gtest.h>

#include "tarnvale/dat/error.hpp"

namespace tarnvale {
namespace {

struct MessageCase {
  DatError error;
  std::string message;
  // Empty for variants that wrap no source error, so message() alone carries their text.
  std::optional<std::string> cause;
  std::string debug;
};

TEST(DatError, MessagesCausesAndDebugForms) {
  const std::vector<MessageCase> cases = {
      {DatError::Io{IoError::unexpected_eof()}, "IO error: failed to fill whole buffer",
       "failed to fill whole buffer", "Io(\"failed to fill whole buffer\")"},
      {ReadError::not_enough_bytes(), "Binary read error: not enough bytes in reader", "not enough bytes in reader",
       "BinRead(\"not enough bytes in reader\")"},
      {DatError::NotFound{43981}, "File ID 0000ABCD not found in provider", std::nullopt, "NotFound(43981)"},
      {DatError::DuplicateId{26}, "Duplicate File ID 0000001A detected", std::nullopt, "DuplicateId(26)"},
      {DatError::DuplicateNamespacedId{"portal", 0xAB}, "Duplicate namespaced file portal:000000AB detected",
       std::nullopt, "DuplicateNamespacedId { namespace: \"portal\", file_id: 171 }"},
      {DatError::InvalidMagic{"DAT"}, "Invalid magic for format: DAT", std::nullopt, "InvalidMagic(\"DAT\")"},
      {DatError::UnsupportedVersion{255}, "Unsupported version: 255", std::nullopt, "UnsupportedVersion(255)"},
      {DatError::InvalidNamespace{"x"}, "Invalid namespace: x", std::nullopt, "InvalidNamespace(\"x\")"},
      {DatError::Corruption{"bad node"}, "Corruption detected: bad node", std::nullopt, "Corruption(\"bad node\")"},
      {DatError::DecompressionFailed{0x0600ABCD}, "Failed to recover compressed file 0600ABCD", std::nullopt,
       "DecompressionFailed(100707277)"},
      {DatError::PathError{"/no/such.dat", IoError::from_errno(ENOENT)},
       "Failed to open file at /no/such.dat: No such file or directory", "No such file or directory",
       "PathError { path: \"/no/such.dat\", source: \"No such file or directory\" }"},
      {DatError::Other{"odd"}, "Other error: odd", std::nullopt, "Other(\"odd\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    // The expected message labels a failing comparison, so the failing table row can be
    // identified.
    EXPECT_EQ(c.error.cause(), c.cause) << c.message;
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(DatError, ReaderErrorsWithFramesKeepTheirBacktraceInMessageAndCause) {
  ReadError read = ReadError::unexpected_eof();
  read.add_field_frame("file_size", "DatHeader", std::source_location::current());
  // Converting from ReadError must yield the BinRead variant, which the next line checks before
  // the text is compared.
  const DatError error = read;
  ASSERT_NE(error.get_if<DatError::BinRead>(), nullptr);
  // The whole reader text, including its frames, follows the prefix, so the backtrace is not cut
  // short by the conversion.
  EXPECT_EQ(error.message(), "Binary read error: " + read.text());
  EXPECT_EQ(error.cause(), read.text());
  // The frame added above must appear as a "While parsing field ... in ..." line somewhere in the
  // text.
  EXPECT_NE(error.message().find("While parsing field 'file_size' in DatHeader"), std::string::npos);
}

}  // namespace
}  // namespace tarnvale
