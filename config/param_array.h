#pragma once
// Arrays of the configuration tree: a class member (ParamArray) whose items
// are counted, shareable scalar values or nested arrays. Only the member
// array checks its access level on appends; nested arrays and the indexed
// setters never do.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "config/param_entry.h"
#include "config/param_list_storage.h"
#include "config/param_value.h"
#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class ParamArena;
class IParamArrayValue : public RefCount {
 public:
  // As GetValueText of a member: localised or evaluated.
  virtual RString GetValue() const = 0;
  virtual RString GetValueRaw() const = 0;
  virtual float GetFloat() const = 0;
  virtual int32_t GetInt() const = 0;
  virtual int64_t GetInt64() const = 0;
  bool GetBool() const { return GetInt() != 0; }
  virtual void SetValue(int64_t value) = 0;
  virtual void SetValue(int32_t value) = 0;
  virtual void SetValue(float value) = 0;
  virtual void SetValue(const char* value) = 0;
  virtual void SetFile(ParamFile* file) = 0;
  // The file is going: an item that still names it (and outlives it in a
  // reader's hands) must not evaluate through it any more.
  virtual void ForgetFile(const ParamFile& file) = 0;
  virtual bool IsTextValue() const { return false; }
  virtual bool IsFloatValue() const { return false; }
  virtual bool IsIntValue() const { return false; }
  virtual bool IsArrayValue() const { return false; }
  virtual bool IsExpression() const { return false; }
  virtual bool IsInt64Value() const { return false; }
  // A new item of the same kind and value that nothing holds yet; nested
  // arrays, which no two arrays of a text share, give none.
  virtual Ref<IParamArrayValue> CopyScalar() const { return Ref<IParamArrayValue>(); }
  // The heap the item takes, its text and nested items included.
  virtual size_t GetItemMemorySize() const = 0;
  // Writes the item as configuration text; a nested list at the given level.
  virtual void SaveText(QOStream& out, int indent, const char* lineEnd) const = 0;

  // Nested arrays: item i, or the shared empty text item outside the array
  // (no message). Scalar items answer null.
  virtual const IParamArrayValue* GetItem(int index) const { return nullptr; }
  // Nested arrays: the item count; scalar items warn "Value not an array."
  virtual int GetItemCount() const;
  virtual void AddVerifiedContentToHash(IVerifiedContentSink& sink) const = 0;
  // Nested arrays append; scalar items warn "Value not an array." and add
  // nothing.
  virtual void AddValue(const char* value);
  virtual void AddValue(int64_t value);
  virtual void AddValue(int32_t value);
  virtual void AddValue(float value);
  virtual IParamArrayValue* AddArrayValue();
};

// The one empty text item that stands for every item outside an array.
const IParamArrayValue& EmptyParamArrayItem();

// A scalar array item of one raw kind.
template <class Raw>
class ParamArrayValueSpec : public IParamArrayValue, public Raw {
 public:
  explicit ParamArrayValueSpec(typename Raw::ValueType value) : Raw(value) {}

  RString GetValue() const override { return Raw::GetValueText(); }
  RString GetValueRaw() const override { return Raw::GetValueRaw(); }
  float GetFloat() const override { return Raw::GetFloat(); }
  int32_t GetInt() const override { return Raw::GetInt(); }
  int64_t GetInt64() const override { return Raw::GetInt64(); }
  void SetValue(int64_t value) override { Raw::SetValue(value); }
  void SetValue(int32_t value) override { Raw::SetValue(value); }
  void SetValue(float value) override { Raw::SetValue(value); }
  void SetValue(const char* value) override { Raw::SetValue(value); }
  void SetFile(ParamFile* file) override { Raw::SetFile(file); }
  void ForgetFile(const ParamFile& file) override { Raw::ForgetFile(file); }
  bool IsTextValue() const override;
  bool IsFloatValue() const override { return Raw::kKind == ParamValueKind::Float; }
  bool IsIntValue() const override { return Raw::kKind == ParamValueKind::Int; }
  bool IsExpression() const override { return Raw::kKind == ParamValueKind::Expression; }
  bool IsInt64Value() const override { return Raw::kKind == ParamValueKind::Int64; }
  Ref<IParamArrayValue> CopyScalar() const override;
  size_t GetItemMemorySize() const override {
    return ParamHeapBlockBytes(sizeof(*this)) + Raw::HeldBytes();
  }
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;
  void AddVerifiedContentToHash(IVerifiedContentSink& sink) const override { Raw::AddToHash(sink); }
};

