/*
 * Checks that a native's argument is a script array of the wanted element kind and copies a
 * configuration array into it. ArrayArgument comes first, and its result must be tested for null
 * before it is passed to FillArrayFromEntry, which takes a reference.
 */
#include "bindings/scripting/config_arrays.h"

#include "config/param_array.h"
#include "config/param_entry.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"

namespace game {

zrn::BaseScriptedArray* ArrayArgument(void** arguments, int n, ArrayElements elements) {
  zrn::Instance* const array = zrn::native_args::Object(arguments, n);
  // The tag is compared before the static_cast below, as the cast itself checks nothing.
  if (array == nullptr || array->NativeKindTag() != zrn::BaseScriptedArray::kKindTag) return nullptr;
  auto* const scripted = static_cast<zrn::BaseScriptedArray*>(array);
  return scripted->InstantiationId() == static_cast<int32_t>(elements) ? scripted : nullptr;
}

void FillArrayFromEntry(zrn::BaseScriptedArray& array, const ParamEntry* entry, ArrayElements elements) {
  // Emptied first: a missing entry or a scalar leaves it empty.
  array.Clear();
  if (entry == nullptr || !entry->IsArray()) return;
  const int size = entry->GetSize();
  for (int n = 0; n < size; ++n) {
    const IParamArrayValue& item = entry->GetItem(n);
    switch (elements) {
      case ArrayElements::kInt: {
        // Insert takes an element's address, so the value first goes into a local of the element's
        // type.
        const int32_t value = item.GetInt();
        array.Insert(&value);
        break;
      }
      case ArrayElements::kFloat: {
        const float value = item.GetFloat();
        array.Insert(&value);
        break;
      }
      case ArrayElements::kText: {
        // Held in a local because cell points into it until Insert returns.
        const RString text = item.GetValue();
        const char* const cell = text.CStr();
        array.Insert(&cell);
        break;
      }
    }
  }
}

}  // namespace game
