/*
 * Answers "first matching row" lookups from memory by encoding the compared values as a
 * byte-string key and mapping each key to a chain of rows sorted by row number. A lookup encodes
 * its conditions, finds or fills the index for its shape, and copies out the answers at the head
 * of the key's chain. Stored cells and asked values must be encoded alike, because keys are
 * matched byte for byte. Rows are appended to parallel stores and removed only by unlinking, so
 * entry numbers stay valid for the life of an index.
 */
#include "targets/LookupCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "targets/ServerCollation.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/SqlText.h"

namespace zv {
namespace {

std::uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

// The low 32 bits of a slot hold the entry number plus one; the high 32 hold the hash's upper
// half.
constexpr std::uint64_t kEntryBits = 0xFFFFFFFF;
constexpr std::size_t kKeyBlockBytes = std::size_t{1} << 16;
// Must be a power of two: probing uses size - 1 as a bit mask, and Grow only doubles.
constexpr std::size_t kFirstSlots = 1024;

std::uint64_t Tag(std::uint64_t hash) { return hash >> 32 << 32; }

// The conditions must match the shape in order and type; std::get throws when a value holds the
// other type.
void AskedKey(const LookupCache::Shape& shape, const std::vector<ColumnEquals>& conditions, std::string& key) {
  key.clear();
  for (std::size_t i = 0; i < shape.compared.size(); ++i) {
    if (shape.comparedAsText[i]) LookupCache::AppendKeyText(key, std::get<std::string>(conditions[i].value));
    else LookupCache::AppendKeyNumber(key, std::get<std::int64_t>(conditions[i].value));
  }
}

// The items of a select list, blanks around them dropped.
std::vector<std::string> SplitSelectList(std::string_view list) {
  std::vector<std::string> items;
  // The <= lets an empty list or a trailing comma yield an empty item: "a," gives "a" and "", and
  // MakeShape then looks up the empty name like any other.
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t comma = std::min(list.find(',', start), list.size());
    std::string_view item = list.substr(start, comma - start);
    std::size_t first = item.find_first_not_of(" \t\r\n");
    std::size_t last = item.find_last_not_of(" \t\r\n");
    items.emplace_back(first == std::string_view::npos ? "" : item.substr(first, last - first + 1));
    start = comma + 1;
  }
  return items;
}

std::optional<LookupCache::Shape> MakeShape(const TableInfo& table, const std::string& columns,
                                            const std::vector<ColumnEquals>& conditions) {
  auto position = [&](std::string_view name) -> std::optional<int> {
    auto column = std::find_if(table.columns.begin(), table.columns.end(),
                               [&](const ColumnInfo& c) { return SameName(c.name, name); });
    if (column == table.columns.end()) return std::nullopt;
    return static_cast<int>(column - table.columns.begin());
  };
  LookupCache::Shape shape{table.name, {}, {}, {}, {}};
  for (const ColumnEquals& condition : conditions) {
    std::optional<int> at = position(condition.column);
    if (!at) return std::nullopt;
    ColumnKind kind = table.columns[static_cast<std::size_t>(*at)].kind;
    bool text = std::holds_alternative<std::string>(condition.value);
    bool number = std::holds_alternative<std::int64_t>(condition.value);
    // A NULL, a real, or a value whose type does not suit the column ends the attempt, so AskedKey
    // can rely on finding a string or an int64.
    if (!(text && (kind == ColumnKind::Text || kind == ColumnKind::Memo)) && !(number && kind == ColumnKind::Integer)) {
      return std::nullopt;
    }
    shape.compared.push_back(*at);
    shape.comparedAsText.push_back(text);
  }
  for (const std::string& name : SplitSelectList(columns)) {
    std::optional<int> at = position(name);
    if (!at) return std::nullopt;
    shape.answered.push_back(*at);
    shape.answerColumns.push_back(table.columns[static_cast<std::size_t>(*at)]);
    shape.answerColumns.back().name = name;
  }
  if (shape.compared.empty() || shape.answered.empty()) return std::nullopt;
  return shape;
}

}  // namespace

