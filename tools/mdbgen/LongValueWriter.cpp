#include "LongValueWriter.h"

#include <algorithm>

#include "JetFormat.h"
#include "LittleEndian.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr std::uint8_t kInline = 0x80;
constexpr std::uint8_t kSingleRecord = 0x40;
constexpr std::uint8_t kChain = 0x00;
constexpr std::size_t kMaxLength = 0xFFFFFF;

LongValueField Field(std::size_t size, std::uint8_t flag, std::uint32_t pointer) {
  LongValueField field{};
  PutU32(field.data(), static_cast<std::uint32_t>(size) | static_cast<std::uint32_t>(flag) << 24);
  PutU32(field.data() + 4, pointer);
  return field;
}

}  // namespace

LongValueField InlineLongValueField(std::size_t size) { return Field(size, kInline, 0); }

LongValueWriter::LongValueWriter(PageFile& file)
    : maxRecordSize_(file.Format().MaxRecordSize()), sink_(file, jet::kLongValueOwner) {}

LongValueField LongValueWriter::Store(std::span<const std::uint8_t> data) {
  if (data.size() > kMaxLength) throw Error("is longer than a memo can be (16 MiB)");
  if (data.size() <= maxRecordSize_) return Field(data.size(), kSingleRecord, sink_.Add(data));
  return Field(data.size(), kChain, StoreChain(data));
}

// Writes the chunks last to first, so that each one knows where its successor went.
std::uint32_t LongValueWriter::StoreChain(std::span<const std::uint8_t> data) {
  const std::size_t chunkSize = maxRecordSize_ - 4;  // after the next-record pointer
  std::uint32_t next = 0;
  const std::size_t chunks = (data.size() + chunkSize - 1) / chunkSize;
  for (std::size_t i = chunks; i-- > 0;) {
    auto chunk = data.subspan(i * chunkSize, std::min(chunkSize, data.size() - i * chunkSize));
    Bytes record(4);
    PutU32(record.data(), next);
    record.insert(record.end(), chunk.begin(), chunk.end());
    next = sink_.Add(record);
  }
  return next;
}

}  // namespace zv::mdbgen
