/*
 * Turns expression values into script arguments and owns whatever has to be built for them.
 * ForParameter picks the form; an array for a class parameter goes through InstanceFor to Build,
 * which chooses a container or a plain instance, and both builders call InstanceFor again for
 * class-typed elements or members. The builders share the counter values_, which is not reset
 * here, so all conversions through one object draw on one budget. Pointers to texts and vectors
 * point into this object's lists and must not be used after it is destroyed.
 */
#include "entities/script_values_from_game.h"

#include <cstring>
#include <limits>
#include <typeinfo>

#include "entities/entity_script_events.h"
#include "exprscript/game_value.h"
#include "objects/object.h"
#include "src/script/classes/managed_classes.h"
#include "src/script/containers/container_instances.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/script_types.h"
#include "src/script/vm/weak_ptr.h"

namespace script_values_from_game {
namespace {

int32_t TruncatedInt(float value) {
  // The test is negated so that NaN, which fails both comparisons, also takes the early return;
  // casting it or an out-of-range float to int32_t would be undefined. So 3e9 gives the minimum,
  // while -2.7 is cast to -2.
  if (!(value > -2147483649.0f && value < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t IntOf(const GameValue& value) {
  const GameType& type = value.GetType();
  if (type == GameBool) return value.GetBool() ? 1 : 0;
  if (type == GameScalar) return TruncatedInt(value.GetScalar());
  return 0;
}

float FloatOf(const GameValue& value) {
  const GameType& type = value.GetType();
  if (type == GameBool) return value.GetBool() ? 1.0f : 0.0f;
  if (type == GameScalar) return value.GetScalar();
  return 0.0f;
}

// The element type of a container class: the arguments of the nearest
// class of its chain that has them (a script class derived from a
// container has none of its own).
const zrn::VarType* ElementTypeOf(const zrn::Class& cls) {
  for (const zrn::Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    const auto* const templated = dynamic_cast<const zrn::TemplatedClass*>(link);
    if (templated != nullptr && !templated->arguments.empty()) return templated->arguments[0];
  }
  // No link carries arguments: Build then makes no container, since it could not tell how to store
  // the elements.
  return nullptr;
}

bool IsContainerClass(const zrn::Class& cls) {
  for (const zrn::Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    if (dynamic_cast<const zrn::BaseArrayClass*>(link) != nullptr ||
        dynamic_cast<const zrn::BaseSetClass*>(link) != nullptr) {
      return true;
    }
  }
  return false;
}

// A managed class whose every link is a plain script class: its instance
// is nothing but script members, so making one starts nothing in the
// world (an entity class, or a native class's descriptor, is no such
// class), and references to it are weak, so a script that kept one after
// the call reads null rather than freed memory.
bool IsPlainScriptClass(const zrn::Class& cls) {
  if (!cls.IsManaged()) return false;
  for (const zrn::Class* link = &cls; link != nullptr; link = link->BaseClass()) {
    // The exact descriptor type is compared, not tested with dynamic_cast, because a descriptor
    // derived from one of these three must be refused too.
    const std::type_info& kind = typeid(*link);
    if (kind != typeid(zrn::Class) && kind != typeid(zrn::ManagedClass) && kind != typeid(zrn::TemplatedClass)) {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace script_values_from_game

ScriptValuesFromGame::~ScriptValuesFromGame() {
  // Outer values first: an instance's members let go of the inner ones
  // before those are released.
  for (zrn::Instance* instance : made_) instance->Release();
}

const float* ScriptValuesFromGame::VectorOf(const GameValue& value) {
  // Missing elements stay zero: [5, true] gives 5, 1, 0, and a value that is no array gives three
  // zeros.
  std::array<float, 3>& xyz = *vectors_.emplace_back(std::make_unique<std::array<float, 3>>());
  xyz.fill(0.0f);
  if (value.GetType() == GameArray) {
    const GameArrayType& array = value.GetArray();
    for (int32_t i = 0; i < 3 && i < array.Size(); ++i) xyz[static_cast<size_t>(i)] = script_values_from_game::FloatOf(array[i]);
  }
  return xyz.data();
}

const char* ScriptValuesFromGame::TextOf(const GameValue& value) {
  if (value.GetType() != GameString) return "";
  // The text is copied into its own heap object, so the pointer stays valid when texts_ grows. A
  // value that is not a string stores nothing.
  return texts_.emplace_back(std::make_unique<RString>(value.GetString()))->CStr();
}

zrn::Instance* ScriptValuesFromGame::InstanceFor(const GameValue& value, const zrn::VarType& type, int32_t depth) {
  if (type.Kind() != zrn::kKindClass) return nullptr;
  if (value.GetType() == GameArray) {
    // Only arrays add a level. ForParameter starts at 0, so the outermost array is built at depth
    // 1, the eighth nested one at 8, and a ninth is refused by Build and becomes null.
    return Build(value, const_cast<zrn::Class&>(static_cast<const zrn::Class&>(type)), depth + 1);
  }
  Object* const object = EntityFromValue(value);
  return object != nullptr ? static_cast<zrn::Instance*>(object) : nullptr;
}

zrn::Instance* ScriptValuesFromGame::Build(const GameValue& array, zrn::Class& cls, int32_t depth) {
  using namespace script_values_from_game;
  // Both limits are tested before anything is created, so a refused array leaves no instance
  // behind.
  if (depth > kMaxDepth || values_ >= kMaxValues) return nullptr;
  if (IsContainerClass(cls)) {
    const zrn::VarType* const element = ElementTypeOf(cls);
    return element != nullptr ? BuildContainer(array, cls, *element, depth) : nullptr;
  }
  return IsPlainScriptClass(cls) ? BuildPlain(array, cls, depth) : nullptr;
}

zrn::Instance* ScriptValuesFromGame::BuildContainer(const GameValue& array, zrn::Class& cls,
                                                    const zrn::VarType& element, int32_t depth) {
  using namespace script_values_from_game;
  zrn::Instance* const instance = context_.CreateClassInstance(cls, true);
  if (instance == nullptr) return nullptr;
  // Recorded before its elements are converted, so an outer instance always precedes its inner
  // ones in made_; the destructor releases in that order.
  made_.push_back(instance);
  // The tag guards the downcast below. An instance with another tag is returned without elements,
  // and is still released with the rest.
  if (instance->NativeKindTag() != zrn::BaseScriptedArray::kKindTag) return instance;
  auto& container = static_cast<zrn::BaseScriptedArray&>(*instance);
  const GameArrayType& values = array.GetArray();
  // An element is counted after its conversion, so the elements of a nested array are counted
  // before the one that holds them. Once the budget is used up, the enclosing loops stop at their
  // next test as well.
  for (int32_t i = 0; i < values.Size() && values_ < kMaxValues; ++i, ++values_) {
    const GameValue& value = values[i];
    // Insert takes the address of the element's bytes, so each kind is copied to the start of a
    // zeroed 8-byte cell: a number fills four bytes, a text, vector or instance its pointer. An
    // element kind not handled below inserts zeros.
    uint64_t cell = 0;
    if (element.Kind() == zrn::kKindInt) {
      const int32_t number = IntOf(value);
      std::memcpy(&cell, &number, sizeof number);
    } else if (element.Kind() == zrn::kKindFloat) {
      const float number = FloatOf(value);
      std::memcpy(&cell, &number, sizeof number);
    } else if (element.Kind() == zrn::kKindString) {
      const char* const text = TextOf(value);
      std::memcpy(&cell, &text, sizeof text);
    } else if (element.Kind() == zrn::kKindVector) {
      const float* const xyz = VectorOf(value);
      std::memcpy(&cell, &xyz, sizeof xyz);
    } else if (element.Kind() == zrn::kKindClass) {
      zrn::Instance* const target = InstanceFor(value, element, depth);
      std::memcpy(&cell, &target, sizeof target);
    }
    container.Insert(&cell);
  }
  return instance;
}

zrn::Instance* ScriptValuesFromGame::BuildPlain(const GameValue& array, zrn::Class& cls, int32_t depth) {
  using namespace script_values_from_game;
  zrn::Instance* const instance = context_.CreateClassInstance(cls, true);
  if (instance == nullptr) return nullptr;
  made_.push_back(instance);
  const GameArrayType& values = array.GetArray();
  const std::vector<zrn::MemberVariable*> members = cls.ChainInstanceMembers();
  // Members and elements are paired by index until the shorter list or the budget ends; members
  // left over keep what creation gave them.
  for (size_t n = 0; n < members.size() && static_cast<int32_t>(n) < values.Size() && values_ < kMaxValues;
       ++n, ++values_) {
    const zrn::MemberVariable* const member = members[n];
    const zrn::VarType* const type = member != nullptr ? zrn::VarType::GetTypeInfo(*member) : nullptr;
    // The loop still advances both sides, so a member without type information uses up its
    // element: if member 1 is skipped, member 2 still takes element 2.
    if (type == nullptr) continue;
    const GameValue& value = values[static_cast<int32_t>(n)];
    // Script members lie behind the native part of the instance, and their offsets count 4-byte
    // units: offset 3 is 12 bytes past NativeSize().
    char* const address = reinterpret_cast<char*>(instance) + cls.NativeSize() + member->offset * 4u;
    // The order of the cases matters. Fixed arrays come first because their cell holds an address,
    // not a value; the bool type comes before the int kind because it is written as one byte,
    // where the int case writes four.
    if (member->IsStaticArray()) {
      // A vector member holds the address of its three floats; other fixed
      // arrays take nothing.
      float* xyz = nullptr;
      if (type->Kind() == zrn::kKindVector && member->dim2 <= 1) std::memcpy(&xyz, address, sizeof xyz);
      // The floats are copied into the member's own storage rather than the pointer replaced, so
      // the member does not depend on vectors_.
      if (xyz != nullptr) std::memcpy(xyz, VectorOf(value), 3 * sizeof(float));
    } else if (type == context_.BoolType()) {
      *reinterpret_cast<uint8_t*>(address) = IntOf(value) != 0 ? 1 : 0;
    } else if (type->Kind() == zrn::kKindInt) {
      const int32_t number = IntOf(value);
      std::memcpy(address, &number, sizeof number);
    } else if (type->Kind() == zrn::kKindFloat) {
      const float number = FloatOf(value);
      std::memcpy(address, &number, sizeof number);
    } else if (type->Kind() == zrn::kKindString) {
      zrn::ScriptStringSet(reinterpret_cast<const char**>(address), TextOf(value));
    } else if (type->Kind() == zrn::kKindClass) {
      zrn::Instance* const target = InstanceFor(value, *type, depth);
      // A managed type's cell holds a tracker pointer, any other class type's the instance address
      // itself, so the two forms must not be mixed. A null target stays null through the
      // dynamic_cast.
      if (type->IsManaged()) {
        auto*& cell = *reinterpret_cast<zrn::WeakPtrTracker**>(address);
        zrn::WeakPtrTracker::Get(cell, dynamic_cast<zrn::WeakPtrBase*>(target));
      } else {
        std::memcpy(address, &target, sizeof target);
      }
    }
  }
  return instance;
}

// Only arrays look at the parameter. Numbers, truth values and texts go out in their own type
// whatever the parameter declares, so 1.5 for an int parameter is passed as a float.
zrn::ScriptArg ScriptValuesFromGame::ForParameter(const GameValue& value, const zrn::Variable& parameter) {
  const GameType& type = value.GetType();
  if (type == GameScalar) return zrn::ScriptArg(value.GetScalar());
  if (type == GameBool) return zrn::ScriptArg(value.GetBool());
  if (type == GameString) return zrn::ScriptArg(TextOf(value));
  if (type == GameArray) {
    if (parameter.Kind() == zrn::kKindVector) return zrn::ScriptArg::Vector(VectorOf(value));
    const zrn::VarType* const declared = zrn::VarType::GetTypeInfo(parameter);
    // An array fits only a vector or a class with known type information; for any other parameter
    // the script gets null.
    if (parameter.Kind() != zrn::kKindClass || declared == nullptr) return zrn::ScriptArg(nullptr);
    return zrn::ScriptArg(InstanceFor(value, *declared, 0));
  }
  if (Object* const object = EntityFromValue(value)) return zrn::ScriptArg(static_cast<zrn::Instance*>(object));
  return zrn::ScriptArg(nullptr);
}
