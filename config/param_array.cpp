/*
 * Implements the items of configuration arrays and the list that holds them, both for class
 * members and for arrays nested in arrays. Appends create a heap item and hand its reference to
 * the list; reads outside the list end at one shared empty item, so they yield a reference and
 * never null. Items may have several holders, so an indexed set first passes through ItemToChange,
 * which gives this list its own copy. Teardown works on the same reference counts: items held by
 * this list alone are destroyed in place, and shared ones are passed to the ParamTeardown.
 */
#include "config/param_array.h"

#include <algorithm>
#include <new>
#include <utility>

#include "config/param_teardown.h"
#include "config/param_writer.h"
#include "core/diagnostics.h"

namespace {

template <class Item, class Value>
Ref<IParamArrayValue> MakeItem(Value value) {
  return Ref<IParamArrayValue>(new Item(value));
}

}  // namespace

int IParamArrayValue::GetItemCount() const {
  ErrorMessageLevelF(3, "Value not an array.");
  return 0;
}

void IParamArrayValue::AddValue(const char*) {
  ErrorMessageLevelF(3, "Value not an array.");
}
void IParamArrayValue::AddValue(int64_t) {
  ErrorMessageLevelF(3, "Value not an array.");
}
void IParamArrayValue::AddValue(int32_t) {
  ErrorMessageLevelF(3, "Value not an array.");
}
void IParamArrayValue::AddValue(float) {
  ErrorMessageLevelF(3, "Value not an array.");
}
// Null tells the caller that there is no nested array to fill; a member array that refuses appends
// answers the same way.
IParamArrayValue* IParamArrayValue::AddArrayValue() {
  ErrorMessageLevelF(3, "Value not an array.");
  return nullptr;
}

const IParamArrayValue& EmptyParamArrayItem() {
  // Never destroyed: arrays may hand it out while other static objects die.
  alignas(ParamArrayValueSpec<ParamRawValue>) static unsigned char
      storage[sizeof(ParamArrayValueSpec<ParamRawValue>)];
  static const IParamArrayValue* const item = [] {
    IParamArrayValue* const made = new (storage) ParamArrayValueSpec<ParamRawValue>("");
    // This extra reference is never given back, so a Ref taken on the item and dropped again moves
    // the count from 1 to 2 and back, and never to zero, which would try to destroy static
    // storage.
    made->AddRef();
    return made;
  }();
  return *item;
}

// Expressions count as text here as well, so a caller that must tell the two apart has to ask
// IsExpression too.
template <class Raw>
bool ParamArrayValueSpec<Raw>::IsTextValue() const {
  return Raw::kKind == ParamValueKind::Text || Raw::kKind == ParamValueKind::Expression;
}

template <class Raw>
Ref<IParamArrayValue> ParamArrayValueSpec<Raw>::CopyScalar() const {
  // The plain type is named, so the copy of an arena item is a heap object of its own and does not
  // go through ParamArena::ItemGone.
  return Ref<IParamArrayValue>(new ParamArrayValueSpec<Raw>(*this));
}

template <class Raw>
void ParamArrayValueSpec<Raw>::SaveText(QOStream& out, int, const char*) const {
  WriteParamScalar(out, static_cast<const Raw&>(*this));
}

// The header declares these instantiations extern and the bodies above are visible only here, so a
// new raw kind needs a line in both places or it fails to link.
template class ParamArrayValueSpec<ParamRawValue>;
template class ParamArrayValueSpec<ParamRawValueExpression>;
template class ParamArrayValueSpec<ParamRawValueFloat>;
template class ParamArrayValueSpec<ParamRawValueInt>;
template class ParamArrayValueSpec<ParamRawValueInt64>;

// Item lists.

const IParamArrayValue& ParamRawArray::Item(int index) const {
  if (index < 0 || index >= items_.Size()) return EmptyParamArrayItem();
  return *items_[index];
}

// No bounds check: a count above the list's size reads past its end, so callers clamp or compare
// it first.
void ParamRawArray::HeldItemFloats(float* values, int count) const {
  const Ref<IParamArrayValue>* const items = items_.Data();
  for (int i = 0; i < count; ++i) values[i] = items[i]->GetFloat();
}

void ParamRawArray::AppendText(const char* value) {
  items_.Add(MakeItem<ParamArrayValueSpec<ParamRawValue>>(value));
}
void ParamRawArray::AppendExpression(const char* value) {
  items_.Add(MakeItem<ParamArrayValueSpec<ParamRawValueExpression>>(value));
}
void ParamRawArray::AppendInt64(int64_t value) {
  items_.Add(MakeItem<ParamArrayValueSpec<ParamRawValueInt64>>(value));
}
void ParamRawArray::AppendInt(int32_t value) {
  items_.Add(MakeItem<ParamArrayValueSpec<ParamRawValueInt>>(value));
}
void ParamRawArray::AppendFloat(float value) {
  items_.Add(MakeItem<ParamArrayValueSpec<ParamRawValueFloat>>(value));
}

