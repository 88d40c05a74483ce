#include "tarnvale/dat/dat_database.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/utils.hpp"

namespace tarnvale {

std::expected<DatDatabase, DatError> DatDatabase::open(const std::filesystem::path& path) {
  auto file = ArchiveFile::open(path);
  if (!file) return std::unexpected(DatError::PathError{path, std::move(file).error()});
  DatHeader header = TRY(read_header(*file));
  DatDatabase db(std::move(header), std::move(*file));
  TRY(db.read_directory());
  return db;
}

std::expected<DatHeader, DatError> DatDatabase::read_header(ArchiveFile& file) {
  (void)TRY(file.seek(DatHeader::kOffset));
  auto start = file.tell();
  if (!start) return std::unexpected(ReadError::io(start.error().message));

  // The fields wholly inside the bytes delivered parse; the first that is
  // not is the field whose read met the end of the file or, when the
  // operating system failed, that failure.
  std::array<std::uint8_t, DatHeader::kSize> raw{};
  const ArchiveFile::Partial got = file.read_some(raw);
  ByteCursor cursor(std::span(raw.data(), got.count));
  auto header = DatHeader::read(cursor);
  if (header) return std::move(*header);

  ReadError error = std::move(header).error();
  if (got.error) error.replace_failure(ReadError::io(got.error->message));
  // Leave the file where the header started, as a reader that fails should.
  if (auto back = file.seek(*start); !back) error.set_rewind_failure(back.error().message);
  return std::unexpected(std::move(error));
}

std::expected<std::vector<std::uint8_t>, DatError> DatDatabase::read_file_data(std::uint32_t offset,
                                                                               std::uint32_t len) const {
  std::vector<std::uint8_t> out;
  TRY(read_file_data(offset, len, out));
  return out;
}

std::expected<void, DatError> DatDatabase::read_file_data(std::uint32_t offset, std::uint32_t len,
                                                          std::vector<std::uint8_t>& out) const {
  // No chain can hold more bytes than the file: refuse before allocating.
  if (len > file_.size()) {
    out.clear();
    return std::unexpected(IoError::unexpected_eof());
  }
  // Every byte is overwritten below, so only storage beyond what out held
  // is cleared.
  out.resize(len);
  if (len == 0) return {};
  const std::uint32_t capacity = header_.block_size - 4;  // wraps for block_size < 4, as stored
  // A chain without loops visits each block once; more steps than the file
  // has blocks means it loops without consuming data (block_size 4) or is
  // otherwise damaged.
  const std::uint64_t max_blocks = file_.size() / std::max<std::uint32_t>(header_.block_size, 4) + 1;

  // One positional read per block fetches its pointer together with its
  // payload; that halves the system calls of the plain two-read walk. (The
  // payload address wraps at 4 GiB only for a block in the last four bytes
  // below 4 GiB, which no archive addressed by 32-bit offsets can hold.)
  // Blocks of common sizes fit the buffer on the stack.
  std::array<std::uint8_t, 4096> stack_scratch;
  std::vector<std::uint8_t> heap_scratch;
  const std::size_t scratch_size = 4 + std::min<std::uint64_t>(capacity, len);
  if (scratch_size > stack_scratch.size()) heap_scratch.resize(scratch_size);
  const std::span<std::uint8_t> scratch =
      heap_scratch.empty() ? std::span(stack_scratch).first(scratch_size) : std::span(heap_scratch);
  std::uint32_t pos = 0;
  std::uint32_t block = offset;
  for (std::uint64_t step = 0;; ++step) {
    if (step > max_blocks) {
      return std::unexpected(DatError::Corruption{
          fmt::format("block chain starting at offset 0x{:08X} does not end within the file", offset)});
    }
    const std::uint32_t remaining = len - pos;
    const std::uint32_t chunk = std::min(capacity, remaining);
    TRY(file_.read_exact_at(block, std::span(scratch.data(), 4 + std::size_t{chunk})));
    const std::uint32_t next = *ByteCursor(scratch).read<std::uint32_t>();
    std::memcpy(out.data() + pos, scratch.data() + 4, chunk);
    pos += chunk;
    if (next == 0) {
      // The last block supplies everything still missing, whatever block_size says.
      const std::uint64_t rest_at = std::uint64_t{static_cast<std::uint32_t>(block + 4)} + chunk;
      if (pos < len) TRY(file_.read_exact_at(rest_at, std::span(out.data() + pos, len - pos)));
      break;
    }
    if (pos == len) break;
    block = next;
  }
  return {};
}

std::expected<void, DatError> DatDatabase::read_directory() {
  // Entries are gathered in visiting order, then indexed in one go; the
  // index keeps the later of two entries with one identifier.
  DirectoryWalk walk;
  TRY(read_node(header_.root_offset, 0, walk));
  entries_ = DirectoryIndex(std::move(walk.entries));
  return {};
}

std::expected<void, DatError> DatDatabase::read_node(std::uint32_t offset, int depth, DirectoryWalk& walk) {
  if (offset == 0) return {};
  if (depth > kMaxDirectoryDepth) {
    return std::unexpected(DatError::Corruption{fmt::format(
        "directory deeper than {} levels at node offset 0x{:08X}", kMaxDirectoryDepth, offset)});
  }
  if (!walk.visited.insert(offset).second) {
    return std::unexpected(DatError::Corruption{
        fmt::format("directory node at offset 0x{:08X} is reached twice (cycle in the tree)", offset)});
  }

  const std::vector<std::uint8_t> node = TRY(read_file_data(offset, kNodeSize));
  ByteCursor cursor(node);
  std::array<std::uint32_t, kBranches> branches{};
  for (auto& branch : branches) branch = *cursor.read<std::uint32_t>();  // always within 1716 bytes
  const std::uint32_t count = *cursor.read<std::uint32_t>();

  // The count is not limited to what fits: the entry past the node's end
  // fails like any short record.
  for (std::uint32_t k = 0; k < count; ++k) {
    walk.entries.push_back(TRY(DatFileEntry::read(cursor)));
  }

  // A node whose first branch is 0 is a leaf; otherwise it has count + 1 children.
  if (branches[0] == 0) return {};
  const std::uint32_t last = std::min<std::uint32_t>(count, kBranches - 1);
  for (std::uint32_t i = 0; i <= last; ++i) {
    if (branches[i] != 0) TRY(read_node(branches[i], depth + 1, walk));
  }
  return {};
}

std::expected<std::vector<std::uint8_t>, DatError> DatDatabase::get_file(std::uint32_t id) const {
  FileBuffer buffer;
  TRY(get_file(id, buffer));
  return std::move(buffer.bytes);
}

std::expected<std::span<const std::uint8_t>, DatError> DatDatabase::get_file(std::uint32_t id,
                                                                           FileBuffer& buffer) const {
  const DatFileEntry* entry = entries_.find(id);
  if (entry == nullptr) return std::unexpected(DatError::NotFound{id});
  if (!entry->compressed()) {
    TRY(read_file_data(entry->offset, entry->size, buffer.bytes));
  } else {
    TRY(read_file_data(entry->offset, entry->size, buffer.stored));
    decompress_lrs(buffer.stored, buffer.bytes);
  }
  return std::span<const std::uint8_t>(buffer.bytes);
}

}  // namespace tarnvale
