// Debian's SQLite has the pre-update hook built in; its header declares it only when asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "targets/LookupCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "targets/ServerCollation.h"
#include "targets/SqliteStatement.h"

namespace zv {
namespace {

// 't', the folded text's length, the folded text (folded in place, its length written after).
void AppendText(std::string& key, std::string_view text) {
  key += 't';
  std::size_t sizeAt = key.size();
  key.append(sizeof(std::uint32_t), '\0');
  AppendServerTextKey(key, text);
  auto size = static_cast<std::uint32_t>(key.size() - sizeAt - sizeof(std::uint32_t));
  std::memcpy(key.data() + sizeAt, &size, sizeof size);
}

void AppendNumber(std::string& key, std::int64_t number) {
  key += 'i';
  key.append(reinterpret_cast<const char*>(&number), sizeof number);
}

// The key of a stored row, into `key`: false when a compared value equals no value asked
// for (NULL, or what is not a whole number where one is compared).
bool StoredKey(const LookupCache::Shape& shape, const std::vector<sqlite3_value*>& values, std::string& key) {
  key.clear();
  for (std::size_t i = 0; i < shape.compared.size(); ++i) {
    sqlite3_value* value = values[i];
    int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return false;
    if (shape.comparedAsText[i]) {
      auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      AppendText(key, {text, static_cast<std::size_t>(sqlite3_value_bytes(value))});
    } else if (type == SQLITE_INTEGER) {
      AppendNumber(key, sqlite3_value_int64(value));
    } else if (double real = sqlite3_value_double(value); type == SQLITE_FLOAT && std::trunc(real) == real &&
                                                          std::abs(real) < 9.2e18) {
      AppendNumber(key, static_cast<std::int64_t>(real));
    } else {
      return false;
    }
  }
  return true;
}

void AskedKey(const LookupCache::Shape& shape, const std::vector<ColumnEquals>& conditions, std::string& key) {
  key.clear();
  for (std::size_t i = 0; i < shape.compared.size(); ++i) {
    if (shape.comparedAsText[i]) AppendText(key, std::get<std::string>(conditions[i].value));
    else AppendNumber(key, std::get<std::int64_t>(conditions[i].value));
  }
}

// The values the hook shows of a row, old or new, in the shape's order.
template <class Get>
std::vector<sqlite3_value*> HookValues(const LookupCache::Shape& shape, Get get) {
  std::vector<sqlite3_value*> values;
  for (const std::vector<int>* columns : {&shape.compared, &shape.answered}) {
    for (int column : *columns) {
      sqlite3_value* value = nullptr;
      if (get(column, &value) != SQLITE_OK) value = nullptr;
      values.push_back(value);
    }
  }
  return values;
}

bool AllPresent(const std::vector<sqlite3_value*>& values) {
  return std::all_of(values.begin(), values.end(), [](sqlite3_value* v) { return v != nullptr; });
}

std::uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

constexpr std::uint64_t kEntryBits = 0xFFFFFFFF;
constexpr std::size_t kKeyBlockBytes = std::size_t{1} << 16;
constexpr std::size_t kFirstSlots = 1024;

std::uint64_t Tag(std::uint64_t hash) { return hash >> 32 << 32; }

}  // namespace

std::string_view LookupCache::Index::KeyOf(const Entry& entry) const {
  return std::string_view(blocks_[entry.block]).substr(entry.offset, entry.length);
}

const LookupCache::Index::Slot* LookupCache::Index::FindSlot(std::string_view key, std::uint64_t hash) const {
  if (slots_.empty()) return nullptr;
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot slot = slots_[i];
    if (slot == 0) return nullptr;
    std::uint64_t head = slot & kEntryBits;
    if (Tag(slot) == Tag(hash) && head != kNone && KeyOf(entries_[head - 1]) == key) return &slots_[i];
  }
}

LookupCache::Index::Slot& LookupCache::Index::SlotOf(std::string_view key, std::uint64_t hash) {
  if (const Slot* found = FindSlot(key, hash)) return const_cast<Slot&>(*found);
  std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  return slots_[i];
}

std::uint32_t LookupCache::Index::StoreKey(std::string_view key, std::uint32_t& block) {
  if (blocks_.empty() || blocks_.back().size() + key.size() > blocks_.back().capacity()) {
    blocks_.emplace_back().reserve(std::max(kKeyBlockBytes, key.size()));
  }
  block = static_cast<std::uint32_t>(blocks_.size() - 1);
  auto offset = static_cast<std::uint32_t>(blocks_.back().size());
  blocks_.back().append(key);
  return offset;
}

// Twice the slots, keeping at most three in four in use; keys whose rows are all gone are
// dropped on the way.
void LookupCache::Index::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max(kFirstSlots, old.size() * 2), 0);
  used_ = 0;
  std::size_t mask = slots_.size() - 1;
  for (Slot slot : old) {
    std::uint64_t head = slot & kEntryBits;
    if (slot == 0 || head == kNone) continue;
    std::size_t i = KeyHash(KeyOf(entries_[head - 1])) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
  }
}