IParamArrayValue* ParamRawArray::AppendArray() {
  Ref<IParamArrayValue> item(new ParamArrayValueArray());
  // Added as a copy of the handle, because a moved one would be empty at the return. The list owns
  // the array; the pointer handed back is good only while the item stays in the list.
  items_.Add(item);
  return item.Get();
}

// The two arrays must be different ones, as the items held here are dropped before those of from
// are read.
void ParamRawArray::TakeItems(ParamRawArray& from, ParamArena* arena) {
  items_.Clear();
  const int count = from.items_.Size();
  void* const block = arena != nullptr && count > 0
                          ? ParamListStorage::AllocInArena(*arena, count, sizeof(items_[0]))
                          : nullptr;
  if (block != nullptr) {
    // The items move to the block in one step, and from keeps its own block,
    // empty, for the next list it gathers.
    from.items_.MoveToBlockHandingOld(static_cast<Ref<IParamArrayValue>*>(block), count, items_);
    // The move left the filled block in from and its old, empty block here; the swap puts each
    // where it belongs.
    std::swap(items_, from.items_);
    return;
  }
  // Reached without an arena, with nothing to take, or when the arena has no room for a list this
  // long. One allocation of the exact count, then the references move over without touching the
  // items' counts.
  items_.Realloc(count);
  for (Ref<IParamArrayValue>& item : from.items_) items_.Add(std::move(item));
  from.EmptyItems();
}

bool ParamRawArray::HoldsSameItems(const ParamRawArray& other) const {
  const int count = items_.Size();
  if (other.items_.Size() != count) return false;
  for (int i = 0; i < count; ++i) {
    // Nodes are compared, not values: two separate items that both hold 5 make the lists differ,
    // while two empty lists are the same.
    if (items_[i].Get() != other.items_[i].Get()) return false;
  }
  return true;
}

// Stops at index items, leaving index itself to the caller: with 3 items and index 5 it adds two,
// and the caller then appends the sixth. An index within the list adds nothing.
void ParamRawArray::FillTo(int index) {
  while (items_.Size() < index) AppendText("");
}

void ParamRawArray::SetValueAt(int index, int32_t value) {
  if (index < 0) return;
  FillTo(index);
  if (index < items_.Size()) {
    ItemToChange(index).SetValue(value);
  } else {
    AppendFloat(static_cast<float>(value));
  }
}

void ParamRawArray::SetValueAt(int index, float value) {
  if (index < 0) return;
  FillTo(index);
  if (index < items_.Size()) {
    ItemToChange(index).SetValue(value);
  } else {
    AppendFloat(value);
  }
}

void ParamRawArray::SetValueAt(int index, const char* value) {
  if (index < 0) return;
  FillTo(index);
  if (index < items_.Size()) {
    ItemToChange(index).SetValue(value);
  } else {
    AppendText(value);
  }
}

IParamArrayValue& ParamRawArray::ItemToChange(int index) {
  Ref<IParamArrayValue>& item = items_[index];
  if (item->RefCounter() > 1) {
    // Nested arrays give no copy and stay shared; that is harmless to the setters here, since a
    // nested array ignores SetValue.
    if (Ref<IParamArrayValue> own = item->CopyScalar()) item = std::move(own);
  }
  return *item;
}

void ParamRawArray::DeleteItem(int index) {
  if (index >= 0 && index < items_.Size()) items_.Delete(index);
}

void ParamRawArray::SetItemsFile(ParamFile* file) {
  for (Ref<IParamArrayValue>& item : items_) item->SetFile(file);
}

void ParamRawArray::ForgetItemsFile(const ParamFile& file) {
  for (Ref<IParamArrayValue>& item : items_) item->ForgetFile(file);
}

void ParamRawArray::ReleaseItemsForgettingFile(ParamTeardown& teardown) {
  ReleaseEachItem(teardown);
  items_.ClearGivenUp();
}

void ParamRawArray::ReleaseItemsLeavingArray(ParamTeardown& teardown) {
  ReleaseEachItem(teardown);
  teardown.ListGone(items_.Data(), items_.MaxSize(), sizeof(void*));
}

