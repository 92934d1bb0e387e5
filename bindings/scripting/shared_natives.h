#pragma once
// The handlers many natives of the game's classes share: the trivial ones
// (nothing, false, zero, -1, no names, one stored member of the receiver,
// whether this process is the server), the object's damage setter, the
// counted references of actions and scripted activities, and the stand-ins
// of behaviour the server does not have yet. All take the internal form,
// reading their argument cells themselves, so one handler serves natives
// of any declaration.

#include <cstdint>
#include <type_traits>

#include "src/script/vm/script_types.h"

namespace game {

void DoNothing(zrn::Instance* self, void** arguments, zrn::Variable* result);
void AnswerFalse(zrn::Instance* self, void** arguments, zrn::Variable* result);
void AnswerZero(zrn::Instance* self, void** arguments, zrn::Variable* result);
void AnswerMinusOne(zrn::Instance* self, void** arguments, zrn::Variable* result);
// Empties the script string array given first (no names to list).
void EmptyTextArray(zrn::Instance* self, void** arguments, zrn::Variable* result);
void AnswerIsServer(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The receiver's damage setter with the float given first, locally.
void SetDamageLocal(zrn::Instance* self, void** arguments, zrn::Variable* result);
// The receiver's counted reference (native_objects.h): the count after.
void AddCountedReference(zrn::Instance* self, void** arguments, zrn::Variable* result);
void ReleaseCountedReference(zrn::Instance* self, void** arguments, zrn::Variable* result);

// Whether the receiver, an inventory item, is switched on.
void ItemIsOn(zrn::Instance* self, void** arguments, zrn::Variable* result);

// Whether argument n of the receiver's native (found by name in its class)
// is declared out or inout of that kind, and the caller passed a variable
// of that kind that is not constant: only then may the native write it.
// The record of the call names the caller's variable alone, so the
// declaration is the native's own.
bool IsOutArgument(zrn::Instance* self, const char* native, uint32_t n, zrn::ScriptKind kind);
inline bool IsWritableTextArgument(zrn::Instance* self, const char* native, uint32_t n) {
  return IsOutArgument(self, native, n, zrn::kKindString);
}

// Booleans are read as the whole value word.
void ResultBool(zrn::Variable* result, bool value);

// The result's neutral value by its declared kind: the empty text, the zero
// vector, else all zero bits. Nothing for a void result.
void StoreNeutral(zrn::Variable* result);

namespace shared_detail {
template <typename>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using Owner = C;
  using Type = T;
};
}  // namespace shared_detail

// One member of the receiver's native object as the result; 0 (null) for
// a receiver whose native object is of another class.
template <auto Member>
void StoredMember(zrn::Instance* self, void**, zrn::Variable* result) {
  using Traits = shared_detail::MemberOf<decltype(Member)>;
  if (result == nullptr) return;
  const auto* const owner = dynamic_cast<const typename Traits::Owner*>(self);
  if (owner == nullptr) {
    result->value.raw = 0;
    return;
  }
  const auto value = owner->*Member;
  if constexpr (std::is_same_v<typename Traits::Type, int32_t>) {
    result->value.i = value;
  } else if constexpr (std::is_same_v<typename Traits::Type, float>) {
    result->value.f = value;
  } else {
    static_assert(std::is_pointer_v<typename Traits::Type>, "members are int32_t, float or references");
    result->value.p = value;
  }
}

// The families of natives whose behaviour later parts of the server build.
enum class StandInFamily : uint8_t {
  kInput,
  kMenus,
  kWidgets,
  kOptions,
  kVehicleGauges,
  kCharacters,
  kCameras,
};

// Says once per family, in the report log, that the natives have nothing
// behind them, and answers the neutral value; arguments are not touched.
void ReportStandIn(StandInFamily family);

template <StandInFamily Family>
void StandInNative(zrn::Instance*, void**, zrn::Variable* result) {
  ReportStandIn(Family);
  StoreNeutral(result);
}

}  // namespace game
