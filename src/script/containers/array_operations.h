/*
 * Implements the ArrayT members as short steps around Elements(): an argument cell becomes a
 * temporary Argument, the storage does the work, and the answer goes back as a return value or
 * into a result record. Swap and Copy first match their partner by dynamic_cast, since only equal
 * instantiations can exchange storage. The Quick forms answer false before writing anything when
 * the ordinary call has to be made instead.
 */
#pragma once
// Inside the container classes only: the operations of array and set
// instantiations, one template each, over the storage. Where arrays and sets
// differ (removal, insertion) the storage type picks the body.

#include "src/script/containers/container_cells.h"
#include "src/script/containers/container_errors.h"

namespace zrn {
namespace container_cells {

template <typename Trait>
int32_t RemoveBody(Array<Trait>& storage, int32_t index) {
  return storage.RemoveUnordered(index);
}
// For a set, Remove and RemoveOrdered therefore end in the same storage call; only arrays have two
// different removals.
template <typename Trait>
int32_t RemoveBody(Set<Trait>& storage, int32_t index) {
  return storage.RemoveOrdered(index);
}

template <typename Trait>
int32_t InsertBody(Array<Trait>& storage, const typename Trait::Type& value) {
  return storage.Append(value);
}
template <typename Trait>
int32_t InsertBody(Set<Trait>& storage, const typename Trait::Type& value) {
  return storage.SetInsert(value);
}

}  // namespace container_cells

template <typename Storage, typename T, typename Trait, int Id>
ArrayT<Storage, T, Trait, Id>::ArrayT(Class* cls)
    : BaseScriptedArray(cls), Storage(cls != nullptr ? cls->Module() : nullptr) {
  // T is passed beside Trait, so nothing else ties it to the stored type; Init casts its input to
  // T and relies on the match.
  static_assert(std::is_same_v<T, typename Trait::Type>);
}

template <typename Storage, typename T, typename Trait, int Id>
int32_t ArrayT<Storage, T, Trait, Id>::Count() {
  // Elements() selects the storage's own Count; a plain Count() here would call this method again.
  // The same holds for the other members that share a name with a storage operation.
  return Elements().Count();
}

template <typename Storage, typename T, typename Trait, int Id>
void ArrayT<Storage, T, Trait, Id>::Clear() {
  Elements().Clear();
}

template <typename Storage, typename T, typename Trait, int Id>
int32_t ArrayT<Storage, T, Trait, Id>::Remove(int32_t index) {
  return container_cells::RemoveBody(Elements(), index);
}

template <typename Storage, typename T, typename Trait, int Id>
int32_t ArrayT<Storage, T, Trait, Id>::RemoveOrdered(int32_t index) {
  return Elements().RemoveOrdered(index);
}

template <typename Storage, typename T, typename Trait, int Id>
void ArrayT<Storage, T, Trait, Id>::Set(int32_t index, const void* valueCell) {
  // The Argument lives until the method returns, so the tracker reference made for a Managed value
  // is held throughout Overwrite and released only afterwards.
  const container_cells::Argument<Trait> value(valueCell);
  Elements().Overwrite(index, *value);
}

template <typename Storage, typename T, typename Trait, int Id>
void ArrayT<Storage, T, Trait, Id>::Find(Variable& result, const void* valueCell) {
  const container_cells::Argument<Trait> value(valueCell);
  result.value.i = Elements().FindIndex(*value);
}

template <typename Storage, typename T, typename Trait, int Id>
void ArrayT<Storage, T, Trait, Id>::Swap(Variable& result, Instance* other) {
  // Only the same instantiation has storage of the same form.
  auto* partner = dynamic_cast<ArrayT*>(other);
  // A null other also fails the cast, so null and a foreign instantiation take the same path.
  if (partner == nullptr) {
    ReportContainerError(kWrongParameterValue);
  } else if (partner != this) {
    // Swapping with itself skips the exchange and raises no error.
    Elements().SwapStorage(partner->Elements());
  }
  // Written on every path, the error included: 3 elements swapped with a partner's 5 give 5, a
  // refused swap gives 3.
  result.value.i = Elements().Count();
}

template <typename Storage, typename T, typename Trait, int Id>
void ArrayT<Storage, T, Trait, Id>::Get(Variable& result, int32_t index) {
  container_cells::Cell<Trait>::Write(result, Elements().Get(index));
}

template <typename Storage, typename T, typename Trait, int Id>
int32_t ArrayT<Storage, T, Trait, Id>::Insert(const void* valueCell) {
  const container_cells::Argument<Trait> value(valueCell);
  return container_cells::InsertBody(Elements(), *value);
}

template <typename Storage, typename T, typename Trait, int Id>
bool ArrayT<Storage, T, Trait, Id>::QuickGet(Variable& result, int32_t index) {
  // Decided at compile time: a class element's write may go through the tracker store, which is
  // left to the framed Get.
  if constexpr (IsClassTrait<Trait>()) {
    return false;
  } else {
    // The unsigned comparison covers both ends in one test: with 3 elements, index 2 passes, 3
    // fails, and -1 fails because it becomes 4294967295.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Elements().Count())) return false;
    container_cells::Cell<Trait>::Write(result, Elements().Get(index));
    return true;
  }
}

template <typename Storage, typename T, typename Trait, int Id>
bool ArrayT<Storage, T, Trait, Id>::QuickInsert(Variable& result, const void* valueCell) {
  // This must come before the cell is read: the leaf handler passes the raw cell, which for a
  // class element may hold a tracker, while Argument would take it for an instance pointer.
  if constexpr (IsClassTrait<Trait>()) {
    return false;
  } else {
    const container_cells::Argument<Trait> value(valueCell);
    // The same body as Insert, so the framed and frameless calls give the same result for arrays
    // and for sets.
    result.value.i = container_cells::InsertBody(Elements(), *value);
    return true;
  }
}

template <typename Storage, typename T, typename Trait, int Id>
int32_t ArrayT<Storage, T, Trait, Id>::InsertAt(const void* valueCell, int32_t index) {
  const container_cells::Argument<Trait> value(valueCell);
  return Elements().InsertAt(*value, index);
}

template <typename Storage, typename T, typename Trait, int Id>
int32_t ArrayT<Storage, T, Trait, Id>::Copy(Instance* other) {
  const auto* source = dynamic_cast<const ArrayT*>(other);
  // The unchanged count is returned, so the script still gets a valid count after the error.
  if (source == nullptr) {
    ReportContainerError(kWrongParameterValue);
    return Elements().Count();
  }
  return Elements().CopyFrom(source->Elements());
}

template <typename Storage, typename T, typename Trait, int Id>
int32_t ArrayT<Storage, T, Trait, Id>::Init(const void* elements, int32_t n) {
  // A null pointer is refused only when elements are expected from it; with n = 0 it goes on to
  // Adopt.
  if (elements == nullptr && n > 0) {
    ReportContainerError(kWrongParameterValue);
    return Elements().Count();
  }
  // A static array's elements are laid out as the stored form; a Managed
  // element is a tracker reference, which is all a WeakInstancePtr holds.
  static_assert(sizeof(T) == sizeof(typename Trait::Type));
  return Elements().Adopt(static_cast<const T*>(elements), n);
}

}  // namespace zrn