extern template class ParamArrayValueSpec<ParamRawValue>;
extern template class ParamArrayValueSpec<ParamRawValueExpression>;
extern template class ParamArrayValueSpec<ParamRawValueFloat>;
extern template class ParamArrayValueSpec<ParamRawValueInt>;
extern template class ParamArrayValueSpec<ParamRawValueInt64>;

// The item list shared by member arrays and nested arrays.
class ParamRawArray {
 public:
  int GetItemCount() const { return items_.Size(); }
  // Item i, or the shared empty text item outside the array.
  const IParamArrayValue& Item(int index) const;
  // The first count items as numbers, which the caller knows are there.
  void HeldItemFloats(float* values, int count) const;

  void AppendText(const char* value);
  void AppendExpression(const char* value);
  void AppendInt64(int64_t value);
  void AppendInt(int32_t value);
  void AppendFloat(float value);
  IParamArrayValue* AppendArray();
  void Append(const Ref<IParamArrayValue>& item) { items_.Add(item); }
  void Append(Ref<IParamArrayValue>&& item) { items_.Add(std::move(item)); }
  // Replaces the items with those of from, in one block of their number (in
  // the arena, when one is given and the list fits there); from is left
  // empty with its room kept.
  void TakeItems(ParamRawArray& from, ParamArena* arena = nullptr);

  // Below the count the item takes the value by its own kind; at the count a
  // new item is appended; beyond it empty text items fill the gap first.
  void SetValueAt(int index, int32_t value);
  void SetValueAt(int index, float value);
  void SetValueAt(int index, const char* value);
  void DeleteItem(int index);
  // Item index to be changed: one that others hold too (equal items of a
  // parsed text share one node, merged items are shared with their addon)
  // is first replaced by a copy of its own, so the change stays in this
  // array.
  IParamArrayValue& ItemToChange(int index);
  void ClearItems() { items_.Clear(); }
  // Drops the items and keeps their room.
  void EmptyItems() { items_.Resize(0); }
  // Whether other holds the very same item nodes, in the same order.
  bool HoldsSameItems(const ParamRawArray& other) const;
  void CompactItems() { items_.Realloc(items_.Size()); }
  void ReserveItemCount(int n) {
    if (n > items_.MaxSize()) items_.Realloc(n);
  }

  void SetItemsFile(ParamFile* file);
  void ForgetItemsFile(const ParamFile& file);
  // The file is going and takes the list with it: items held elsewhere too
  // forget the file and lose this list's reference; an item the list alone
  // holds is taken apart at once, without the atomic count or the file.
  void ReleaseItemsForgettingFile(ParamTeardown& teardown);
  // The same for an array the walk leaves unwritten: its list goes through
  // the walk (ParamTeardown::ListGone).
  void ReleaseItemsLeavingArray(ParamTeardown& teardown);
  size_t ItemsMemoryUsed() const;
  void AddItemsToHash(IVerifiedContentSink& sink) const;

 private:
  void FillTo(int index);
  // The items released, the slots left given up in the list.
  void ReleaseEachItem(ParamTeardown& teardown);

  AutoArray<Ref<IParamArrayValue>, ParamListStorage> items_;
};

