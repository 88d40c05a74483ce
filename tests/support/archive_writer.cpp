/*
 * add_stored pads each file's stored bytes to whole blocks and appends them to an unlinked scratch
 * file, keeping only the file's directory entry and first slot in memory. finish builds the
 * directory tree, shuffles block places over the final block count, and works out every chain's
 * first-block offset. It then writes the zeroed head with its header and walks the places front to
 * back, taking each payload from the scratch file or from the node blocks in memory and putting
 * its next-block pointer in front. All errors go through fail, which reports the current errno.
 */
#include "archive_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>


namespace tarnvale::testing {
namespace {

namespace layout = archive_layout;

// Beside the archive, so that the rename stays within one file system;
// hidden, and with the process id so that two runs into one directory do
// not meet (as the workbench names its temporary files).
std::filesystem::path beside(const std::filesystem::path& path, const char* suffix) {
  std::string name = path.filename().string();
  name.insert(name.begin(), '.');
  // For path out/a.dat, process id 123 and suffix .tmp this gives out/.a.dat.123.tmp.
  name.append(".").append(std::to_string(::getpid())).append(suffix);
  return path.parent_path() / name;
}

// Output is gathered into pieces of this size before it is written.
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// Writes every byte; false, with errno set, on failure.
bool write_fully(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A write interrupted by a signal before writing anything is retried rather than treated as
    // failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A partial write only advances the span, so the loop continues with the bytes still
    // unwritten.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads exactly size bytes at offset; false, with errno set, on failure.
bool read_fully(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // pread returning 0 means the scratch file ended before size bytes were read; errno is set to
    // EIO so that fail has a reason to report.
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

ArchiveWriter::ArchiveWriter(std::filesystem::path path, ArchiveOptions options)
    : path_(std::move(path)), temporary_(beside(path_, ".tmp")), options_(options) {
  // Each block needs its 4-byte pointer plus at least one payload byte; at 4 or less capacity_
  // would be zero or would wrap around.
  if (options_.block_size <= 4) throw std::invalid_argument("writer needs block_size > 4");
  capacity_ = options_.block_size - 4;
  archive_fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (archive_fd_ < 0) fail("create");
  const std::filesystem::path scratch = beside(path_, ".blocks.tmp");
  scratch_fd_ = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (scratch_fd_ < 0) fail("create");
  ::unlink(scratch.c_str());
}

ArchiveWriter::~ArchiveWriter() {
  if (scratch_fd_ >= 0) ::close(scratch_fd_);
  if (archive_fd_ >= 0) ::close(archive_fd_);
  // Before finish has renamed the archive into place, the temporary file is removed so no partial
  // archive is left.
  if (!finished_) ::unlink(temporary_.c_str());
}

void ArchiveWriter::fail(const char* doing) const {
  throw std::runtime_error(std::string(doing) + " " + path_.string() + ": " +
                           std::generic_category().message(errno));
}

void ArchiveWriter::add_stored(StoredFile file) {
  // blocks_for never returns less than one, so an empty file still takes one block of zeros; with
  // block_size 256 the capacity is 252, and 600 bytes take 3 blocks padded to 756 bytes.
  const std::size_t blocks = layout::blocks_for(file.stored.size(), options_.block_size);
  files_.push_back({file.id, static_cast<std::uint32_t>(file.stored.size()), file.compressed});
  // A file's slots are consecutive, so slot k's payload sits at byte k * capacity_ of the scratch
  // file.
  first_slots_.push_back(static_cast<std::uint32_t>(slots_));
  slots_ += blocks;
  file.stored.resize(blocks * capacity_, 0);
  if (!write_fully(scratch_fd_, file.stored)) fail("write");
}

ArchiveSummary ArchiveWriter::finish() {
  const std::vector<layout::Node> nodes = layout::directory_tree(files_.size(), options_.entries_per_node);
  // Each node is one chain of kNodeSize bytes; with block_size 256 that is ceil(1716 / 252) = 7
  // blocks.
  const std::size_t node_chain = layout::blocks_for(layout::kNodeSize, options_.block_size);
  // Node chains follow the file slots, so node n's first slot is slots_ + n * node_chain.
  const std::size_t total = slots_ + nodes.size() * node_chain;
  const std::uint64_t file_size = layout::kDataStart + std::uint64_t{total} * options_.block_size;
  // Offsets and the file size are stored as u32 in the format, so an archive past 4 GiB is refused
  // with EFBIG before anything is written.
  if (file_size > std::numeric_limits<std::uint32_t>::max()) {
    errno = EFBIG;
    fail("write");
  }
  const std::vector<std::uint32_t> places = layout::block_places(total, options_);

  std::vector<std::uint32_t> chain_offsets;
  // Files first, then nodes, matching node_payload, which finds child c at index files.size() + c.
  for (const std::uint32_t slot : first_slots_) chain_offsets.push_back(layout::place_offset(places[slot], options_.block_size));
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    chain_offsets.push_back(layout::place_offset(places[slots_ + n * node_chain], options_.block_size));
  }
  std::vector<std::uint8_t> node_blocks;
  for (const layout::Node& node : nodes) {
    std::vector<std::uint8_t> payload = layout::node_payload(node, files_, chain_offsets);
    // Padding to whole blocks puts node n's payload at n * node_chain * capacity_, where
    // write_blocks looks for it as (slot - slots_) * capacity_.
    payload.resize(node_chain * capacity_, 0);
    node_blocks.insert(node_blocks.end(), payload.begin(), payload.end());
  }

  std::vector<std::uint8_t> head(layout::kDataStart, 0);
  const auto header = layout::header_bytes(options_.block_size, static_cast<std::uint32_t>(file_size),
                                           nodes.empty() ? 0 : chain_offsets[files_.size()]);
  std::ranges::copy(header, head.begin() + layout::kHeaderOffset);
  if (!write_fully(archive_fd_, head)) fail("write");
  write_blocks(places, node_blocks);

  // close can report a deferred write error, so its result is checked before the archive is
  // renamed into place.
  const int closed = ::close(archive_fd_);
  archive_fd_ = -1;
  if (closed != 0) fail("write");
  ::close(scratch_fd_);
  scratch_fd_ = -1;
  std::error_code error;
  std::filesystem::rename(temporary_, path_, error);
  if (error) {
    errno = error.value();
    fail("write");
  }
  // Set only after the rename succeeds, so any earlier throw leaves the destructor to remove the
  // temporary file.
  finished_ = true;

  std::vector<std::uint32_t> ids;
  for (const auto& f : files_) ids.push_back(f.id);
  std::ranges::sort(ids);
  // entries counts distinct ids by sorting and dropping repeats: ids 5, 3, 5 give 2.
  return {static_cast<std::size_t>(std::ranges::unique(ids).begin() - ids.begin()), file_size};
}

// Front to back: at every place the block whose slot landed there, its
// pointer to the place of the next block of its chain, then its payload.
void ArchiveWriter::write_blocks(std::span<const std::uint32_t> places, std::span<const std::uint8_t> node_blocks) {
  const std::size_t total = places.size();
  std::vector<std::uint32_t> slot_at(total);
  // Inverts places, so the loop below can go by place and find which slot's block belongs there.
  for (std::size_t slot = 0; slot < total; ++slot) slot_at[places[slot]] = static_cast<std::uint32_t>(slot);
  std::vector<bool> ends_chain(total, false);
  for (std::size_t i = 0; i < first_slots_.size(); ++i) {
    // A file's last slot lies just before the next file's first slot, or at slots_ - 1 for the
    // last file: with first slots 0 and 3 and slots_ 4, slots 2 and 3 end chains.
    ends_chain[(i + 1 < first_slots_.size() ? first_slots_[i + 1] : slots_) - 1] = true;
  }
  const std::size_t node_chain = layout::blocks_for(layout::kNodeSize, options_.block_size);
  // The last slot of every node chain ends it; the node chains all have the same length.
  for (std::size_t slot = slots_ + node_chain - 1; slot < total; slot += node_chain) ends_chain[slot] = true;

  std::vector<std::uint8_t> chunk;
  chunk.reserve(kWriteChunk + options_.block_size);
  for (std::size_t place = 0; place < total; ++place) {
    const std::size_t slot = slot_at[place];
    // A chain's blocks hold consecutive slots, so the next block is at the place of slot + 1,
    // wherever the shuffle put it.
    const std::uint32_t next = ends_chain[slot] ? 0 : layout::place_offset(places[slot + 1], options_.block_size);
    const std::size_t at = chunk.size();
    chunk.resize(at + options_.block_size);
    std::memcpy(chunk.data() + at, &next, 4);
    if (slot < slots_) {
      // The scratch file holds padded whole blocks in slot order, so slot k's payload is read from
      // byte k * capacity_.
      if (!read_fully(scratch_fd_, chunk.data() + at + 4, capacity_, std::uint64_t{slot} * capacity_)) fail("write");
    } else {
      std::memcpy(chunk.data() + at + 4, node_blocks.data() + (slot - slots_) * capacity_, capacity_);
    }
    // The reserve of kWriteChunk plus one block means appending a block never reallocates before
    // the buffer is flushed; the last place flushes whatever remains.
    if (chunk.size() >= kWriteChunk || place + 1 == total) {
      if (!write_fully(archive_fd_, chunk)) fail("write");
      chunk.clear();
    }
  }
}

}  // namespace tarnvale::testing
