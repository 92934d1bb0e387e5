#pragma once
// Localisation string tables: text keys mapped to the display text of one
// language, grouped into a tree of packages and containers, with optional
// extra columns per key. Both forms read the same XML file; the read-only
// form keeps every key and text in one pool, the editable form keeps each
// text (and the key's comment) in its own string and can write one language
// back into the file it came from.
//
// Keys are stored in lower case and compared ignoring ASCII case. Rows are
// found through an open-addressing index by key hash; rows are addressed
// with 16 bits (all bits set is none), so a table never holds more than
// kMaxRows rows.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/generic_class.h"
#include "core/zrn/module.h"
#include "src/system/name_hash_map.h"

class TiXmlElement;

namespace zrn {

// h = h * 37 + c over the key folded to lower case.
uint32_t StringTableKeyHash(std::string_view key);

class StringTable : public Item {
 public:
  static constexpr int32_t kNone = -1;
  static constexpr uint32_t kMaxRows = 0xFFFF;

  // Node tree: node 0 is the root a load creates.
  virtual bool GetNodeName(std::string& out, int32_t node) const = 0;
  virtual int32_t GetNodeNextSibling(int32_t node) const = 0;
  virtual int32_t GetNodeFirstChild(int32_t node) const = 0;
  virtual int32_t GetNodeParent(int32_t node) const = 0;
  virtual int32_t GetNodeRowCount(int32_t node) const = 0;
  virtual bool GetNodeRowKey(std::string& out, int32_t node, int32_t index) const = 0;
  virtual const char16_t* GetNodeRowText(int32_t node, int32_t index) const = 0;
  // Appends a node as the parent's last child (no parent for -1).
  virtual int32_t AddNode(std::string_view name, int32_t parent) = 0;
  virtual int32_t AddNodeRow(int32_t node, std::string_view key, std::u16string_view text,
                             std::u16string_view comment) = 0;

  virtual int32_t GetRowCount() const = 0;
  // The text out may be null.
  virtual bool GetRow(int32_t row, std::string& key, const char16_t** text) const = 0;
  virtual const char16_t* GetRowComment(int32_t row) const = 0;
  virtual bool SetRowComment(int32_t row, std::u16string_view text) = 0;
  virtual bool SetRowText(int32_t row, std::u16string_view text) = 0;
  virtual bool SetTextByKey(std::string_view key, std::u16string_view text) = 0;
  // Null when no row has the key.
  virtual const char16_t* GetTextByKey(std::string_view key) const = 0;
  virtual int32_t FindRow(std::string_view key) const = 0;
  // The first node listing the row, or -1.
  virtual int32_t FindNodeOfRow(int32_t row) const = 0;

  // Null when the row has no string cell in the column.
  virtual const char* GetCellString(int32_t row, int32_t column) const = 0;
  virtual bool SetCellString(int32_t row, int32_t column, std::string_view text) = 0;
  virtual int32_t FindColumn(const char* name) const = 0;
  // Appends a copy of the definition and answers its index (-1 when the
  // name is taken or empty).
  virtual int32_t AddColumn(const BaseVariableDef& definition) = 0;
  virtual int32_t GetColumnCount() const = 0;
  virtual const BaseVariableDef* GetColumnByName(const char* name) const = 0;
  virtual const BaseVariableDef* GetColumn(int32_t index) const = 0;

  // Clears the table and reads the file; answers the row count (0 when the
  // file cannot be opened, is no XML or has no "Project").
  virtual int32_t Load(const char* path, const char* language) = 0;
  virtual bool Save(const char* path, const char* language) = 0;
  // The same as Load over text already in memory.
  virtual int32_t LoadText(std::string_view text, const char* language) = 0;

  virtual bool SetCell(int32_t row, int32_t column,
                       OwnedPropertyValue value) = 0;
  // Drops rows, nodes and cells; columns stay.
  virtual void Clear() = 0;
  virtual void ClearAll() = 0;
  // The row of the key: an existing one unchanged (the first text wins), or
  // a new one; -1 once the table is full.
  virtual int32_t AddRow(std::string_view key, std::u16string_view text,
                         std::u16string_view comment) = 0;
  virtual void ReservePool(uint32_t size) = 0;
};

// Everything the two forms share: columns, nodes, cells, the key tree, and
// reading the XML.
class IStringTable : public StringTable {
 public:
  ~IStringTable() override;

  bool GetNodeName(std::string& out, int32_t node) const override;
  int32_t GetNodeNextSibling(int32_t node) const override;
  int32_t GetNodeFirstChild(int32_t node) const override;
  int32_t GetNodeParent(int32_t node) const override;
  int32_t GetNodeRowCount(int32_t node) const override;
  bool GetNodeRowKey(std::string& out, int32_t node, int32_t index) const override;
  const char16_t* GetNodeRowText(int32_t node, int32_t index) const override;
  int32_t AddNode(std::string_view name, int32_t parent) override;

  int32_t GetRowCount() const override { return static_cast<int32_t>(rows_.size()); }
  bool GetRow(int32_t row, std::string& key, const char16_t** text) const override;
  const char16_t* GetTextByKey(std::string_view key) const override;
  int32_t FindRow(std::string_view key) const override;
  int32_t FindNodeOfRow(int32_t row) const override;

