#pragma once
// What the game object's "OnEvent" receives for an engine event: the
// event's type number and a parameter object whose member variables hold
// the event's values in order. The generic parameter classes are named at
// run time from their member types ("Param3<int,float,string>"); the others
// have names of their own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zrn {
class Class;
class Event;
class Instance;
struct MemberVariable;
class ScriptModule;
struct TypeInfo;
}  // namespace zrn

namespace game {

// The type constants scripts compare with the type "OnEvent" receives.
struct EventTypeConstant {
  const char* name;
  const zrn::TypeInfo* type;
};
const std::vector<EventTypeConstant>& EventTypeConstants();
// The number of an event type (its place among the constants, from 1); 0
// for a type without a constant.
int32_t EventTypeNumber(const zrn::TypeInfo* type);

// One value written into a parameter object.
struct EventValue {
  enum class Kind : uint8_t { kInt, kFloat, kBool, kString, kVector, kObject, kPointer };
  Kind kind = Kind::kInt;
  int32_t number = 0;
  float real = 0.0f;
  std::string_view text;
  const float* vector = nullptr;
  zrn::Instance* object = nullptr;
};

// The parameter class and values of an event; no class for events that
// reach the scripts without parameters. Kept in place: an event is
// described on every dispatch.
struct EventParams {
  static constexpr size_t kMaxValues = 6;
  static constexpr size_t kMaxGenericMembers = 4;
  // A generic class: its prefix ("Param1<" ...) and its member types.
  const char* genericPrefix = nullptr;
  std::array<const char*, kMaxGenericMembers> memberTypes{};
  size_t memberTypeCount = 0;
  // Or a class of its own name.
  const char* namedClass = nullptr;
  std::array<EventValue, kMaxValues> values{};
  size_t valueCount = 0;
  bool HasClass() const { return genericPrefix != nullptr || namedClass != nullptr; }
};
EventParams DescribeEventParams(const zrn::Event& event);
// "Param3<int,float,string>" and its kin.
std::string GenericClassName(const EventParams& params);

// Builds parameter objects in the Game module: generic classes are looked
// up once per event type, named ones at each event.
class EventParamsBuilder {
 public:
  // A new instance holding the event's values, or null (no row, or the
  // Game module lacks the class). The caller releases it.
  zrn::Instance* Build(const zrn::Event& event, zrn::ScriptModule& gameModule);

 private:
  zrn::Class* FindClass(const zrn::Event& event, const EventParams& params,
                        zrn::ScriptModule& gameModule);
  // The instance members of a class, base members first, found once.
  const std::vector<zrn::MemberVariable*>& MembersOf(zrn::Class& cls);

  std::unordered_map<const zrn::TypeInfo*, zrn::Class*> generic_;
  std::unordered_map<const zrn::Class*, std::vector<zrn::MemberVariable*>> members_;
};

}  // namespace game
