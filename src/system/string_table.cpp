/*
 * Loads localisation XML into rows, a node tree and typed cells, and writes one language back. A
 * load parses the text, then a reader walks the elements and feeds nodes, rows and cells through
 * the table's own adding methods. The shared base folds each key to lower case and files it in a
 * hash index, while the derived form stores the key and text. Columns have to be added before a
 * load, as attributes without a matching column are skipped. Saving merges the rows into the
 * existing document instead of writing it from scratch.
 */
#include "src/system/string_table.h"

#include <tinyxml.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "banks/outside_xml.h"
#include "core/zrn/short_string.h"
#include "platform/ascii_case.h"
#include "src/system/engine_log.h"
#include "src/system/name_hash_map.h"
#include "src/system/streams.h"
#include "src/system/utf8.h"

namespace zrn {
namespace {

constexpr char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first, so that b can be read at any index valid for a.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// UTF-8 to 16-bit units without a length cap; the text ends at the first
// sequence that does not decode.
std::u16string DecodeText(const char* text) {
  std::u16string wide;
  if (text == nullptr) return wide;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  for (size_t position = 0; position < length;) {
    char16_t unit = 0;
    const uint32_t taken = DecodeUtf8Unit(bytes + position, length - position, unit);
    // Taking zero bytes would leave the position unchanged and loop forever.
    if (taken == 0) break;
    wide.push_back(unit);
    position += taken;
  }
  return wide;
}

std::string EncodeText(std::u16string_view wide) {
  std::string text;
  // One byte per unit is exact for ASCII; other text makes the string grow.
  text.reserve(wide.size());
  char bytes[4];
  for (const char16_t unit : wide) {
    if (unit == 0) break;
    text.append(bytes, EncodeUtf8Unit(unit, bytes));
  }
  return text;
}

// The table's own definition copy: the fields, a new default value and the
// column index in the definition's index field.
std::unique_ptr<BaseVariableDef> CopyDefinition(const BaseVariableDef& source, int16_t index) {
  std::vector<std::pair<std::string, int32_t>> choices;
  // A std::string cannot be built from null, so a choice without a name gets an empty one.
  for (const PropertyChoice& choice : source.Choices())
    choices.emplace_back(choice.name != nullptr ? choice.name : "", choice.value);
  const std::string* const defaultText = source.DefaultText();
  // A missing default text is passed on as null, not as an empty string.
  auto copy = std::make_unique<BaseVariableDef>(
      source.Type(), source.Name(), source.Precision(),
      defaultText != nullptr ? defaultText->c_str() : nullptr, source.Editor(),
      source.Range().c_str(), source.Description().c_str(), choices, source.Flags());
  // ReadKey later hands this index to SetCell, so it must equal the column's position in columns_.
  copy->JoinClass(index, source.Category());
  return copy;
}

// A cell of the column's kind read from an attribute; only numbers, bools
// and texts have cells.
OwnedPropertyValue CellFromAttribute(int32_t type, const char* text) {
  // Other kinds yield an empty value; GetCellString and WriteNode test for one before they read
  // the block.
  if (type != kPropertyFloat && type != kPropertyInt && type != kPropertyBool &&
      type != kPropertyString)
    return OwnedPropertyValue();
  return OwnedPropertyValue::FromText(type, text);
}

// TinyXML condenses white space process-wide; tables keep it as written.
class WhiteSpaceKept {
 public:
  // Remembers the setting it found instead of assuming one, so that nested uses unwind in order.
  WhiteSpaceKept() : previous_(TiXmlBase::IsWhiteSpaceCondensed()) {
    TiXmlBase::SetCondenseWhiteSpace(false);
  }
  ~WhiteSpaceKept() { TiXmlBase::SetCondenseWhiteSpace(previous_); }
  WhiteSpaceKept(const WhiteSpaceKept&) = delete;
  WhiteSpaceKept& operator=(const WhiteSpaceKept&) = delete;

