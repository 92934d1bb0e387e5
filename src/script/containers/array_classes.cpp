// The seven array instantiations, indexes 0-6 of the name table.

#include <array>
#include <utility>

#include "src/script/containers/array_operations.h"

namespace zrn {
namespace container_cells {
namespace {

// V alone fixes storage, element type and Id: V = 1 gives ArrayT<Array<IntTrait>, IntTrait::Type,
// IntTrait, 1>.
template <int V>
using ArrayOf = ArrayT<Array<TraitOf<V>>, typename TraitOf<V>::Type, TraitOf<V>, V>;

template <int V>
using ArrayClassAt = ArrayClassT<ArrayOf<V>>;

constexpr auto kFactories =
    FactoryTable<ArrayClassAt>(std::make_integer_sequence<int, kElementVariants>());

}  // namespace

Class* NewArrayClass(int32_t column, const char* name, ScriptModule* module, Class* base) {
  // column must already lie in 0-6; NewContainerClass rules out every other value before it calls
  // here.
  return kFactories[static_cast<size_t>(column)](name, module, base);
}

}  // namespace container_cells

// Id has to be the trait's position in VariantTraits, so that the types instantiated here are the
// very ones ArrayOf<V> names.
#define VORN_ARRAY_INSTANTIATION(Trait, Id)                                                    \
  template class ArrayT<Array<Trait>, Trait::Type, Trait, Id>;                                 \
  template class ContainerClassT<BaseArrayClass, ArrayT<Array<Trait>, Trait::Type, Trait, Id>, \
                                 kArrayNativeSize>;

VORN_ARRAY_INSTANTIATION(FloatTrait, 0)
VORN_ARRAY_INSTANTIATION(IntTrait, 1)
VORN_ARRAY_INSTANTIATION(StringTrait, 2)
VORN_ARRAY_INSTANTIATION(InstanceTrait, 3)
VORN_ARRAY_INSTANTIATION(ManagedInstanceTrait, 4)
VORN_ARRAY_INSTANTIATION(TypenameTrait, 5)
VORN_ARRAY_INSTANTIATION(VectorTrait, 6)
#undef VORN_ARRAY_INSTANTIATION

static_assert(sizeof(ScriptArrayOfManaged) == kArrayNativeSize);
// Every array descriptor states kArrayNativeSize as its native size, and ConstructInstance builds
// the object in memory it is handed, so the widest element type must not change the object's size.
static_assert(sizeof(ArrayT<Array<VectorTrait>, Vector3, VectorTrait, 6>) == kArrayNativeSize);

}  // namespace zrn
