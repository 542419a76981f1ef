/*
 * Walks a table's rows and reports damage in words for the user. The constructor loads the list of
 * pages; Next lets Advance find the next live slot and DecodeAt decode it, while ReadAt goes
 * straight to DecodeAt and leaves the walk's position alone. Damaged, thrown by the layers below,
 * is turned here into an Error naming the table.
 */
#include "access/jet/TableReader.h"

#include "access/jet/Damaged.h"
#include "access/jet/RowSlots.h"
#include "access/jet/UsageMap.h"
#include "toolkit/Error.h"

namespace zv::jet {
namespace {

constexpr const char* kRepairAdvice = "请先在Access中对该文件执行“压缩和修复数据库”，再重新升级";

std::string PlaceOf(RowLocation location) {
  return "第" + std::to_string(location.page) + "页第" + std::to_string(location.slot) + "条";
}

}  // namespace

// The decoder keeps references, so it is built from the members, not from the parameters, which
// have been moved from by then.
TableReader::TableReader(std::shared_ptr<const PageFile> file, TableDefinition definition)
    : file_(std::move(file)), definition_(std::move(definition)), decoder_(*file_, definition_) {
  info_.name = definition_.name;
  info_.storedRows = definition_.rows;
  for (const ColumnDefinition& column : definition_.columns) info_.columns.push_back(column.info);
  try {
    pages_ = PagesOfUsageMap(*file_, definition_.usageMap);
  } catch (const Damaged& damage) {
    throw Error("Access文件已损坏：" + info_.name + " 的页面使用表：" + damage.what() + "。" + kRepairAdvice);
  }
}

void TableReader::ThrowDamaged(const std::string& what, RowLocation location, const std::string& row) const {
  throw Error("Access文件已损坏：" + info_.name + " " + row + "（" + PlaceOf(location) + "）：" + what + "。" +
              kRepairAdvice);
}

// Strict where Advance skips: a location to be decoded must lie on a data page of this table.
Page TableReader::DataPage(std::uint32_t number) const {
  Page page = file_->Get(number);
  if (page.Type() != kDataPage || page.U32(kPageOwner) != definition_.page) {
    throw Damaged("第" + std::to_string(number) + "页不是该表的数据页");
  }
  return page;
}

bool TableReader::Advance(RowLocation& location) {
  for (;;) {
    // No bytes means no current page: the next listed one is opened here, and the walk ends when
    // the list does.
    if (!page_.Bytes()) {
      if (pageIndex_ >= pages_.size()) return false;
      Page page = file_->Get(pages_[pageIndex_]);
      // The map may mark pages the table gave back; only its own data pages hold its rows.
      if (page.Type() != kDataPage || page.U32(kPageOwner) != definition_.page) {
        ++pageIndex_;
        continue;
      }
      slots_ = RowCount(page, file_->Layout());
      slot_ = 0;
      page_ = std::move(page);
    }
    if (slot_ >= slots_) {
      page_ = Page();
      ++pageIndex_;
      continue;
    }
    // Set before ReadSlot, so that damage found there is reported with its place.
    location = {page_.Number(), static_cast<std::uint16_t>(slot_++)};
    if (ReadSlot(page_, file_->Layout(), location.slot).Live()) return true;
  }
}

bool TableReader::Next(const std::vector<bool>& read, Row& row, RowLocation* where) {
  RowLocation location;
  try {
    if (!Advance(location)) return false;
    DecodeAt(location, read, row);
  } catch (const Damaged& damage) {
    ThrowDamaged(damage.what(), location, "第" + std::to_string(rowsRead_ + 1) + "行");
  }
  // Counted only after decoding, so a damaged row is reported as rowsRead_ + 1, counting from 1.
  ++rowsRead_;
  if (where) *where = location;
  return true;
}

void TableReader::Rewind() {
  // pages_ is kept; the usage map is not read again.
  pageIndex_ = 0;
  page_ = Page();
  slot_ = slots_ = 0;
  rowsRead_ = 0;
}

void TableReader::ReadAt(RowLocation where, const std::vector<bool>& read, Row& row) {
  try {
    DecodeAt(where, read, row);
  } catch (const Damaged& damage) {
    ThrowDamaged(damage.what(), where, "的一行");
  }
}

void TableReader::DecodeAt(RowLocation location, const std::vector<bool>& read, Row& row) const {
  // Held until decoding ends: it keeps the row's bytes mapped even if PageFile drops the window
  // meanwhile.
  Page page = DataPage(location.page);
  const RowSlot slot = ReadSlot(page, file_->Layout(), location.slot);
  if (!slot.Live()) throw Damaged("该位置已没有行");
  decoder_.Decode(page.Bytes() + slot.start, slot.end - slot.start, read, row);
}

}  // namespace zv::jet
