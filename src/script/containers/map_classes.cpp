// The 35 map instantiations, indexes 13-47 of the name table: keys int,
// string, Class, Managed and typename (floats and vectors make no keys), each
// with the seven value variants.

#include <array>
#include <utility>

#include "src/script/containers/container_cells.h"
#include "src/script/containers/container_errors.h"
#include "src/script/containers/map_operations.h"

namespace zrn {

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::MapT(Class* cls)
    : BaseScriptedMap(cls), Storage(cls != nullptr ? cls->Module() : nullptr) {
  // K and V are passed beside the traits, yet whatever the traits build goes straight into the
  // storage, so a mismatch has to stop the build.
  static_assert(std::is_same_v<K, typename KeyTrait::Type>);
  static_assert(std::is_same_v<V, typename ValueTrait::Type>);
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
int32_t MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Count() {
  return static_cast<int32_t>(Elements().Count());
}

// Owning keys and values are dropped and every slot is marked empty, but the block is kept, so
// refilling allocates nothing until half the slots are filled.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Clear() {
  Elements().Clear();
}

// A key that was not there shows only as an unchanged count. The slot is marked removed, not
// empty, so keys further along the same probe path can still be found.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
int32_t MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Remove(const void* keyCell) {
  const container_cells::Argument<KeyTrait> key(keyCell);
  Elements().Remove(*key);
  return Count();
}

// n counts used slots from the start of the table: with slots 2, 5 and 7 in use, n = 1 removes
// slot 5, and slot 7 becomes number 1. A negative n turns into a huge unsigned number and removes
// nothing.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
int32_t MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::RemoveElement(int32_t n) {
  Elements().RemoveElement(static_cast<uint32_t>(n));
  return Count();
}

// For a key already present only the value is assigned and the stored key stays. A new key may
// first rehash the table, which changes slot numbers.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Set(const void* keyCell,
                                                        const void* valueCell) {
  const container_cells::Argument<KeyTrait> key(keyCell);
  const container_cells::Argument<ValueTrait> value(valueCell);
  Elements().Assign(*key, *value);
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Contains(Variable& result,
                                                             const void* keyCell) {
  const container_cells::Argument<KeyTrait> key(keyCell);
  result.value.i = Elements().Contains(*key) ? 1 : 0;
}

// A missing key is no error: the value trait's default is written, such as 0 for ints. Only
// Contains tells that apart from a stored 0.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Get(Variable& result, const void* keyCell) {
  const container_cells::Argument<KeyTrait> key(keyCell);
  container_cells::Cell<ValueTrait>::Write(result, Elements().Get(*key));
}

// An n outside the entries leaves result untouched and reports nothing, unlike GetIteratorElement.
// Each call walks from the first slot, so reading a whole map this way takes quadratic time.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::GetElement(Variable& result, int32_t n) {
  typename ValueTrait::Out value{};
  if (Elements().GetElement(static_cast<uint32_t>(n), &value)) {
    container_cells::Cell<ValueTrait>::Write(result, value);
  }
}

// Key n and value n belong to the same entry as long as the map does not change between the two
// calls.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::GetKey(Variable& result, int32_t n) {
  typename KeyTrait::Out key{};
  if (Elements().GetKey(static_cast<uint32_t>(n), &key)) {
    container_cells::Cell<KeyTrait>::Write(result, key);
  }
}