// An array item that is itself an array. Nested arrays read as empty text and
// 0 and ignore the scalar setters.
class ParamArrayValueArray : public IParamArrayValue, public ParamRawArray {
 public:
  RString GetValue() const override { return RString(); }
  RString GetValueRaw() const override { return RString(); }
  float GetFloat() const override { return 0.0f; }
  int32_t GetInt() const override { return 0; }
  int64_t GetInt64() const override { return 0; }
  void SetValue(int64_t) override {}
  void SetValue(int32_t) override {}
  void SetValue(float) override {}
  void SetValue(const char*) override {}
  void SetFile(ParamFile* file) override { SetItemsFile(file); }
  void ForgetFile(const ParamFile& file) override { ForgetItemsFile(file); }
  bool IsArrayValue() const override { return true; }
  size_t GetItemMemorySize() const override {
    return ParamHeapBlockBytes(sizeof(*this)) + ItemsMemoryUsed();
  }
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;
  const IParamArrayValue* GetItem(int index) const override { return &Item(index); }
  int GetItemCount() const override { return ParamRawArray::GetItemCount(); }
  void AddVerifiedContentToHash(IVerifiedContentSink& sink) const override { AddItemsToHash(sink); }
  void AddValue(const char* value) override { AppendText(value); }
  void AddValue(int64_t value) override { AppendInt64(value); }
  void AddValue(int32_t value) override { AppendInt(value); }
  void AddValue(float value) override { AppendFloat(value); }
  IParamArrayValue* AddArrayValue() override { return AppendArray(); }
};

// An array member of a class.
class ParamArray : public ParamEntry, public ParamRawArray {
 public:
  explicit ParamArray(const char* name) : ParamEntry(name) {}

  bool IsArray() const override { return true; }
  size_t GetObjectSize() const override { return sizeof(*this); }
  size_t GetMemoryUsed() const override { return ItemsMemoryUsed(); }
  void SetAccess(int level) override { access_ = level; }
  int GetAccess() const override { return access_; }

  using ParamEntry::SetValue;
  void SetValue(int index, int32_t value) override { SetValueAt(index, value); }
  void SetValue(int index, float value) override { SetValueAt(index, value); }
  void SetValue(int index, const char* value) override { SetValueAt(index, value); }
  void SetFile(ParamFile* file) override { SetItemsFile(file); }
  void ForgetFile(const ParamFile& file) override { ForgetItemsFile(file); }
  bool TearDown(ParamTeardown& teardown) override;
  void Clear() override { ClearItems(); }
  void AddValue(const char* value) override;
  void AddValue(int64_t value) override;
  void AddValue(int32_t value) override;
  void AddValue(float value) override;
  IParamArrayValue* AddArrayValue() override;
  // The expression append of the text parser; no access check.
  void AddExpression(const char* value) { AppendExpression(value); }
  const IParamArrayValue& GetItem(int index) const override;
  int GetSize() const override { return GetItemCount(); }
  void GetItemFloats(float* values, int count) const override;
  int ReadItemFloats(float* values, int count) const override;
  void DeleteValue(int index) override { DeleteItem(index); }
  void ReserveItems(int n) override { ReserveItemCount(n); }
  void Compact() override { CompactItems(); }
  void AddVerifiedContentToHash(IVerifiedContentSink& sink) const override { AddItemsToHash(sink); }
  void SaveText(QOStream& out, int indent, const char* lineEnd) const override;

 protected:
  // The items released, forgetting the file, as the array is about to go.
  bool TearDownHeld(ParamTeardown& teardown) {
    ReleaseItemsForgettingFile(teardown);
    return true;
  }
  // Nothing is left for the destructor once the items are released.
  ArenaTearDown TearDownInArena(ParamTeardown& teardown) {
    ReleaseItemsLeavingArray(teardown);
    return ArenaTearDown::Gone;
  }

 private:
  // False, with the report line, when the access level forbids appends.
  bool CanAppend() const;

  int32_t access_ = -1;
};

// A new array item for a binarized type code (3 a nested array); an unknown
// code is logged ("Unknown array value type %d") and gives an empty text item.
Ref<IParamArrayValue> CreateParamArrayValue(int typeCode);