 private:
  bool previous_;
};

// The document of the text, or null when it is refused or does not parse
// (with a line naming what and where).
std::unique_ptr<TiXmlDocument> ParseTableText(std::string_view text, std::string_view name) {
  auto document = std::make_unique<TiXmlDocument>();
  if (const std::optional<outside_xml::Fault> fault = outside_xml::Parse(*document, text)) {
    EngineLog(kLogWarning, kLogChannelEngine, "String table %s is not read",
              outside_xml::Describe(name, *fault).c_str());
    return nullptr;
  }
  return document;
}

bool ReadWholeFile(const char* path, std::string& text) {
  CFileInputStream stream(path);
  if (!stream.IsOpen()) return false;
  const uint64_t size = stream.Remaining();
  // The cap lets Load cast the size to 32 bits without loss.
  if (size > UINT32_MAX) return false;
  text.resize(static_cast<size_t>(size));
  // A short read counts as a failure; an empty file is a success with empty text.
  return size == 0 || stream.Read(text.data(), size) == size;
}

// Turns the XML tree into calls on the table. It borrows the table and the language name, so both
// must outlive it; a null language selects the Original texts.
class TableReader {
 public:
  TableReader(IStringTable& table, const char* language) : table_(table), language_(language) {}

  // Adds the element as a node, then takes its children in document order: containers recurse with
  // the new node as their parent, and keys become its rows. An element without a name is dropped
  // together with everything below it.
  void ReadNode(const TiXmlElement& element, int32_t parent) {
    const char* const name = element.Attribute("name");
    if (name == nullptr || *name == '\0') return;
    const int32_t node = table_.AddNode(name, parent);
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      if (std::strcmp(child->Value(), "Container") == 0) {
        ReadNode(*child, node);
      } else if (std::strcmp(child->Value(), "Key") == 0) {
        ReadKey(*child, node);
      }
    }
  }

 private:
  // Picks the element whose text the row gets: the first one named like the language in any case,
  // else the first Original. For a key holding Original and then French, the language "french"
  // yields French and "german" yields Original.
  const TiXmlElement* TextElement(const TiXmlElement& key) const {
    const TiXmlElement* original = nullptr;
    for (const TiXmlElement* child = key.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
      if (language_ != nullptr && EqualIgnoringCase(child->Value(), language_)) return child;
      if (original == nullptr && std::strcmp(child->Value(), "Original") == 0) original = child;
    }
    return original;
  }

  // A key becomes a row only when it has an ID and its chosen element begins with text. An empty
  // translation therefore gives no row, and Original is not tried in its place.
  void ReadKey(const TiXmlElement& key, int32_t node) {
    const char* const id = key.Attribute("ID");
    if (id == nullptr || *id == '\0') return;
    const TiXmlElement* const chosen = TextElement(key);
    if (chosen == nullptr) return;
    const TiXmlNode* const first = chosen->FirstChild();
    if (first == nullptr || first->ToText() == nullptr) return;
    const std::u16string text = DecodeText(first->Value());
    std::u16string comment;
    for (const TiXmlNode* child = key.FirstChild(); child != nullptr;
         child = child->NextSibling()) {
      if (child->ToComment() != nullptr) comment = DecodeText(child->Value());
    }
    // For an ID already in the table this answers the old row: its text and comment stay, but it
    // is listed under this node as well, and the attributes below overwrite its cells.
    const int32_t row = table_.AddRow(id, text, comment);
    if (row < 0) return;
    table_.ListRow(node, static_cast<uint32_t>(row));
    for (const TiXmlAttribute* attribute = key.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
      // An empty attribute leaves no cell, the counterpart of WriteNode removing the attribute of
      // an empty text.
      if (*attribute->Value() == '\0') continue;
      const BaseVariableDef* const column = table_.GetColumnByName(attribute->Name());
      if (column == nullptr) continue;
      auto value = CellFromAttribute(column->Type(), attribute->Value());
      table_.SetCell(row, column->Index(), std::move(value));
    }
  }

  IStringTable& table_;
  const char* language_;
};

// Values are compared ignoring case because the table holds keys in lower case while the file may
// spell them otherwise.
TiXmlElement* FindChildByAttribute(TiXmlElement& parent, const char* element, const char* attribute,
                                   std::string_view wanted) {
  for (TiXmlElement* child = parent.FirstChildElement(element); child != nullptr;
       child = child->NextSiblingElement(element)) {
    const char* const value = child->Attribute(attribute);
    if (value != nullptr && EqualIgnoringCase(value, wanted)) return child;
  }
  return nullptr;
}

TiXmlElement* FindChildIgnoringCase(TiXmlElement& parent, std::string_view name) {
  for (TiXmlElement* child = parent.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (EqualIgnoringCase(child->Value(), name)) return child;
  }
  return nullptr;
}

// The parent takes ownership of the new element, so the pointer answered is only borrowed.
TiXmlElement* AppendElement(TiXmlNode& parent, const char* name) {
  return parent.LinkEndChild(new TiXmlElement(name))->ToElement();
}

}  // namespace

