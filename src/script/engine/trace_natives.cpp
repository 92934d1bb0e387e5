// Line traces and the cone and sphere queries. Results go back only into
// arguments the caller may write, and entity lists never past the storage
// of the array actually passed, whatever count the script gives.

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/entity.h"
#include "src/script/engine/entity_queries.h"
#include "src/script/classes/native_arguments.h"
#include "src/base_world/visual_object.h"
#include "src/script/engine/world_native_groups.h"
#include "src/script/vm/bytecode.h"

namespace zrn {
namespace {

constexpr uint32_t kTraceEntities = 16;
constexpr uint32_t kTraceWorld = 64;

void CopyVector(float to[3], const float* from) {
  std::memcpy(to, from, 3 * sizeof(float));
}

// Writes a trace's results: the contact position into end, the contact
// entity, the plane (as many of its four floats as the array holds) and
// the surface information.
struct TraceOutputs {
  uint32_t end;
  uint32_t entity;
  uint32_t plane;
  uint32_t surface;
};

void WriteTraceResults(const NativeArguments& args, const TraceOutputs& at, const MTrace& trace) {
  args.SetVector(at.end, trace.contactPosition);
  args.SetInstance(at.entity, trace.contactEntity);
  const NativeArguments::ArrayArgument plane = args.WritableArray(at.plane);
  if (plane.storage != nullptr && plane.declared->Kind() == kKindFloat) {
    std::memcpy(plane.storage, trace.plane, (plane.count < 4 ? plane.count : 4) * sizeof(float));
  }
  args.SetInt(at.surface, trace.surface);
}

void TraceLineToEntity(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  SetResultInt(result, 0);
  Entity* const entity = EntityArg(args, 0);
  CheckEntityAlive(entity);
  VisualObject* const visual = entity != nullptr ? entity->GetVisualObject() : nullptr;
  if (visual == nullptr) return;
  MTrace trace;
  CopyVector(trace.start, args.Vector(1));
  CopyVector(trace.end, args.Vector(2));
  CopyVector(trace.contactPosition, trace.end);
  const bool hit = visual->TraceLine(trace);
  if (hit) args.SetVector(3, trace.contactPosition);
  SetResultInt(result, hit ? 1 : 0);
}

// ignore, start, inout end, out contact entity, out plane, (unread), out
// surface information.
void TraceLine(void** arguments, Variable* result) {
  NativeArguments args(arguments);
  SetResultFloat(result, 1.0f);
  BaseWorld* const world = CurrentWorld();
  if (world == nullptr) return;
  args.Snapshot(7);
  MTrace trace;
  trace.ignore = EntityArg(args, 0);
  CheckEntityAlive(trace.ignore);
  CopyVector(trace.start, args.Vector(1));
  CopyVector(trace.end, args.Vector(2));
  CopyVector(trace.contactPosition, trace.end);
  trace.flags = kTraceWorld | kTraceEntities;
  trace.layerMask = 0xFFFFFFFFu;
  world->TraceLine(trace, nullptr);
  WriteTraceResults(args, {2, 3, 4, 6}, trace);
  SetResultFloat(result, trace.fraction);
}

// start, inout end, box minimum, box maximum, out contact entity, out plane,
// (unread), out surface information, flags, filter function, layer mask.
void TraceLineEx(void** arguments, Variable* result) {
  NativeArguments args(arguments);
  SetResultFloat(result, 1.0f);
  BaseWorld* const world = CurrentWorld();
  ScriptContext* const context = ScriptContext::Current();
  if (world == nullptr || context == nullptr) return;
  // The filter runs script code, which replaces the call being executed.
  args.Snapshot(11);
  API::MTraceScriptCallback trace;
  CopyVector(trace.start, args.Vector(0));
  CopyVector(trace.end, args.Vector(1));
  CopyVector(trace.mins, args.Vector(2));
  CopyVector(trace.maxs, args.Vector(3));
  CopyVector(trace.contactPosition, trace.end);
  trace.flags = static_cast<uint32_t>(args.Int(8));
  trace.layerMask = static_cast<uint32_t>(args.Int(10));
  const auto* const callback = static_cast<const CallbackValue*>(args.Word(9));
  bool filtered = false;
  if (callback != nullptr && callback->instanceOperand == 0) {
    filtered = trace.SetUp(*context,
                           {callback->module, nullptr, callback->function, callback->classIndex});
  }
  world->TraceLine(trace, filtered ? &trace : nullptr);
  WriteTraceResults(args, {1, 4, 5, 7}, trace);
  SetResultFloat(result, trace.fraction);
}

// The entity array argument n, at most max of its elements.
struct EntityList {
  NativeArguments::ArrayArgument array;
  uint32_t capacity = 0;
};

EntityList EntityListAt(const NativeArguments& args, uint32_t n, int32_t max) {
  EntityList list;
  list.array = args.WritableArray(n);
  if (list.array.storage == nullptr || list.array.declared->Kind() != kKindClass || max <= 0)
    return list;
  const auto wanted = static_cast<uint32_t>(max);
  list.capacity = wanted < list.array.count ? wanted : list.array.count;
  return list;
}

void StoreEntities(const EntityList& list, Entity* const* entities, uint32_t count) {
  for (uint32_t n = 0; n < count && n < list.capacity; ++n) {
    StoreInstance(*list.array.declared, list.array.storage + n * sizeof(void*), entities[n]);
  }
}

// origin, direction, cone angle in degrees, range, out entities, maximum,
// flags.
void VisEntities(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  SetResultInt(result, 0);
  BaseWorld* const world = CurrentWorld();
  const EntityList list = EntityListAt(args, 4, args.Int(5));
  if (world == nullptr || list.capacity == 0) return;
  std::vector<Entity*> found(list.capacity, nullptr);
  const float* const origin = args.Vector(0);
  const float* const direction = args.Vector(1);
  int32_t count = world->VisEntities(
      {origin[0], origin[1], origin[2]}, {direction[0], direction[1], direction[2]}, args.Float(2),
      args.Float(3), found.data(), static_cast<int32_t>(list.capacity),
      static_cast<uint32_t>(args.Int(6)));
  if (count < 0) count = 0;
  if (static_cast<uint32_t>(count) > list.capacity) count = static_cast<int32_t>(list.capacity);
  StoreEntities(list, found.data(), static_cast<uint32_t>(count));
  SetResultInt(result, count);
}

// centre, radius, out entities, maximum, required flags.
void SphereQuery(void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  SetResultInt(result, 0);
  BaseWorld* const world = CurrentWorld();
  const EntityList list = EntityListAt(args, 2, args.Int(3));
  if (world == nullptr || list.capacity == 0) return;
  std::vector<Entity*> found(list.capacity, nullptr);
  API::SphereEntityIterator iterator(found.data(), list.capacity,
                                     static_cast<uint32_t>(args.Int(4)));
  world->SphereQuery(args.Vector(0), args.Float(1), iterator);
  StoreEntities(list, found.data(), iterator.Count());
  SetResultInt(result, static_cast<int32_t>(iterator.Count()));
}

}  // namespace

void BindTraceNatives(ScriptContext& context) {
  context.RegisterInternal("TraceLineToEntity", &TraceLineToEntity);
  context.RegisterInternal("TraceLine", &TraceLine);
  context.RegisterInternal("TraceLineEx", &TraceLineEx);
  context.RegisterInternal("VisEntities", &VisEntities);
  context.RegisterInternal("SphereQuery", &SphereQuery);
}

}  // namespace zrn