// 't', the folded text's length, the folded text (folded in place, its length written after).
void LookupCache::AppendKeyText(std::string& key, std::string_view text) {
  key += 't';
  std::size_t sizeAt = key.size();
  // The folded length is known only after folding, so four bytes are held open and filled in
  // below. The length keeps neighbouring cells apart: "ab","c" and "a","bc" get different keys.
  key.append(sizeof(std::uint32_t), '\0');
  AppendServerTextKey(key, text);
  auto size = static_cast<std::uint32_t>(key.size() - sizeAt - sizeof(std::uint32_t));
  std::memcpy(key.data() + sizeAt, &size, sizeof size);
}

void LookupCache::AppendKeyNumber(std::string& key, std::int64_t number) {
  key += 'i';
  key.append(reinterpret_cast<const char*>(&number), sizeof number);
}

// 3.0 gets the same key as the integer 3, while 3.5 and NaN are turned down. The bound lies just
// under 2^63, so the cast cannot overflow, and it also stops infinities.
bool LookupCache::AppendKeyWholeReal(std::string& key, double real) {
  if (std::trunc(real) != real || std::abs(real) >= 9.2e18) return false;
  AppendKeyNumber(key, static_cast<std::int64_t>(real));
  return true;
}

// The key of a stored row, into key_: false when a compared value equals no value asked for.
bool LookupCache::Index::StoredKey(const RowCells& cells) {
  key_.clear();
  for (std::size_t i = 0; i < shape_.compared.size(); ++i) {
    if (!cells.AppendKey(i, shape_.comparedAsText[i], key_)) return false;
  }
  return true;
}

std::string_view LookupCache::Index::KeyOf(const Entry& entry) const {
  return std::string_view(blocks_[entry.block]).substr(entry.offset, entry.length);
}
// Linear probing that ends at an empty slot, which the load limit in Add guarantees. The tag
// spares most key comparisons, and the full key settles the rest. A slot marked kNone never
// matches but does not stop the probe, so keys placed beyond it are still found.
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

// Needs at least one empty slot, so Add calls Grow first. The reference is good only until the
// next Grow.
LookupCache::Index::Slot& LookupCache::Index::SlotOf(std::string_view key, std::uint64_t hash) {
  if (const Slot* found = FindSlot(key, hash)) return const_cast<Slot&>(*found);
  std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  return slots_[i];
}

std::uint32_t LookupCache::Index::StoreKey(std::string_view key, std::uint32_t& block) {
  // A block is never appended to past its reserved capacity, so its text is not reallocated; a key
  // longer than 64 KiB gets a block of its own.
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
    // The slot keeps only the hash's upper half, while the position comes from the low bits, so
    // the hash is worked out again from the stored key.
    std::size_t i = KeyHash(KeyOf(entries_[head - 1])) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
  }
}