// Afterwards the slots still hold pointers to items that are gone, so the caller must give the
// list up without running the handles' destructors, as ClearGivenUp and ListGone do.
void ParamRawArray::ReleaseEachItem(ParamTeardown& teardown) {
  // The slots are let go with their list, unread and unwritten: the list
  // goes without a pass over them.
  for (const Ref<IParamArrayValue>& slot : items_) {
    IParamArrayValue* const item = slot.Get();
    // Nobody can take a new reference to an item only this list holds: the
    // tree is this thread's.
    if (item->RefCounter() != 1) {
      teardown.ReleaseShared(*item);
      continue;
    }
    if (item->IsArrayValue()) {
      // The nested items go first and leave that list empty, so the destructor run by OnUsedZero
      // finds nothing to release again.
      static_cast<ParamArrayValueArray*>(item)->ReleaseItemsForgettingFile(teardown);
    }
    item->OnUsedZero();
  }
}

size_t ParamRawArray::ItemsMemoryUsed() const {
  size_t bytes = ParamListStorage::BlockBytes(items_.Data(), items_.MaxSize(), sizeof(void*));
  // Items merged into another file's array are shared with it.
  for (const Ref<IParamArrayValue>& item : items_) {
    // Each holder reports its share: an item of 96 bytes held by 3 arrays adds 32 to each. The
    // lower bound of 1 keeps the division valid.
    const auto holders = static_cast<size_t>(std::max<int32_t>(1, item->RefCounter()));
    bytes += item->GetItemMemorySize() / holders;
  }
  return bytes;
}

void ParamRawArray::AddItemsToHash(IVerifiedContentSink& sink) const {
  for (const Ref<IParamArrayValue>& item : items_) item->AddVerifiedContentToHash(sink);
}

// Member arrays.

bool ParamArray::CanAppend() const {
  // Levels below 1, the initial -1 among them, allow appends; 1 and above refuse them and differ
  // only in the report.
  if (access_ >= 2) {
    LstF("Attempt to modify read-only item %s", GetName().CStr());
    return false;
  }
  if (access_ == 1) {
    LstF("Attempt to modify add-only item %s", GetName().CStr());
    return false;
  }
  return true;
}

void ParamArray::AddValue(const char* value) {
  if (CanAppend()) AppendText(value);
}
void ParamArray::AddValue(int64_t value) {
  if (CanAppend()) AppendInt64(value);
}
void ParamArray::AddValue(int32_t value) {
  if (CanAppend()) AppendInt(value);
}
void ParamArray::AddValue(float value) {
  if (CanAppend()) AppendFloat(value);
}
IParamArrayValue* ParamArray::AddArrayValue() {
  return CanAppend() ? AppendArray() : nullptr;
}

bool ParamArray::TearDown(ParamTeardown& teardown) {
  // The list must be emptied before the delete, whose destructor would otherwise release the items
  // a second time.
  TearDownHeld(teardown);
  delete this;
  return true;
}

const IParamArrayValue& ParamArray::GetItem(int index) const {
  if (index < 0 || index >= GetItemCount()) {
    ErrorMessageLevelF(3, "Config: '%s' array does not have %d entries.", GetName().CStr(),
                       index + 1);
  }
  return Item(index);
}

// All or nothing: with fewer than count items values stays untouched, and the caller learns this
// by comparing the returned size with count.
int ParamArray::ReadItemFloats(float* values, int count) const {
  const int size = GetItemCount();
  if (size >= count) HeldItemFloats(values, count);
  return size;
}

void ParamArray::GetItemFloats(float* values, int count) const {
  // With 2 items and a count of 4, two are read directly and the other two go through GetItem,
  // which reports each and yields the empty item's number.
  const int held = std::min(count, GetItemCount());
  HeldItemFloats(values, held);
  // Past the end each read warns as GetItem does.
  for (int i = held; i < count; ++i) values[i] = GetItem(i).GetFloat();
}

Ref<IParamArrayValue> CreateParamArrayValue(int typeCode) {
  switch (typeCode) {
    case kParamValueText:
      return MakeItem<ParamArrayValueSpec<ParamRawValue>>("");
    case kParamValueFloat:
      return MakeItem<ParamArrayValueSpec<ParamRawValueFloat>>(0.0f);
    case kParamValueInt:
      return MakeItem<ParamArrayValueSpec<ParamRawValueInt>>(0);
    case kParamValueArray:
      return Ref<IParamArrayValue>(new ParamArrayValueArray());
    case kParamValueExpression:
      return MakeItem<ParamArrayValueSpec<ParamRawValueExpression>>("");
    case kParamValueInt64:
      return MakeItem<ParamArrayValueSpec<ParamRawValueInt64>>(int64_t{0});
    default:
      ErrF("Unknown array value type %d", typeCode);
      return MakeItem<ParamArrayValueSpec<ParamRawValue>>("");
  }
}