  const char* GetCellString(int32_t row, int32_t column) const override;
  bool SetCellString(int32_t row, int32_t column, std::string_view text) override;
  int32_t FindColumn(const char* name) const override;
  int32_t AddColumn(const BaseVariableDef& definition) override;
  int32_t GetColumnCount() const override { return static_cast<int32_t>(columns_.size()); }
  const BaseVariableDef* GetColumnByName(const char* name) const override;
  const BaseVariableDef* GetColumn(int32_t index) const override;

  int32_t Load(const char* path, const char* language) override;
  int32_t LoadText(std::string_view text, const char* language) override;
  bool SetCell(int32_t row, int32_t column, OwnedPropertyValue value) override;
  void Clear() override;
  void ClearAll() override;
  int32_t AddRow(std::string_view key, std::u16string_view text,
                 std::u16string_view comment) override;

  const std::string& TableName() const { return tableName_; }
  // Appends the row to the node's row list.
  void ListRow(int32_t node, uint32_t row);

 protected:
  struct Cell {
    uint32_t column;
    OwnedPropertyValue value;
  };
  struct Row {
    uint32_t keyOffset = 0;
    std::vector<Cell> cells;
  };
  // A used slot of the key index: the row's index + 1 with what a probe
  // compares before it reads the key itself.
  struct IndexSlot {
    uint32_t keyHash = 0;
    uint32_t rowPlusOne = 0;
    uint32_t keyOffset = 0;
    uint32_t keyLength = 0;
  };
  struct Node {
    std::string name;
    int32_t firstChild = kNone;
    int32_t nextSibling = kNone;
    int32_t parent = kNone;
    std::vector<uint32_t> rows;
  };

  bool IsRow(int32_t row) const { return row >= 0 && static_cast<size_t>(row) < rows_.size(); }
  bool IsNode(int32_t node) const { return node >= 0 && static_cast<size_t>(node) < nodes_.size(); }
  const Node* NodeAt(int32_t node) const { return IsNode(node) ? &nodes_[node] : nullptr; }
  const std::vector<Cell>& CellsOf(int32_t row) const { return rows_[row].cells; }

  // The form's storage of a row's texts; answers where the key landed in
  // the form's key pool.
  virtual uint32_t AppendRowTexts(std::string_view lowerKey, std::u16string_view text,
                                  std::u16string_view comment) = 0;
  virtual void DropRowTexts() = 0;
  virtual const char16_t* RowText(uint32_t row) const = 0;
  // Where the lower-case keys lie, each with its terminator.
  virtual const char* KeyPool() const = 0;

  const char* RowKey(uint32_t row) const { return KeyPool() + rows_[row].keyOffset; }

  std::string tableName_;
  std::vector<Row> rows_;
  std::vector<Node> nodes_;

 private:
  class FoldedKey;
  // The index slot of the key, or the empty slot where it would go.
  size_t Probe(const FoldedKey& key) const;
  void GrowIndex();

  std::vector<std::unique_ptr<BaseVariableDef>> columns_;
  NameHashMap columnIndex_;
  // At most half full; the size a power of two (empty before the first row).
  std::vector<IndexSlot> index_;
};

class IStringTableRO final : public IStringTable {
 public:
  IStringTableRO();
  ~IStringTableRO() override;

  int32_t AddNodeRow(int32_t, std::string_view, std::u16string_view, std::u16string_view) override {
    return kNone;
  }
  const char16_t* GetRowComment(int32_t) const override { return nullptr; }
  bool SetRowComment(int32_t, std::u16string_view) override { return false; }
  bool SetRowText(int32_t, std::u16string_view) override { return false; }
  bool SetTextByKey(std::string_view, std::u16string_view) override { return false; }
  bool Save(const char*, const char*) override { return false; }
  void ReservePool(uint32_t size) override;

  uint64_t PoolLength() const;

 private:
  uint32_t AppendRowTexts(std::string_view lowerKey, std::u16string_view text,
                          std::u16string_view comment) override;
  void DropRowTexts() override;
  const char16_t* RowText(uint32_t row) const override;
  const char* KeyPool() const override { return reinterpret_cast<const char*>(pool_.data()); }

  // Where each row's text starts in the pool.
  std::vector<uint32_t> textOffsets_;
  // Keys with their terminators and even-aligned 16-bit texts with theirs.
  std::vector<unsigned char> pool_;
};

class IStringTableRW final : public IStringTable {
 public:
  int32_t AddNodeRow(int32_t node, std::string_view key, std::u16string_view text,
                     std::u16string_view comment) override;
  const char16_t* GetRowComment(int32_t row) const override;
  bool SetRowComment(int32_t row, std::u16string_view text) override;
  bool SetRowText(int32_t row, std::u16string_view text) override;
  bool SetTextByKey(std::string_view key, std::u16string_view text) override;
  bool Save(const char* path, const char* language) override;
  void ReservePool(uint32_t) override {}

  // The XML text Save writes, built over the existing text (empty for a
  // new file).
  std::string SaveText(std::string_view existing, const char* language) const;

 private:
  struct OwnRow {
    std::u16string text;
    std::u16string comment;
  };

  void WriteNode(TiXmlElement& element, int32_t node, const char* language) const;
  uint32_t AppendRowTexts(std::string_view lowerKey, std::u16string_view text,
                          std::u16string_view comment) override;
  void DropRowTexts() override;
  const char* KeyPool() const override { return keys_.data(); }
  const char16_t* RowText(uint32_t row) const override { return texts_[row].text.c_str(); }

  std::vector<OwnRow> texts_;
  std::vector<char> keys_;
};

// A new table holding one reference: the read-only form when asked.
StringTable* CreateStringTable(bool readOnly);

}  // namespace zrn