namespace {

// The index hash's high half is already mixed: its low bits pick the slot.
size_t IndexStart(uint32_t hash, size_t mask) {
  // The mask is the slot count less one, which works only for a power of two: with 16 slots, a
  // hash ending in hex 2B starts at slot 11.
  return static_cast<size_t>(hash) & mask;
}

// Each byte's lower-case form, so that folding costs one load and no branch.
constexpr std::array<char, 256> kLowerBytes = [] {
  std::array<char, 256> lower{};
  for (size_t byte = 0; byte < lower.size(); ++byte)
    lower[byte] = LowerAscii(static_cast<char>(static_cast<unsigned char>(byte)));
  return lower;
}();

char FoldByte(char c) {
  // Without the cast, a byte above 127 would give a wrong index where char is signed.
  return kLowerBytes[static_cast<unsigned char>(c)];
}

// Eight bytes folded at once; bytes with the top bit set (UTF-8 sequences)
// are left alone, as FoldByte does.
uint64_t FoldWord(uint64_t word) {
  return platform::LowerAscii8(word);
}

uint32_t SignedByte(char c) {
  // Extends the sign the same way whether plain char is signed or not: 0xE9 becomes 0xFFFFFFE9.
  return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}

// On such a machine byte n of a loaded word sits at bit 8n, the layout that FoldedKey's tail loop
// builds by hand.
static_assert(std::endian::native == std::endian::little, "key words are read little-end first");

// One step of the index's word hash: the running hash rotated, the word
// mixed in and the whole multiplied, so that every byte reaches the high
// half the index reads.
uint64_t MixWord(uint64_t hash, uint64_t word) {
  return (std::rotl(hash, 5) ^ word) * 0x9E3779B97F4A7C15ull;
}

// Keys are short: eight bytes a step beats a library call.
bool SameBytes(const char* a, const char* b, size_t length) {
  size_t i = 0;
  // The word loop stops before it would pass the end: 11 bytes take one word and then three single
  // bytes. Copying with memcpy allows any alignment.
  for (; i + 8 <= length; i += 8) {
    uint64_t wordA = 0;
    uint64_t wordB = 0;
    std::memcpy(&wordA, a + i, 8);
    std::memcpy(&wordB, b + i, 8);
    if (wordA != wordB) return false;
  }
  for (; i < length; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// A looked-up key folded to lower case once, with the hash the index files
// it under. Keys up to the buffer's size are folded in place; longer ones
// (rare) are held folded on the heap.
class IStringTable::FoldedKey {
 public:
  explicit FoldedKey(std::string_view key) : length_(key.size()) {
    char* folded = inline_.data();
    if (key.size() > inline_.size()) {
      spilled_ = std::make_unique<char[]>(key.size());
      folded = spilled_.get();
    }
    // Folded and hashed in one pass, a word at a time.
    uint64_t hash = key.size();
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, key.data() + i, 8);
      word = FoldWord(word);
      std::memcpy(folded + i, &word, 8);
      hash = MixWord(hash, word);
    }
    if (i < key.size()) {
      // The bytes left over form one word padded with zeros: of 11 bytes, bytes 8 to 10 land at
      // bits 0, 8 and 16. The hash starts from the length, which keeps such a key apart from a
      // longer one that really ends in zero bytes.
      uint64_t tail = 0;
      for (size_t at = i; at < key.size(); ++at)
        tail |= static_cast<uint64_t>(static_cast<unsigned char>(key[at])) << (8 * (at - i));
      tail = FoldWord(tail);
      // Only the bytes that belong to the key are written back, as a heap buffer ends right after
      // them.
      for (size_t at = i; at < key.size(); ++at)
        folded[at] = static_cast<char>(tail >> (8 * (at - i)));
      hash = MixWord(hash, tail);
    }
    text_ = folded;
    hash_ = static_cast<uint32_t>(hash >> 32);
  }
  // text_ may point into inline_, so a copied object would refer to the buffer of its source.
  FoldedKey(const FoldedKey&) = delete;
  FoldedKey& operator=(const FoldedKey&) = delete;

  uint32_t Hash() const { return hash_; }
  size_t Length() const { return length_; }
  // The folded text has no terminator, so it must be used with its length.
  std::string_view Text() const { return {text_, length_}; }

 private:
  std::array<char, 96> inline_;
  std::unique_ptr<char[]> spilled_;
  const char* text_ = nullptr;
  size_t length_ = 0;
  uint32_t hash_ = 0;
};

// Runs byte by byte in wrapping 32-bit arithmetic: "Ab" gives 97 * 37 + 98 = 3687. The row index
// does not use this value; it files keys under FoldedKey's hash.
uint32_t StringTableKeyHash(std::string_view key) {
  uint32_t hash = 0;
  for (const char c : key) hash = hash * 37u + SignedByte(FoldByte(c));
  return hash;
}

// ---- IStringTable ----

IStringTable::~IStringTable() = default;

// A bad index also empties out, so that no earlier name lingers there.
bool IStringTable::GetNodeName(std::string& out, int32_t node) const {
  const Node* const found = NodeAt(node);
  out = found != nullptr ? found->name : std::string();
  return found != nullptr;
}

int32_t IStringTable::GetNodeNextSibling(int32_t node) const {
  const Node* const found = NodeAt(node);
  return found != nullptr ? found->nextSibling : kNone;
}

int32_t IStringTable::GetNodeFirstChild(int32_t node) const {
  const Node* const found = NodeAt(node);
  return found != nullptr ? found->firstChild : kNone;
}

int32_t IStringTable::GetNodeParent(int32_t node) const {
  const Node* const found = NodeAt(node);
  return found != nullptr ? found->parent : kNone;
}

int32_t IStringTable::GetNodeRowCount(int32_t node) const {
  const Node* const found = NodeAt(node);
  return found != nullptr ? static_cast<int32_t>(found->rows.size()) : 0;
}

bool IStringTable::GetNodeRowKey(std::string& out, int32_t node, int32_t index) const {
  const Node* const found = NodeAt(node);
  if (found == nullptr || index < 0 || static_cast<size_t>(index) >= found->rows.size()) {
    out.clear();
    return false;
  }
  out = RowKey(found->rows[index]);
  return true;
}

// The pointer leads into the form's own storage, so it is good only until the table's texts
// change.
const char16_t* IStringTable::GetNodeRowText(int32_t node, int32_t index) const {
  const Node* const found = NodeAt(node);
  if (found == nullptr || index < 0 || static_cast<size_t>(index) >= found->rows.size())
    return nullptr;
  return RowText(found->rows[index]);
}

int32_t IStringTable::AddNode(std::string_view name, int32_t parent) {
  const auto index = static_cast<int32_t>(nodes_.size());
  Node added;
  added.name = name;
  added.parent = IsNode(parent) ? parent : kNone;
  nodes_.push_back(std::move(added));
  if (IsNode(parent)) {
    // Taken after push_back, which may move the nodes. The walk follows the sibling links to the
    // first unset one: with children 1 and 2, node 2's nextSibling receives the new index.
    int32_t* link = &nodes_[parent].firstChild;
    while (*link != kNone) link = &nodes_[*link].nextSibling;
    *link = index;
  }
  return index;
}

// A bad node is ignored, but the row is not checked, so callers pass an index that AddRow
// answered. A row may be listed more than once.
void IStringTable::ListRow(int32_t node, uint32_t row) {
  if (IsNode(node)) nodes_[node].rows.push_back(row);
}

bool IStringTable::GetRow(int32_t row, std::string& key, const char16_t** text) const {
  if (!IsRow(row)) {
    key.clear();
    if (text != nullptr) *text = nullptr;
    return false;
  }
  key = RowKey(row);
  if (text != nullptr) *text = RowText(row);
  return true;
}

// Walks slot by slot from the hash's place and wraps at the end. The index must have slots, so
// callers first check for rows or let the index grow. The loop ends because at least half of the
// slots are free.
size_t IStringTable::Probe(const FoldedKey& key) const {
  const size_t mask = index_.size() - 1;
  const uint32_t hash = key.Hash();
  const char* const keys = KeyPool();
  for (size_t at = IndexStart(hash, mask);; at = (at + 1) & mask) {
    const IndexSlot& slot = index_[at];
    if (slot.rowPlusOne == 0) return at;
    // The stored hash and length rule out other keys without reading the key pool.
    if (slot.keyHash != hash || slot.keyLength != key.Length()) continue;
    if (SameBytes(keys + slot.keyOffset, key.Text().data(), key.Length())) return at;
  }
}

// Doubles the slots and files each used one again by its stored hash, so no key is read or hashed
// a second time. The keys are known to differ, so the first free slot will do.
void IStringTable::GrowIndex() {
  std::vector<IndexSlot> grown(index_.empty() ? 16 : index_.size() * 2);
  const size_t mask = grown.size() - 1;
  for (const IndexSlot& slot : index_) {
    if (slot.rowPlusOne == 0) continue;
    size_t at = IndexStart(slot.keyHash, mask);
    while (grown[at].rowPlusOne != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  index_ = std::move(grown);
}

int32_t IStringTable::FindRow(std::string_view key) const {
  // Without rows the index may have no slots to probe.
  if (rows_.empty()) return kNone;
  // An empty slot holds 0, which turns into -1, the value of kNone.
  return static_cast<int32_t>(index_[Probe(FoldedKey(key))].rowPlusOne) - 1;
}

const char16_t* IStringTable::GetTextByKey(std::string_view key) const {
  // Not through the virtual FindRow: this is the table's hot path.
  const int32_t row = IStringTable::FindRow(key);
  return row != kNone ? RowText(row) : nullptr;
}

int32_t IStringTable::FindNodeOfRow(int32_t row) const {
  if (!IsRow(row)) return kNone;
  // Scans the lists of the nodes in order, so the cost grows with the table, and a row listed
  // twice answers the lower node index.
  for (size_t node = 0; node < nodes_.size(); ++node) {
    for (const uint32_t listed : nodes_[node].rows)
      if (listed == static_cast<uint32_t>(row)) return static_cast<int32_t>(node);
  }
  return kNone;
}

const char* IStringTable::GetCellString(int32_t row, int32_t column) const {
  if (!IsRow(row)) return nullptr;
  for (const Cell& cell : rows_[row].cells) {
    if (cell.column != static_cast<uint32_t>(column)) continue;
    // The block may be read as a ShortString only when the code says that the value is a text.
    if (!cell.value || cell.value.Code() != kPropertyString) return nullptr;
    return static_cast<const ShortString*>(cell.value.Block())->Chars();
  }
  return nullptr;
}

bool IStringTable::SetCellString(int32_t row, int32_t column, std::string_view text) {
  // FromText takes a terminated string, which a string_view does not promise.
  const std::string copy(text);
  return SetCell(row, column, OwnedPropertyValue::FromText(kPropertyString, copy.c_str()));
}

int32_t IStringTable::FindColumn(const char* name) const {
  uint32_t index = 0;
  return name != nullptr && columnIndex_.Find(name, index) ? static_cast<int32_t>(index) : kNone;
}

int32_t IStringTable::AddColumn(const BaseVariableDef& definition) {
  if (definition.Name().empty() || FindColumn(definition.Name().c_str()) != kNone) return kNone;
  // The index has to fit the definition's 16-bit field; the highest one given out is 32766.
  if (columns_.size() >= static_cast<size_t>(INT16_MAX)) return kNone;
  const auto index = static_cast<int32_t>(columns_.size());
  columns_.push_back(CopyDefinition(definition, static_cast<int16_t>(index)));
  // Keyed by the copy's name, as the caller's definition may be gone before the column is.
  columnIndex_.Insert(columns_.back()->Name().c_str(), static_cast<uint32_t>(index));
  return index;
}

const BaseVariableDef* IStringTable::GetColumnByName(const char* name) const {
  // A missing name passes through as kNone, for which GetColumn answers null.
  return GetColumn(FindColumn(name));
}

const BaseVariableDef* IStringTable::GetColumn(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= columns_.size()) return nullptr;
  return columns_[index].get();
}

int32_t IStringTable::Load(const char* path, const char* language) {
  Clear();
  std::string text;
  if (path == nullptr || !ReadWholeFile(path, text)) return 0;
  // The file's size serves as an estimate of the pool's. The Clear in LoadText empties the pool
  // but keeps this capacity.
  ReservePool(static_cast<uint32_t>(text.size()));
  return LoadText(text, language);
}

int32_t IStringTable::LoadText(std::string_view text, const char* language) {
  Clear();
  // Must stand before the parse, because TinyXML condenses white space while it reads.
  const WhiteSpaceKept keepWhiteSpace;
  const std::unique_ptr<TiXmlDocument> document = ParseTableText(text, "text");
  if (document == nullptr) return 0;
  const TiXmlElement* const project = document->FirstChildElement("Project");
  if (project == nullptr) return 0;
  const char* const name = project->Attribute("name");
  tableName_ = name != nullptr ? name : "";
  // The tree was just cleared, so this becomes node 0, which SaveText and WriteNode take for the
  // root.
  const int32_t root = AddNode("root", kNone);
  TableReader reader(*this, language);
  for (const TiXmlElement* package = project->FirstChildElement("Package"); package != nullptr;
       package = package->NextSiblingElement("Package"))
    reader.ReadNode(*package, root);
  // Counts distinct keys: a repeated ID adds no row.
  return GetRowCount();
}

// Keeps a row's cells sorted by column with at most one for each. With cells for columns 1 and 4,
// a value for 3 goes between them, and a value for 4 replaces the old one.
bool IStringTable::SetCell(int32_t row, int32_t column,
                           OwnedPropertyValue value) {
  if (!IsRow(row) || GetColumn(column) == nullptr) return false;
  std::vector<Cell>& cells = rows_[row].cells;
  const auto wanted = static_cast<uint32_t>(column);
  auto at = cells.begin();
  while (at != cells.end() && at->column < wanted) ++at;
  if (at != cells.end() && at->column == wanted) {
    at->value = std::move(value);
  } else {
    cells.insert(at, Cell{wanted, std::move(value)});
  }
  return true;
}

// Index slots, rows, node lists and the form's texts refer to each other by position, so they have
// to go together.
void IStringTable::Clear() {
  rows_.clear();
  index_.clear();
  nodes_.clear();
  DropRowTexts();
}

void IStringTable::ClearAll() {
  Clear();
  // The name index goes before the definitions whose names were given to it as keys.
  columnIndex_ = NameHashMap();
  columns_.clear();
}

int32_t IStringTable::AddRow(std::string_view key, std::u16string_view text,
                             std::u16string_view comment) {
  const FoldedKey folded(key);
  // The lookup comes before the row limit, so a full table still answers the rows of keys it
  // already has.
  if (!rows_.empty()) {
    const uint32_t found = index_[Probe(folded)].rowPlusOne;
    if (found != 0) return static_cast<int32_t>(found) - 1;
  }
  if (rows_.size() >= kMaxRows) {
    EngineLog(kLogWarning, kLogChannelEngine,
              "String table \"%s\": more than %u keys; \"%.*s\" is left out", tableName_.c_str(),
              kMaxRows, static_cast<int>(key.size()), key.data());
    return kNone;
  }
  // Counts the new row in to keep half of the slots free: 8 rows fit in 16 slots, while the ninth
  // gives 18 > 16 and doubles them to 32.
  if ((rows_.size() + 1) * 2 > index_.size()) GrowIndex();
  const auto index = static_cast<int32_t>(rows_.size());
  Row added;
  // The form appends one entry here and the row follows at once, so the form's per-row array and
  // rows_ share the same index.
  added.keyOffset = AppendRowTexts(folded.Text(), text, comment);
  rows_.push_back(std::move(added));
  // The probe path may have moved with the growth: find the free slot anew.
  index_[Probe(folded)] = IndexSlot{folded.Hash(), static_cast<uint32_t>(index) + 1,
                                    rows_.back().keyOffset, static_cast<uint32_t>(key.size())};
  return index;
}

// ---- IStringTableRO ----

IStringTableRO::IStringTableRO() {
  pool_.reserve(1024);
}

IStringTableRO::~IStringTableRO() = default;

// Throws the pool's content away, so it belongs before the first row: offsets already held by rows
// would no longer lead to their texts.
void IStringTableRO::ReservePool(uint32_t size) {
  pool_.clear();
  pool_.shrink_to_fit();
  pool_.reserve(size);
}

uint64_t IStringTableRO::PoolLength() const {
  return pool_.size();
}

// Lays down the key, its zero, a padding byte if the size is odd, then the text and a zero unit.
// In an empty pool, key "ab" with text "Hi" puts the key at 0, its zero at 2, padding at 3, the
// text at 4 and the closing unit at 8, so the next key starts at 10. The comment is dropped.
uint32_t IStringTableRO::AppendRowTexts(std::string_view lowerKey, std::u16string_view text,
                                        std::u16string_view) {
  const auto keyOffset = static_cast<uint32_t>(pool_.size());
  pool_.insert(pool_.end(), lowerKey.begin(), lowerKey.end());
  pool_.push_back(0);
  if (pool_.size() % 2 != 0) pool_.push_back(0);
  textOffsets_.push_back(static_cast<uint32_t>(pool_.size()));
  const auto* const units = reinterpret_cast<const unsigned char*>(text.data());
  pool_.insert(pool_.end(), units, units + text.size() * sizeof(char16_t));
  pool_.push_back(0);
  pool_.push_back(0);
  return keyOffset;
}

void IStringTableRO::DropRowTexts() {
  textOffsets_.clear();
  pool_.clear();
}

const char16_t* IStringTableRO::RowText(uint32_t row) const {
  // The even offset keeps the 16-bit units aligned. The pool may move as it grows, so a text has
  // to be fetched again after a row is added.
  return reinterpret_cast<const char16_t*>(pool_.data() + textOffsets_[row]);
}

// ---- IStringTableRW ----

void IStringTableRW::DropRowTexts() {
  texts_.clear();
  keys_.clear();
}

// A key already present keeps its text and comment and is only listed under this node too. With a
// bad node the row is still added, but no node lists it.
int32_t IStringTableRW::AddNodeRow(int32_t node, std::string_view key, std::u16string_view text,
                                   std::u16string_view comment) {
  const int32_t row = AddRow(key, text, comment);
  if (row != kNone) ListRow(node, static_cast<uint32_t>(row));
  return row;
}

const char16_t* IStringTableRW::GetRowComment(int32_t row) const {
  return IsRow(row) ? texts_[row].comment.c_str() : nullptr;
}

bool IStringTableRW::SetRowComment(int32_t row, std::u16string_view text) {
  if (!IsRow(row)) return false;
  texts_[row].comment = text;
  return true;
}

bool IStringTableRW::SetRowText(int32_t row, std::u16string_view text) {
  if (!IsRow(row)) return false;
  // Assigning may move the characters, so pointers from earlier text lookups must not be used
  // afterwards.
  texts_[row].text = text;
  return true;
}

bool IStringTableRW::SetTextByKey(std::string_view key, std::u16string_view text) {
  // A missing key gives kNone, which SetRowText refuses.
  return SetRowText(FindRow(key), text);
}

// Exactly one entry is appended per row, as texts_ is read by row index. The zero after each key
// lets RowKey hand it out as a C string.
uint32_t IStringTableRW::AppendRowTexts(std::string_view lowerKey, std::u16string_view text,
                                        std::u16string_view comment) {
  texts_.push_back(OwnRow{std::u16string(text), std::u16string(comment)});
  const auto keyOffset = static_cast<uint32_t>(keys_.size());
  keys_.insert(keys_.end(), lowerKey.begin(), lowerKey.end());
  keys_.push_back('\0');
  return keyOffset;
}

// Builds on the existing document so that its other languages and unknown elements survive; an
// empty text starts a new document with a declaration.
std::string IStringTableRW::SaveText(std::string_view existing, const char* language) const {
  const WhiteSpaceKept keepWhiteSpace;
  std::unique_ptr<TiXmlDocument> document =
      existing.empty() ? nullptr : ParseTableText(existing, "text");
  if (document == nullptr || document->RootElement() == nullptr) {
    document = std::make_unique<TiXmlDocument>();
    document->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
  }
  TiXmlElement* project = document->FirstChildElement("Project");
  if (project == nullptr) {
    project = AppendElement(*document, "Project");
    project->SetAttribute("name", tableName_.c_str());
  }
  // Node 0 stands for the Project element itself. Without a language there is no element name to
  // file texts under, so no rows are merged.
  if (!nodes_.empty() && language != nullptr && *language != '\0') WriteNode(*project, 0, language);
  TiXmlPrinter printer;
  document->Accept(&printer);
  return printer.Str();
}

// Merges one node's rows into its element, then recurses into the child nodes. Each key, language
// and child element is looked for before one is added, so saving again updates in place, and
// entries the table lacks are left alone. Node and element must stand for the same place in both
// trees.
void IStringTableRW::WriteNode(TiXmlElement& element, int32_t node, const char* language) const {
  const Node& written = nodes_[node];
  for (const uint32_t row : written.rows) {
    const OwnRow& texts = texts_[row];
    const char* const lowerKey = RowKey(row);
    TiXmlElement* key = FindChildByAttribute(element, "Key", "ID", lowerKey);
    if (key == nullptr) {
      key = AppendElement(element, "Key");
      // A key new to the file is written in lower case, the only spelling the table holds.
      key->SetAttribute("ID", lowerKey);
    }
    // Matched ignoring case, as TextElement does when reading, so the file's own spelling of the
    // language is kept.
    TiXmlElement* translation = FindChildIgnoringCase(*key, language);
    if (translation == nullptr) translation = AppendElement(*key, language);
    const std::string encoded = EncodeText(texts.text);
    TiXmlNode* const first = translation->FirstChild();
    if (first != nullptr && first->ToText() != nullptr) {
      // Replaces just the first text child, the one that ReadKey reads.
      first->SetValue(encoded.c_str());
    } else {
      translation->LinkEndChild(new TiXmlText(encoded.c_str()));
    }
    if (!texts.comment.empty()) {
      const std::string comment = EncodeText(texts.comment);
      TiXmlNode* existing = key->FirstChild();
      while (existing != nullptr && existing->ToComment() == nullptr)
        existing = existing->NextSibling();
      if (existing != nullptr) {
        existing->SetValue(comment.c_str());
      } else {
        // Held by the smart pointer until LinkEndChild takes ownership.
        auto added = std::make_unique<TiXmlComment>();
        added->SetValue(comment.c_str());
        key->LinkEndChild(added.release());
      }
    }
    for (const Cell& cell : rows_[row].cells) {
      const BaseVariableDef* const column = GetColumn(static_cast<int32_t>(cell.column));
      // Only text columns are written back; attributes of number and bool columns stay as the file
      // had them.
      if (column == nullptr || column->Type() != kPropertyString || !cell.value) continue;
      const char* const text = static_cast<const ShortString*>(cell.value.Block())->Chars();
      if (*text == '\0') {
        key->RemoveAttribute(column->Name().c_str());
      } else {
        key->SetAttribute(column->Name().c_str(), text);
      }
    }
  }
  // The root's children are packages and the deeper nodes containers, the element names that
  // LoadText and ReadNode look for.
  const char* const childElement = node == 0 ? "Package" : "Container";
  for (int32_t child = written.firstChild; child != kNone; child = nodes_[child].nextSibling) {
    TiXmlElement* target = FindChildByAttribute(element, childElement, "name", nodes_[child].name);
    if (target == nullptr) {
      target = AppendElement(element, childElement);
      target->SetAttribute("name", nodes_[child].name.c_str());
    }
    WriteNode(*target, child, language);
  }
}

bool IStringTableRW::Save(const char* path, const char* language) {
  if (path == nullptr) return false;
  std::string existing;
  if (!ReadWholeFile(path, existing)) existing.clear();
  // The old content is read and merged before the stream opens the same path, since opening it for
  // writing may empty the file.
  const std::string text = SaveText(existing, language);
  CFileOutputStream stream(path);
  if (!stream.IsOpen()) return false;
  // A partial write is reported as a failure.
  return stream.Write(text.data(), text.size()) == text.size();
}

// Both forms load the same way. The read-only one answers false to Save and to changes of a text
// or comment, and keeps no comments.
StringTable* CreateStringTable(bool readOnly) {
  if (readOnly) return new IStringTableRO();
  return new IStringTableRW();
}

}  // namespace zrn
