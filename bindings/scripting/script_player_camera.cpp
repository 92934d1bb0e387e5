/*
 * Makes the camera for a camera id, native or scripted, and runs scripted ones through method
 * indexes stored in the creator record. The factory looks up the record, then builds a native
 * camera from a profile or calls ScriptPlayerCamera::Make. A script camera holds its script
 * instance from creation to destruction. On activation and update it copies the result into a
 * script object, calls the method and copies the values back, refusing non-finite numbers.
 */
#include "bindings/scripting/script_player_camera.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/characters/player/vorn_player.h"
#include "game/characters/player/vorn_player_camera_profile.h"
#include "game/characters/player/vorn_player_type.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/vm/script_context.h"

namespace game {
namespace script_player_camera_impl {
namespace {

constexpr const char* kCameraClass = "VornPlayerCamera";
constexpr const char* kFirstPersonClass = "VornPlayerCamera_Cam1st";
constexpr const char* kThirdPersonClass = "VornPlayerCamera_Cam3rd";
constexpr const char* kResultClass = "VornPlayerCameraResult";
// m_CameraTM: the aside, up and direction axes, then the position.
constexpr uint32_t kTransformFloats = 12;

zrn::Class* BoundClass(const char* name) {
  const CQuillonAPI* const api = GetQuillonAPI();
  return api != nullptr ? api->FindClassEntry(name) : nullptr;
}

// The storage of the face's "m_CameraTM" when it is an array of four
// vectors; null otherwise.
float* TransformStorage(zrn::Instance& face) {
  // The script class declares this member, so its shape is checked before raw floats are copied.
  // Four vectors of three floats need the 12 that kTransformFloats asks for; a smaller array would
  // be overrun.
  const zrn::MemberVariable* const member = face.GetClass()->FindVariable("m_CameraTM");
  if (member == nullptr || !member->IsInstanceMember() || !member->IsStaticArray() ||
      member->Kind() != zrn::kKindVector || member->dim2 <= 1 || member->ElementCount() < kTransformFloats)
    return nullptr;
  float* storage = nullptr;
  // The member's slot holds a pointer to the array's floats, not the floats themselves, so the
  // pointer is read out first. If it is null, callers skip the transform.
  std::memcpy(&storage, face.FindVarPtr("m_CameraTM"), sizeof storage);
  return storage;
}

float* FovStorage(zrn::Instance& face) {
  // Unlike the transform, this float lies directly in the member's slot, so the slot's address is
  // the answer.
  const zrn::MemberVariable* const member = face.GetClass()->FindVariable("m_fFov");
  if (member == nullptr || !member->IsInstanceMember() || member->IsStaticArray() ||
      member->Kind() != zrn::kKindFloat)
    return nullptr;
  return static_cast<float*>(face.FindVarPtr("m_fFov"));
}

std::unique_ptr<VornPlayerCamera> MakeNativeCamera(VornPlayer& player, const VornPlayerType& type,
                                                   const zrn::Class& cls, int32_t id) {
  // The caller has already established that the class is one of the two native kinds, so whatever
  // is not third person is built as first person.
  if (cls.IsInheritedByName(kThirdPersonClass)) {
    // The cast to the third-person profile rests on asking CameraProfile for that kind; the kind
    // and the cast must change together.
    const auto* const profile = static_cast<const VornPlayerCameraProfile_Cam3rd*>(
        type.CameraProfile(id, VornPlayerType::CameraKind::kThirdPerson));
    if (profile == nullptr) return nullptr;
    return std::make_unique<VornPlayerCamera_Cam3rd>(*profile, player.CameraSubject());
  }
  const VornPlayerCameraProfile* const profile = type.CameraProfile(id, VornPlayerType::CameraKind::kFirstPerson);
  if (profile == nullptr) return nullptr;
  return std::make_unique<VornPlayerCamera_Cam1st>(*profile, player.CameraSubject());
}

zrn::Instance* ConstructPlayerCameraInstance(void* memory) { return new (memory) PlayerCameraInstance(); }

}  // namespace
}  // namespace script_player_camera_impl

namespace spc = script_player_camera_impl;

CameraResultFace::CameraResultFace() {
  zrn::Class* const cls = spc::BoundClass(spc::kResultClass);
  // Each step may be missing: the class, its module or the module's context. The face then stays
  // null, and both copies do nothing.
  zrn::ScriptContext* const context =
      cls != nullptr && cls->Module() != nullptr ? cls->Module()->Context() : nullptr;
  if (context != nullptr) face_ = context->CreateClassInstance(*cls, true);
}

CameraResultFace::~CameraResultFace() {
  if (face_ != nullptr) face_->Release();
}

// Floats 0 to 8 take the orientation and 9 to 11 the position; CopyOut reads the same layout. The
// transform and the field of view are looked up separately, so a class lacking one still gets the
// other.
void CameraResultFace::CopyIn(const VornPlayerCamera::SCameraResult& result) const {
  if (face_ == nullptr) return;
  if (float* const rows = spc::TransformStorage(*face_)) {
    std::memcpy(rows, result.transform.orientation.m, 9 * sizeof(float));
    const float position[3] = {result.transform.position.x, result.transform.position.y,
                               result.transform.position.z};
    std::memcpy(rows + 9, position, sizeof position);
  }
  if (float* const fov = spc::FovStorage(*face_)) std::memcpy(fov, &result.fov, sizeof result.fov);
}

void CameraResultFace::CopyOut(VornPlayerCamera::SCameraResult& result) const {
  if (face_ == nullptr) return;
  if (const float* const rows = spc::TransformStorage(*face_)) {
    // The transform is taken whole or not at all, since mixing old and new axes would give a
    // broken orientation. If only read[10] is NaN, all 12 values are dropped, while a finite field
    // of view is still accepted below.
    float read[spc::kTransformFloats];
    std::memcpy(read, rows, sizeof read);
    bool finite = true;
    for (const float value : read) finite = finite && std::isfinite(value);
    if (finite) {
      std::memcpy(result.transform.orientation.m, read, 9 * sizeof(float));
      result.transform.position = Vector3(read[9], read[10], read[11]);
    }
  }
  if (const float* const fov = spc::FovStorage(*face_)) {
    float read = 0.0f;
    std::memcpy(&read, fov, sizeof read);
    if (std::isfinite(read)) result.fov = read;
  }
}

// While the camera is held this does nothing and remembers nothing; Drop later releases the
// instance whether or not a script asked.
void PlayerCameraInstance::Release() {
  if (held_) return;
  zrn::ManagedInstance::Release();
}

// Pairs with Hold and ends the native side's use of the instance, so the pointer must not be used
// afterwards. It calls the base release directly.
void PlayerCameraInstance::Drop() {
  held_ = false;
  zrn::ManagedInstance::Release();
}

// The size and the constructor function must describe the same class, because the instance is
// built in place in memory of that size.
const NativeInstanceFactory& PlayerCameraInstanceFactory() {
  static const NativeInstanceFactory factory{sizeof(PlayerCameraInstance), &spc::ConstructPlayerCameraInstance};
  return factory;
}

std::unique_ptr<ScriptPlayerCamera> ScriptPlayerCamera::Make(VornPlayer& player,
                                                            const VornPlayerCameraCreators::Record& record,
                                                            int32_t id) {
  zrn::Class* const bound = spc::BoundClass(spc::kCameraClass);
  // Checked before anything is constructed, so a refused class runs no script constructor.
  if (record.cameraClass == nullptr || bound == nullptr || !record.cameraClass->IsInherited(bound)) return nullptr;
  auto& cls = const_cast<zrn::Class&>(*record.cameraClass);
  zrn::ScriptContext* const context = cls.Module() != nullptr ? cls.Module()->Context() : nullptr;
  if (context == nullptr) return nullptr;
  zrn::Instance* const made =
      context->NewInstanceVarArgs(cls, {static_cast<zrn::Instance*>(&player), player.InputController().ScriptInstance()});
  // The constructor call can yield null or an instance of another native kind. The tag check
  // catches both, and an unusable instance is released.
  PlayerCameraInstance* const instance = PlayerCameraInstance::FromScript(made);
  if (instance == nullptr) {
    if (made != nullptr) made->Release();
    return nullptr;
  }
  // The hold is taken before the wrapper exists, so that its destructor always has a hold to give
  // back.
  instance->Hold();
  return std::unique_ptr<ScriptPlayerCamera>(new ScriptPlayerCamera(id, record, *instance));
}

ScriptPlayerCamera::ScriptPlayerCamera(int32_t id, const VornPlayerCameraCreators::Record& record,
                                       PlayerCameraInstance& instance)
    : VornPlayerCamera(id), record_(record), instance_(&instance) {}

// The script instance is dropped here; the result object goes after it, when the member
// resultFace_ is destroyed.
ScriptPlayerCamera::~ScriptPlayerCamera() { instance_->Drop(); }

void ScriptPlayerCamera::CallWithResult(int32_t method, zrn::ScriptArg first, SCameraResult& result) {
  // A class without this method leaves the result exactly as it came in.
  if (method == VornPlayerCameraCreators::kNoMethod) return;
  resultFace_.CopyIn(result);
  instance_->CallByIndex(method, {first, resultFace_.Instance()});
  resultFace_.CopyOut(result);
}

void ScriptPlayerCamera::OnActivate(const VornPlayerCamera* previous, const SCameraResult& current) {
  // The script sees the current result; what it writes there is dropped,
  // as the next update fills the result afresh.
  SCameraResult seen = current;
  zrn::Instance* const before = previous != nullptr ? const_cast<VornPlayerCamera*>(previous)->ScriptInstance() : nullptr;
  CallWithResult(record_.onActivate, before, seen);
}

void ScriptPlayerCamera::OnUpdate(float dt, SCameraResult& result) { CallWithResult(record_.onUpdate, dt, result); }

// A missing method, or an answer that is not a vector, gives three zeros. Components are judged
// one by one, unlike the transform: (0.5, NaN, 1) becomes (0.5, 0, 1).
std::array<float, 3> ScriptPlayerCamera::GetBaseAngles() const {
  std::array<float, 3> angles{0.0f, 0.0f, 0.0f};
  if (record_.getBaseAngles == VornPlayerCameraCreators::kNoMethod) return angles;
  const zrn::Variable* const answer = instance_->CallByIndex(record_.getBaseAngles, {});
  if (answer == nullptr || answer->Kind() != zrn::kKindVector || answer->value.p == nullptr) return angles;
  float read[3];
  std::memcpy(read, answer->value.p, sizeof read);
  for (size_t n = 0; n < angles.size(); ++n) angles[n] = std::isfinite(read[n]) ? read[n] : 0.0f;
  return angles;
}

std::unique_ptr<VornPlayerCamera> ScriptVornPlayerCameraFactory::MakeCamera(VornPlayer& player, int32_t id) {
  // Once per push, never per frame.
  const auto* const type = dynamic_cast<const VornPlayerType*>(&player.HumanKind());
  const VornPlayerCameraCreators::Record* const record = type != nullptr ? type->CameraCreators().Find(id) : nullptr;
  if (record == nullptr || record->cameraClass == nullptr) return nullptr;
  // The native kinds are tested first, because a class extending one of them must get the native
  // camera and not reach the script path below.
  if (record->cameraClass->IsInheritedByName(spc::kFirstPersonClass) ||
      record->cameraClass->IsInheritedByName(spc::kThirdPersonClass))
    return spc::MakeNativeCamera(player, *type, *record->cameraClass, id);
  return ScriptPlayerCamera::Make(player, *record, id);
}

VornPlayerCameraFactory& ScriptVornPlayerCameras() {
  static ScriptVornPlayerCameraFactory factory;
  return factory;
}

}  // namespace game
