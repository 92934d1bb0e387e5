#include "src/script/engine/physics_natives.h"

#include <atomic>


#include "src/script/classes/contact.h"
#include "src/script/classes/instance_layout.h"
#include "src/system/engine_log.h"

#include "src/script/engine/entity_queries.h"
#include "src/script/engine/physics_natives_groups.h"
#include "src/script/host/quillon_script_context.h"

namespace zrn {
namespace {

// What the physics writes into the contact: the two materials, the
// impulse and normal velocities, the normal, the position and the two
// relative velocities. Positions 32 and 36 hold the material type numbers,
// or one reference the physics leaves alone.
constexpr FixedField kContactFields[] = {
    {16, FixedFieldKind::kWord},   {24, FixedFieldKind::kWord},   {40, FixedFieldKind::kFloat},
    {44, FixedFieldKind::kFloat},  {48, FixedFieldKind::kFloat},  {64, FixedFieldKind::kFloat},
    {68, FixedFieldKind::kFloat},  {72, FixedFieldKind::kFloat},  {88, FixedFieldKind::kFloat},
    {92, FixedFieldKind::kFloat},  {96, FixedFieldKind::kFloat},  {112, FixedFieldKind::kFloat},
    {116, FixedFieldKind::kFloat}, {120, FixedFieldKind::kFloat}, {136, FixedFieldKind::kFloat},
    {140, FixedFieldKind::kFloat}, {144, FixedFieldKind::kFloat},
};
constexpr FixedField kMaterialIndexFields[] = {{32, FixedFieldKind::kInt}, {36, FixedFieldKind::kInt}};
constexpr FixedField kReferenceField[] = {{32, FixedFieldKind::kWord}};

// The engine contact becomes the record of CONTACT events when its class
// holds every field there; otherwise the events carry none, and one line
// says why.
void InstallEngineContact(QuillonScriptContext& context, const Class* contactClass) {
  if (contactClass == nullptr) {
    InstallContactRecord(nullptr, false);
    EngineLog(kLogInformation, kLogChannelNone,
              "Physics: the scripts declare no \"Contact\" class; contacts are reported without a record");
    return;
  }
  const bool indices = ClassHasFixedLayout(*contactClass, kMaterialIndexFields);
  if (!ClassHasFixedLayout(*contactClass, kContactFields) ||
      (!indices && !ClassHasFixedLayout(*contactClass, kReferenceField))) {
    InstallContactRecord(nullptr, false);
    // Once for a class, however often the natives are bound to it.
    static std::atomic<const Class*> reported{nullptr};
    if (reported.exchange(contactClass) == contactClass) return;
    EngineLog(kLogWarning, kLogChannelNone,
              "Physics: the scripts' \"Contact\" class does not hold the fields contacts fill (materials at 16 "
              "and 24, material numbers at 32 and 36, impulse and normal velocities at 40 to 48, vectors at 64, "
              "88, 112 and 136); contacts are reported without a record");
    return;
  }
  InstallContactRecord(&context.EngineContact(), indices);
}

}  // namespace

void RegisterPhysicsNatives(QuillonScriptContext& context) {
  RegisterPhysicsBodyNatives(context);
  RegisterPhysicsGeometryNatives(context);
  RegisterPhysicsJointNatives(context);
  RegisterPhysicsVehicleNatives(context);
  // Without a "Contact" class in the scripts the engine's contact keeps no
  // class and the methods stay unbound.
  Class* const contactClass = RegisterContactMethods(context);
  if (contactClass != nullptr) context.EngineContact().SetClass(contactClass);
  InstallEngineContact(context, contactClass);
}

}  // namespace zrn