void LookupCache::Index::Add(const std::vector<sqlite3_value*>& values, sqlite3_int64 row) {
  if (!StoredKey(shape_, values, key_)) return;
  if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
  std::uint64_t hash = KeyHash(key_);
  Slot& slot = SlotOf(key_, hash);
  auto index = static_cast<std::uint32_t>(entries_.size());
  for (std::size_t i = 0; i < shape_.answered.size(); ++i) {
    answers_.push_back(ReadSqliteValue(values[shape_.compared.size() + i], shape_.answerColumns[i]));
  }
  Entry entry{row, kNone, 0, 0, static_cast<std::uint32_t>(key_.size())};
  if (slot == 0) {
    entry.offset = StoreKey(key_, entry.block);
    entries_.push_back(entry);
    slot = Tag(hash) | (index + 1);
    ++used_;
    return;
  }
  auto head = static_cast<std::uint32_t>((slot & kEntryBits) - 1);
  entry.block = entries_[head].block;
  entry.offset = entries_[head].offset;
  if (row < entries_[head].row) {
    entry.next = head;
    slot = Tag(hash) | (index + 1);
  } else {
    std::uint32_t at = head;
    while (entries_[at].next != kNone && entries_[entries_[at].next].row < row) at = entries_[at].next;
    entry.next = entries_[at].next;
    entries_[at].next = index;
  }
  entries_.push_back(entry);
}

void LookupCache::Index::Remove(const std::vector<sqlite3_value*>& values, sqlite3_int64 row) {
  if (!StoredKey(shape_, values, key_)) return;
  std::uint64_t hash = KeyHash(key_);
  auto* slot = const_cast<Slot*>(FindSlot(key_, hash));
  if (!slot) return;
  auto head = static_cast<std::uint32_t>((*slot & kEntryBits) - 1);
  if (entries_[head].row == row) {
    std::uint32_t next = entries_[head].next;
    *slot = Tag(hash) | (next == kNone ? kNone : next + 1);
    return;
  }
  for (std::uint32_t at = head; entries_[at].next != kNone; at = entries_[at].next) {
    if (entries_[entries_[at].next].row == row) {
      entries_[at].next = entries_[entries_[at].next].next;
      return;
    }
  }
}

std::optional<Row> LookupCache::Index::First(std::string_view key) const {
  const Slot* slot = FindSlot(key, KeyHash(key));
  if (!slot) return std::nullopt;
  std::size_t answered = shape_.answered.size();
  auto first = answers_.begin() + static_cast<std::ptrdiff_t>(((*slot & kEntryBits) - 1) * answered);
  return Row(first, first + static_cast<std::ptrdiff_t>(answered));
}

std::optional<Row> LookupCache::First(const Shape& shape, const std::vector<ColumnEquals>& conditions,
                                      const Reader& read) {
  AskedKey(shape, conditions, asked_);
  auto sameShape = [&](const auto& entry) { return entry.first == &shape && entry.second->shape() == shape; };
  if (auto recent = recent_.Find(sameShape)) return recent->second->First(asked_);
  std::vector<Index>& indexes = tables_[shape.table];
  auto held = std::find_if(indexes.begin(), indexes.end(), [&](const Index& i) { return i.shape() == shape; });
  if (held == indexes.end()) {
    Index fresh{shape};
    read([&](sqlite3_int64 row, const std::vector<sqlite3_value*>& rowValues) { fresh.Add(rowValues, row); });
    recent_.Clear();  // the indexes may have moved
    held = indexes.insert(indexes.end(), std::move(fresh));
  }
  recent_.Add({&shape, &*held});
  return held->First(asked_);
}

void LookupCache::Change(sqlite3* db, int op, const char* table, sqlite3_int64 oldRow, sqlite3_int64 newRow) {
  auto found = tables_.find(std::string_view(table));
  if (found == tables_.end()) return;
  for (Index& index : found->second) {
    std::vector<sqlite3_value*> old, fresh;
    if (op != SQLITE_INSERT) {
      old = HookValues(index.shape(), [&](int c, sqlite3_value** v) { return sqlite3_preupdate_old(db, c, v); });
    }
    if (op != SQLITE_DELETE) {
      fresh = HookValues(index.shape(), [&](int c, sqlite3_value** v) { return sqlite3_preupdate_new(db, c, v); });
    }
    if (!AllPresent(old) || !AllPresent(fresh)) {
      recent_.Clear();
      tables_.erase(found);  // a row it cannot see: the table is read again when asked
      return;
    }
    if (!old.empty()) index.Remove(old, oldRow);
    if (!fresh.empty()) index.Add(fresh, newRow);
  }
}

}  // namespace zv
