/*
 * Turns an engine event into a script object whose members carry the event's values.
 * DescribeEventParams first maps the event to a class name and an ordered list of values; the
 * builder then finds that class, creates an instance and writes each value into the member at the
 * same position. Values are matched by position and checked against the member's declared type,
 * never by member name. A separate table numbers the event types for scripts.
 */
#include "bindings/scripting/event_params.h"

#include <cstring>
#include <initializer_list>

#include "game/events/game_events.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/engine_events.h"

namespace game {

namespace {

using Kind = EventValue::Kind;

EventValue Int(int32_t value) {
  EventValue v;
  v.kind = Kind::kInt;
  v.number = value;
  return v;
}
EventValue Float(float value) {
  EventValue v;
  v.kind = Kind::kFloat;
  v.real = value;
  return v;
}
EventValue Bool(bool value) {
  EventValue v;
  v.kind = Kind::kBool;
  v.number = value ? 1 : 0;
  return v;
}
EventValue Text(std::string_view text) {
  EventValue v;
  v.kind = Kind::kString;
  v.text = text;
  return v;
}
EventValue Vector(const float* xyz) {
  EventValue v;
  v.kind = Kind::kVector;
  v.vector = xyz;
  return v;
}
EventValue ObjectValue(zrn::Instance* object) {
  EventValue v;
  v.kind = Kind::kObject;
  v.object = object;
  return v;
}

// IsKindOf is asked rather than comparing types for equality, so an event derived from E matches
// as well. Where one event type derives from another, the derived one therefore has to be tested
// first.
template <typename E>
const E* As(const zrn::Event& event) {
  return event.IsKindOf(&E::kTypeInfo) ? static_cast<const E*>(&event) : nullptr;
}

// The lists go into fixed arrays without a bounds check: at most four types (kMaxGenericMembers)
// and six values (kMaxValues). Types and values have to be given in the same order, since the
// types choose the class and the values fill its members.
EventParams Generic(const char* prefix, std::initializer_list<const char*> types,
                    std::initializer_list<EventValue> values) {
  EventParams params;
  params.genericPrefix = prefix;
  for (const char* type : types) params.memberTypes[params.memberTypeCount++] = type;
  for (const EventValue& value : values) params.values[params.valueCount++] = value;
  return params;
}

// Only the class name is given here, so the member order declared in the script class has to agree
// with the order of values.
EventParams Named(const char* name, std::initializer_list<EventValue> values) {
  EventParams params;
  params.namedClass = name;
  for (const EventValue& value : values) params.values[params.valueCount++] = value;
  return params;
}

// A script string from a text that need not be terminated.
void AssignText(const char** address, std::string_view text) {
  char shortText[256];
  // The strict comparison leaves room for the terminator: a text of 255 characters still uses the
  // stack buffer, one of 256 goes through a std::string.
  if (text.size() < sizeof shortText) {
    std::memcpy(shortText, text.data(), text.size());
    shortText[text.size()] = '\0';
    zrn::ScriptStringSet(address, shortText);
    return;
  }
  const std::string longText(text);
  zrn::ScriptStringSet(address, longText.c_str());
}

// The member's type decides how the value is stored. A value whose kind does not suit that type is
// dropped, and the member keeps what it held when the instance was created.
void WriteValue(zrn::ScriptContext& context, zrn::Instance& instance, const zrn::Class& cls,
                const zrn::MemberVariable& member, const EventValue& value) {
  // Script members lie behind the native part of the instance, with offsets counted in units of
  // four bytes. With a native size of 40 and an offset of 3, the address is 40 + 12 = 52 bytes
  // into the instance.
  char* const address =
      reinterpret_cast<char*>(&instance) + cls.NativeSize() + member.offset * 4u;
  const zrn::VarType* const type = zrn::VarType::GetTypeInfo(member);
  if (type == nullptr) return;
  switch (value.kind) {
    case Kind::kInt:
    case Kind::kBool:
      // A bool member gets a single byte, so this test comes before the four-byte int store, which
      // would reach past it. Any nonzero number becomes 1.
      if (type == context.BoolType()) {
        *reinterpret_cast<uint8_t*>(address) = value.number != 0 ? 1 : 0;
      } else if (type->Kind() == zrn::kKindInt) {
        std::memcpy(address, &value.number, sizeof value.number);
      } else if (type->Kind() == zrn::kKindFloat) {
        // An int is converted for a float member, so 3 arrives as 3.0; copying its bits would give
        // a different number.
        const auto real = static_cast<float>(value.number);
        std::memcpy(address, &real, sizeof real);
      }
      break;
    // Unlike an int, a float is not converted: an int member given a float value stays unchanged.
    case Kind::kFloat:
      if (type->Kind() == zrn::kKindFloat) std::memcpy(address, &value.real, sizeof value.real);
      break;
    case Kind::kString:
      if (type->Kind() == zrn::kKindString)
        AssignText(reinterpret_cast<const char**>(address), value.text);
      break;
    case Kind::kVector: {
      // A vector member holds the address of its three floats.
      if (type->Kind() != zrn::kKindVector || value.vector == nullptr || !member.IsStaticArray()) break;
      // The member's cell is read as a pointer and the three floats are copied to where it points.
      // The pointer itself is not replaced, so the member does not depend on the event's vector
      // afterwards.
      float* xyz = nullptr;
      std::memcpy(&xyz, address, sizeof xyz);
      if (xyz != nullptr) std::memcpy(xyz, value.vector, 3 * sizeof(float));
      break;
    }
    case Kind::kObject:
    case Kind::kPointer:
      if (type->Kind() != zrn::kKindClass) break;
      // A managed member holds a tracker cell rather than the object's address, so it is set
      // through WeakPtrTracker. A null object, or one that is no WeakPtrBase, makes target null.
      if (type->IsManaged()) {
        auto* const target = dynamic_cast<zrn::WeakPtrBase*>(value.object);
        auto*& cell = *reinterpret_cast<zrn::WeakPtrTracker**>(address);
        zrn::WeakPtrTracker::Get(cell, target);
      } else {
        // An unmanaged member receives the bare address, and nothing here keeps the object alive
        // for it.
        std::memcpy(address, &value.object, sizeof value.object);
      }
      break;
  }
}

}  // namespace

// The order is part of what scripts see, because EventTypeNumber derives its numbers from it. An
// entry inserted in the middle shifts the number of every entry after it.
const std::vector<EventTypeConstant>& EventTypeConstants() {
  static const std::vector<EventTypeConstant> constants = {
      {"StartupEventTypeID", &StartupEvent::kTypeInfo},
      {"WorldCleaupEventTypeID", &WorldCleaupEvent::kTypeInfo},
      {"MPSessionStartEventTypeID", &MPSessionStartEvent::kTypeInfo},
      {"MPSessionEndEventTypeID", &MPSessionEndEvent::kTypeInfo},
      {"MPSessionFailEventTypeID", &MPSessionFailEvent::kTypeInfo},
      {"ProgressEventTypeID", &ProgressEvent::kTypeInfo},
      {"NetworkManagerClientEventTypeID", &NetworkManagerClientEvent::kTypeInfo},
      {"NetworkManagerServerEventTypeID", &NetworkManagerServerEvent::kTypeInfo},
      {"DialogQueuedEventTypeID", &DialogQueuedEvent::kTypeInfo},
      {"EntityNetworkUpdateEventTypeID", &EntityNetworkUpdateEvent::kTypeInfo},
      {"ChatMessageEventTypeID", &ChatMessageEvent::kTypeInfo},
      {"ChatChannelEventTypeID", &ChatChannelEvent::kTypeInfo},
      {"SQFConsoleEventTypeID", &SQFConsoleEvent::kTypeInfo},
      {"TileEffectEventTypeID", &TileEffectEvent::kTypeInfo},
      {"ActionMenuChangedEventTypeID", &ActionMenuChangedEvent::kTypeInfo},
      {"InventoryActionsEventTypeID", &InventoryActionsEvent::kTypeInfo},
      {"ClientNewEventTypeID", &ClientNewEvent::kTypeInfo},
      {"ClientReadyEventTypeID", &ClientReadyEvent::kTypeInfo},
      {"ClientRespawnEventTypeID", &ClientRespawnEvent::kTypeInfo},
      {"ClientDisconnectedEventTypeID", &ClientDisconnectedEvent::kTypeInfo},
      {"ClientQueuedEventTypeID", &ClientQueuedEvent::kTypeInfo},
      {"VONStateEventTypeID", &zrn::VONStateEvent::kTypeInfo},
      {"SetFreeCameraEventTypeID", &SetFreeCameraEvent::kTypeInfo},
      {"ScriptLogEventTypeID", &zrn::ScriptLogEvent::kTypeInfo},
      {"WindowsResizeEventTypeID", &zrn::WindowsResizeEvent::kTypeInfo},
  };
  return constants;
}

// The type has to be the listed one itself; unlike As, a derived type is not matched and gives 0.
// StartupEvent at index 0 gives 1, ProgressEvent at index 5 gives 6.
int32_t EventTypeNumber(const zrn::TypeInfo* type) {
  const std::vector<EventTypeConstant>& constants = EventTypeConstants();
  for (size_t n = 0; n < constants.size(); ++n) {
    if (constants[n].type == type) return static_cast<int32_t>(n + 1);
  }
  return 0;
}

// The texts, vector and objects in the result are views and pointers taken from the event, so it
// may only be used while the event is alive. The first matching row wins.
EventParams DescribeEventParams(const zrn::Event& event) {
  if (const auto* e = As<zrn::ScriptLogEvent>(event))
    return Generic("Param1<", {"string"}, {Text(e->text)});
  if (const auto* e = As<ProgressEvent>(event))
    return Generic("Param3<", {"int", "float", "string"},
                   {Int(e->stage), Float(e->fraction), Text(e->text)});
  if (const auto* e = As<EntityNetworkUpdateEvent>(event))
    return Generic("Param1<", {"Entity"}, {ObjectValue(e->entity)});
  if (const auto* e = As<SQFConsoleEvent>(event))
    return Generic("Param1<", {"int"}, {Int(e->value)});
  if (const auto* e = As<ChatMessageEvent>(event))
    return Generic("Param4<", {"int", "string", "string", "string"},
                   {Int(e->channel), Text(e->from), Text(e->text), Text(e->secondText)});
  if (const auto* e = As<ChatChannelEvent>(event))
    return Generic("Param1<", {"int"}, {Int(e->channel)});
  if (const auto* e = As<TileEffectEvent>(event))
    return Generic("Param4<", {"int", "int", "float", "string"},
                   {Int(e->type), Int(e->starting), Float(e->defaultTime), Text(e->text)});
  if (const auto* e = As<InventoryActionsEvent>(event)) {
    EventValue actions = ObjectValue(e->actions);
    // WriteValue stores kPointer and kObject the same way; the member's type, not this kind,
    // selects tracker or bare address.
    actions.kind = Kind::kPointer;
    return Named("InventoryActionsEventParams",
                 {ObjectValue(e->character), ObjectValue(e->entity), ObjectValue(e->second), actions});
  }
  if (const auto* e = As<zrn::WindowsResizeEvent>(event))
    return Named("WindowsResizeEventParams", {Int(static_cast<int32_t>(e->width)),
                                              Int(static_cast<int32_t>(e->height)),
                                              Bool(e->windowed)});
  if (const auto* e = As<zrn::VONStateEvent>(event))
    return Named("VONStateEventParams", {Bool(e->state != 0)});
  // This row fills all six places of EventParams::values, so another value here needs a larger
  // kMaxValues.
  if (const auto* e = As<ClientNewEvent>(event))
    return Named("ClientNewEventParams",
                 {ObjectValue(e->identity), Vector(e->position), Int(e->values[0]), Int(e->values[1]),
                  Int(e->values[2]), Int(e->values[3])});
  if (const auto* e = As<ClientRespawnEvent>(event))
    return Named("ClientRespawnEventParams", {ObjectValue(e->identity)});
  if (const auto* e = As<ClientReadyEvent>(event))
    return Named("ClientReadyEventParams", {ObjectValue(e->identity), ObjectValue(e->player)});
  if (const auto* e = As<ClientDisconnectedEvent>(event))
    return Named("ClientDisconnectedEventParams", {ObjectValue(e->identity), ObjectValue(e->player)});
  if (const auto* e = As<ClientQueuedEvent>(event))
    return Named("ClientQueuedEventParams", {ObjectValue(e->identity)});
  if (const auto* e = As<SetFreeCameraEvent>(event))
    return Named("SetFreeCameraEventParams", {ObjectValue(e->camera)});
  // An event without a row, such as StartupEvent, gets neither prefix nor name; HasClass is then
  // false and Build gives null.
  return {};
}

// The prefix already brings the opening bracket, and no spaces are added, as the result is used
// for a lookup by name. "Param1<" with "int" becomes "Param1<int>".
std::string GenericClassName(const EventParams& params) {
  std::string name = params.genericPrefix != nullptr ? params.genericPrefix : "";
  for (size_t n = 0; n < params.memberTypeCount; ++n) {
    if (n != 0) name += ',';
    name += params.memberTypes[n];
  }
  name += '>';
  return name;
}

zrn::Class* EventParamsBuilder::FindClass(const zrn::Event& event, const EventParams& params,
                                          zrn::ScriptModule& gameModule) {
  if (params.namedClass != nullptr) return gameModule.FindClass(params.namedClass, false);
  const zrn::TypeInfo* const type = event.GetTypeInfo();
  const auto cached = generic_.find(type);
  if (cached != generic_.end()) return cached->second;
  zrn::Class* const found = gameModule.FindClass(GenericClassName(params), false);
  // A failed lookup is stored too, so a class missing once stays null for that event type. The key
  // is the event type alone, without the module, so one builder has to stay with one game module
  // whose classes outlive it.
  generic_.emplace(type, found);
  return found;
}

// The order matters: the description comes first, so an event without parameters ends before any
// class lookup, and an instance is created only once class and context are known.
zrn::Instance* EventParamsBuilder::Build(const zrn::Event& event, zrn::ScriptModule& gameModule) {
  const EventParams params = DescribeEventParams(event);
  if (!params.HasClass()) return nullptr;
  zrn::Class* const cls = FindClass(event, params, gameModule);
  zrn::ScriptContext* const context = gameModule.Context();
  if (cls == nullptr || context == nullptr) return nullptr;
  zrn::Instance* const instance = context->CreateClassInstance(*cls, true);
  if (instance == nullptr) return nullptr;
  const std::vector<zrn::MemberVariable*>& members = MembersOf(*cls);
  // Stops at the shorter of the two lists: a class with fewer members drops the last values, and
  // one with more keeps its extra members as created.
  for (size_t n = 0; n < params.valueCount && n < members.size(); ++n)
    WriteValue(*context, *instance, *cls, *members[n], params.values[n]);
  return instance;
}

// The returned reference stays valid when further classes are added, since an unordered_map does
// not move its elements on rehashing. Entries are keyed by the class's address and are not
// refreshed.
const std::vector<zrn::MemberVariable*>& EventParamsBuilder::MembersOf(zrn::Class& cls) {
  const auto found = members_.find(&cls);
  if (found != members_.end()) return found->second;
  return members_.emplace(&cls, cls.ChainInstanceMembers()).first->second;
}

}  // namespace game