void LookupCache::Index::Add(const RowCells& cells, std::int64_t row) {
  if (!StoredKey(cells)) return;
  // Done before a slot is taken, since growing replaces slots_. With 1024 slots, the 769th used
  // one triggers it (769 * 4 = 3076 > 3072); with no slots yet, the first row does.
  if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
  std::uint64_t hash = KeyHash(key_);
  Slot& slot = SlotOf(key_, hash);
  auto index = static_cast<std::uint32_t>(entries_.size());
  // Answers are pushed in step with entries_, one group per entry, so an entry's number alone
  // locates them. Cells are numbered with the compared columns first.
  for (std::size_t i = 0; i < shape_.answered.size(); ++i) {
    answers_.push_back(cells.Answer(shape_.compared.size() + i, shape_.answerColumns[i]));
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
  // Rows of the same key share the key text stored for the first of them.
  entry.block = entries_[head].block;
  entry.offset = entries_[head].offset;
  if (row < entries_[head].row) {
    entry.next = head;
    slot = Tag(hash) | (index + 1);
  } else {
    // Walks to the last row numbered below this one: adding 7 to the chain 4, 9 stops at 4 and
    // links 4, 7, 9. The link uses the number the entry receives when it is pushed below.
    std::uint32_t at = head;
    while (entries_[at].next != kNone && entries_[entries_[at].next].row < row) at = entries_[at].next;
    entry.next = entries_[at].next;
    entries_[at].next = index;
  }
  entries_.push_back(entry);
}

// The cells must give the key the row was added under, or it is not found; an unknown row is
// ignored.
void LookupCache::Index::Remove(const RowCells& cells, std::int64_t row) {
  if (!StoredKey(cells)) return;
  std::uint64_t hash = KeyHash(key_);
  auto* slot = const_cast<Slot*>(FindSlot(key_, hash));
  if (!slot) return;
  auto head = static_cast<std::uint32_t>((*slot & kEntryBits) - 1);
  if (entries_[head].row == row) {
    // When the last row goes, the slot becomes kNone rather than 0, because an empty slot would
    // cut off probes for keys behind it. It still counts in used_ until Grow drops it.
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
  // With three answered columns, a slot holding 6 means entry 5, whose answers are at positions 15
  // to 17.
  auto first = answers_.begin() + static_cast<std::ptrdiff_t>(((*slot & kEntryBits) - 1) * answered);
  return Row(first, first + static_cast<std::ptrdiff_t>(answered));
}

std::optional<Row> LookupCache::First(const Shape& shape, const std::vector<ColumnEquals>& conditions,
                                      const Reader& read) {
  AskedKey(shape, conditions, asked_);
  // The address is a quick test; equality is checked too because another shape may since occupy
  // the same address.
  auto sameShape = [&](const auto& entry) { return entry.first == &shape && entry.second->shape() == shape; };
  if (auto recent = recent_.Find(sameShape)) return recent->second->First(asked_);
  std::vector<Index>& indexes = tables_[shape.table];
  auto held = std::find_if(indexes.begin(), indexes.end(), [&](const Index& i) { return i.shape() == shape; });
  if (held == indexes.end()) {
    // Filled before it joins tables_, so a read that throws leaves no half-filled index behind.
    Index fresh{shape};
    read([&](std::int64_t row, const RowCells& cells) { fresh.Add(cells, row); });
    recent_.Clear();  // the indexes may have moved
    held = indexes.insert(indexes.end(), std::move(fresh));
  }
  recent_.Add({&shape, &*held});
  return held->First(asked_);
}

void LookupCache::Forget(std::string_view table) {
  // Cleared first, as recent_ points into the indexes erased next.
  recent_.Clear();
  std::erase_if(tables_, [&](const auto& held) { return SameName(held.first, table); });
}

const std::optional<LookupCache::Shape>& LookupShapes::Of(const TableInfo& table, const std::string& columns,
                                                          const std::vector<ColumnEquals>& conditions) {
  key_.assign(table.name).append(1, '\n').append(columns);
  for (const ColumnEquals& condition : conditions) {
    // The value's type is part of the key, so one column compared with a text and with a number
    // gets two separate results.
    key_.append(1, '\n').append(condition.column).append(1, ' ').append(1, static_cast<char>('0' + condition.value.index()));
  }
  auto found = shapes_.find(key_);
  // Refusals are remembered as well. Map elements keep their address when the map grows, so the
  // returned reference stays valid and the cache can recognise a shape by its address.
  if (found == shapes_.end()) found = shapes_.emplace(key_, MakeShape(table, columns, conditions)).first;
  return found->second;
}

std::string ShapeSelectList(const TableInfo& table, const LookupCache::Shape& shape) {
  std::string list;
  // This order must match the cell numbering Add uses. A column both compared and answered is
  // listed twice: compared {2} and answered {0, 2} give three items.
  for (const std::vector<int>* columns : {&shape.compared, &shape.answered}) {
    for (int column : *columns) {
      list += (list.empty() ? "" : ", ") + QuoteIdentifier(table.columns[static_cast<std::size_t>(column)].name);
    }
  }
  return list;
}

}  // namespace zv
