// The six set instantiations, indexes 7-12 of the name table (no set of
// vectors: vectors have no order).

#include <array>
#include <utility>

#include "src/script/containers/array_operations.h"

namespace zrn {
namespace container_cells {
namespace {

// V counts the element kinds from 0, so the id is 7 + V: V = 2 is the string set with id 9.
template <int V>
using SetOf =
    ArrayT<Set<TraitOf<V>>, typename TraitOf<V>::Type, TraitOf<V>, kFirstSetInstantiation + V>;

template <int V>
using SetClassAt = SetClassT<SetOf<V>>;

// One factory for each id from the first set up to, but not including, the first map: six entries.
constexpr auto kFactories = FactoryTable<SetClassAt>(
    std::make_integer_sequence<int, kFirstMapInstantiation - kFirstSetInstantiation>());

}  // namespace

// column counts from the first set and must lie in 0..5; column 1 makes the class with id 8.
Class* NewSetClass(int32_t column, const char* name, ScriptModule* module, Class* base) {
  return kFactories[static_cast<size_t>(column)](name, module, base);
}

}  // namespace container_cells

// Trait and id must pair up as SetOf pairs them, or the factories would name a type not
// instantiated here.
#define VORN_SET_INSTANTIATION(Trait, Id)                                                  \
  template class ArrayT<Set<Trait>, Trait::Type, Trait, Id>;                               \
  template class ContainerClassT<BaseSetClass, ArrayT<Set<Trait>, Trait::Type, Trait, Id>, \
                                 kArrayNativeSize>;

VORN_SET_INSTANTIATION(FloatTrait, 7)
VORN_SET_INSTANTIATION(IntTrait, 8)
VORN_SET_INSTANTIATION(StringTrait, 9)
VORN_SET_INSTANTIATION(InstanceTrait, 10)
VORN_SET_INSTANTIATION(ManagedInstanceTrait, 11)
VORN_SET_INSTANTIATION(TypenameTrait, 12)
#undef VORN_SET_INSTANTIATION

}  // namespace zrn