// With 5 mapped to 1, Insert(5, 2) returns false and keeps 1, where Set(5, 2) stores 2. The
// storage makes room before it looks for the key, so even a refused insert can rehash and move
// entries.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
bool MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Insert(const void* keyCell,
                                                           const void* valueCell) {
  const container_cells::Argument<KeyTrait> key(keyCell);
  const container_cells::Argument<ValueTrait> value(valueCell);
  return Elements().Insert(*key, *value);
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
int32_t MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Copy(Instance* other) {
  // Only the same instantiation has entries of the same form.
  const auto* source = dynamic_cast<const MapT*>(other);
  // The cast gives null for a null argument as well as for another class. Nothing has been cleared
  // yet, so this map keeps its entries.
  if (source == nullptr) {
    ReportContainerError(kWrongParameterValue);
    return Count();
  }
  // Old entries are replaced, not merged. Copying a map onto itself changes nothing.
  return static_cast<int32_t>(Elements().CopyFrom(source->Elements()));
}

// An iterator is a slot number. If it is out of range or its slot is not in use, the error is
// reported and the default value is still written.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::GetIteratorElement(Variable& result,
                                                                       uint32_t it) {
  container_cells::Cell<ValueTrait>::Write(result, Elements().ValueAt(it));
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
void MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::GetIteratorKey(Variable& result, uint32_t it) {
  container_cells::Cell<KeyTrait>::Write(result, Elements().KeyAt(it));
}

// The frameless forms. A map holding class references takes none of them.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
bool MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::TryIteratorElement(Variable& result,
                                                                       uint32_t it) {
  if constexpr (IsClassTrait<KeyTrait>() || IsClassTrait<ValueTrait>()) {
    return false;
  } else {
    // The range test comes first because a number past the end has no state to look at. A bad
    // iterator only gives false here, with nothing written or reported.
    if (it >= Elements().End() || Elements().StateAt(it) != Storage::kUsed) return false;
    container_cells::Cell<ValueTrait>::Write(result,
                                             ValueTrait::Read(Elements().Entries()[it].value));
    return true;
  }
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
bool MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::TryIteratorKey(Variable& result, uint32_t it) {
  if constexpr (IsClassTrait<KeyTrait>() || IsClassTrait<ValueTrait>()) {
    return false;
  } else {
    if (it >= Elements().End() || Elements().StateAt(it) != Storage::kUsed) return false;
    container_cells::Cell<KeyTrait>::Write(result, KeyTrait::Read(Elements().Entries()[it].key));
    return true;
  }
}

// The returned bool says whether the question was answered, not whether the key exists: an absent
// key gives true with 0 in result.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
bool MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::QuickContains(Variable& result,
                                                                  const void* keyCell) {
  if constexpr (IsClassTrait<KeyTrait>() || IsClassTrait<ValueTrait>()) {
    return false;
  } else {
    const container_cells::Argument<KeyTrait> key(keyCell);
    result.value.i = Elements().Contains(*key) ? 1 : 0;
    return true;
  }
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
bool MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::QuickGet(Variable& result,
                                                             const void* keyCell) {
  if constexpr (IsClassTrait<KeyTrait>() || IsClassTrait<ValueTrait>()) {
    return false;
  } else {
    const container_cells::Argument<KeyTrait> key(keyCell);
    container_cells::Cell<ValueTrait>::Write(result, Elements().Get(*key));
    return true;
  }
}

// The return value says the call was handled; result holds 1 for a new entry or 0 for a key
// already present. False comes back before the map is touched, so inserting by the ordinary form
// afterwards does not insert twice.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
bool MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::QuickInsert(Variable& result,
                                                                const void* keyCell,
                                                                const void* valueCell) {
  if constexpr (IsClassTrait<KeyTrait>() || IsClassTrait<ValueTrait>()) {
    return false;
  } else {
    const container_cells::Argument<KeyTrait> key(keyCell);
    const container_cells::Argument<ValueTrait> value(valueCell);
    result.value.i = Elements().Insert(*key, *value) ? 1 : 0;
    return true;
  }
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
bool MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::QuickNext(Variable& result, uint32_t it) {
  if constexpr (IsClassTrait<KeyTrait>() || IsClassTrait<ValueTrait>()) {
    return false;
  } else {
    // Next reports an iterator at or past the end.
    if (it >= Elements().End()) return false;
    // With 8 slots and entries in 1 and 4, Next(1) is 4 and Next(4) is 8, the capacity, as no used
    // slot is left.
    result.value.i = static_cast<int32_t>(Elements().Next(it));
    return true;
  }
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
uint32_t MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Begin() {
  return Elements().Begin();
}

template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
uint32_t MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::End() {
  return Elements().End();
}

// The search starts at it + 1, so a loop may remove the current entry and then step on. An insert
// may rehash, after which old slot numbers mean nothing. At or past the capacity an error is
// reported and it comes back unchanged.
template <typename Storage, typename K, typename V, typename KeyTrait, typename ValueTrait, int Id>
uint32_t MapT<Storage, K, V, KeyTrait, ValueTrait, Id>::Next(uint32_t it) {
  return Elements().Next(it);
}

namespace container_cells {
namespace {

// Key variants by row of the map block.
constexpr ElementVariant kKeyRows[] = {ElementVariant::kInt, ElementVariant::kString,
                                       ElementVariant::kClass, ElementVariant::kManaged,
                                       ElementVariant::kTypename};

// Turns a position in the map block into its types, key by row and value by column. Position 16 is
// row 16 / 7 = 2, class keys, and column 16 % 7 = 2, string values, with id 13 + 16 = 29.
template <int Position>
struct MapAt {
  static constexpr int kRow = Position / kElementVariants;
  using Key = TraitOf<static_cast<int>(kKeyRows[kRow])>;
  using Value = TraitOf<Position % kElementVariants>;
  using type = MapT<HashMap<Key, Value>, typename Key::Type, typename Value::Type, Key, Value,
                    kFirstMapInstantiation + Position>;
};

template <int Position>
using MapClassAt = MapClassT<typename MapAt<Position>::type>;

constexpr auto kFactories = FactoryTable<MapClassAt>(
    std::make_integer_sequence<int, kContainerInstantiations - kFirstMapInstantiation>());

}  // namespace

// position counts from the start of the map block, so id 29 is passed as 16. It indexes the table
// directly and must lie in 0 to 34.
Class* NewMapClass(int32_t position, const char* name, ScriptModule* module, Class* base) {
  return kFactories[static_cast<size_t>(position)](name, module, base);
}

}  // namespace container_cells

// Instantiating the script class alone would not emit every member of the map, so both are named.
#define VORN_MAP_INSTANTIATION(KeyTrait, ValueTrait, Id)                                         \
  template class MapT<HashMap<KeyTrait, ValueTrait>, KeyTrait::Type, ValueTrait::Type, KeyTrait, \
                      ValueTrait, Id>;                                                           \
  template class ContainerClassT<BaseMapClass,                                                   \
                                 MapT<HashMap<KeyTrait, ValueTrait>, KeyTrait::Type,             \
                                      ValueTrait::Type, KeyTrait, ValueTrait, Id>,               \
                                 kMapNativeSize>;
// The values must stand in the order of the variant numbers MapAt uses. The id is part of the
// type, so a swapped pair would instantiate maps the factory table does not use.
#define VORN_MAP_ROW(KeyTrait, First)                               \
  VORN_MAP_INSTANTIATION(KeyTrait, FloatTrait, First)               \
  VORN_MAP_INSTANTIATION(KeyTrait, IntTrait, First + 1)             \
  VORN_MAP_INSTANTIATION(KeyTrait, StringTrait, First + 2)          \
  VORN_MAP_INSTANTIATION(KeyTrait, InstanceTrait, First + 3)        \
  VORN_MAP_INSTANTIATION(KeyTrait, ManagedInstanceTrait, First + 4) \
  VORN_MAP_INSTANTIATION(KeyTrait, TypenameTrait, First + 5)        \
  VORN_MAP_INSTANTIATION(KeyTrait, VectorTrait, First + 6)

// Rows follow kKeyRows and begin seven ids apart, one id for each value kind; the last runs from
// 41 to 41 + 6 = 47.
VORN_MAP_ROW(IntTrait, 13)
VORN_MAP_ROW(StringTrait, 20)
VORN_MAP_ROW(InstanceTrait, 27)
VORN_MAP_ROW(ManagedInstanceTrait, 34)
VORN_MAP_ROW(TypenameTrait, 41)
#undef VORN_MAP_ROW
#undef VORN_MAP_INSTANTIATION

static_assert(sizeof(ScriptMapOfStringInt) == kMapNativeSize);

}  // namespace zrn
