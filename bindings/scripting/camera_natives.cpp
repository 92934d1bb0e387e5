/*
 * Forwards the script calls on a camera to the installed camera operations. Each native reads its
 * arguments from the untyped slots by position, checks that the receiver is a world object and
 * passes both on; no camera state is kept here. Setters do nothing for any other receiver, while
 * natives with a result start from a default and write it whether or not the operation ran. The
 * Prepare natives hand over values for a later commit, and the Set natives use the direct
 * operations.
 */
#include "bindings/scripting/camera_natives.h"

#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/shared_natives.h"
#include "objects/object.h"
#include "objects/object_link.h"
#include "src/script/classes/native_args.h"

namespace game {

using zrn::native_args::Float;
using zrn::native_args::Floats;
using zrn::native_args::Int;
using zrn::native_args::Text;

namespace camera_natives {

::Object* CameraOf(zrn::Instance* self) {
  // Gives null for a null receiver as well as for an instance that is no world object.
  return dynamic_cast<::Object*>(self);
}

// The slot holds three consecutive floats: x, y, z. A missing vector becomes a value-initialized
// Vector3 instead of being read through null.
Vector3 VectorArgument(void** arguments, int n) {
  const float* const xyz = Floats(arguments, n);
  return xyz != nullptr ? Vector3{xyz[0], xyz[1], xyz[2]} : Vector3{};
}

// Calls the operation on the receiver when it is a world object.
template <typename Call>
void OnCamera(zrn::Instance* self, Call call) {
  // The call runs before OnCamera returns, which is why the lambdas below may capture locals and
  // the argument array by reference. Cameras() is asked anew each time, so a replaced holder takes
  // effect with the next call.
  if (::Object* const camera = CameraOf(self)) call(Cameras(), *camera);
}

}  // namespace camera_natives

// A bank of 90 degrees becomes about 1.5708; the sign is kept, so -90 gives about -1.5708.
float BankRadians(float degrees) {
  return degrees * 3.1415927f / 180.0f;
}

// For example 12 stays 12, while 0, -5 and 45 all become 30. Exactly 30 passes unchanged.
float PreloadSeconds(float seconds) {
  return seconds <= 0.0f || seconds > kLongestPreloadSeconds ? kLongestPreloadSeconds : seconds;
}

void CameraSetPos(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetPos(camera, camera_natives::VectorArgument(arguments, 0));
  });
}

void CameraSetDir(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetDir(camera, camera_natives::VectorArgument(arguments, 0));
  });
}

// A single field of view is also a range with equal ends: 0.5 sets the range 0.5 to 0.5. Without
// the second call the camera would keep the range of an earlier CameraSetFOVRange.
void CameraSetFOV(zrn::Instance* self, void** arguments, zrn::Variable*) {
  const float fov = Float(arguments, 0);
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetFOV(camera, fov);
    cameras.SetFOVRange(camera, fov, fov);
  });
}

// The two ends are passed in the script's order, with no sorting or clamping here.
void CameraSetFOVRange(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetFOVRange(camera, Float(arguments, 0), Float(arguments, 1));
  });
}

void CameraSetFocus(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetFocus(camera, Float(arguments, 0), Float(arguments, 1));
  });
}

// Goes to the prepared position, apart from the direct one that CameraSetPos uses.
void CameraPreparePos(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.PreparePos(camera, camera_natives::VectorArgument(arguments, 0));
  });
}

// Unlike CameraPrepareFOVRange, this goes through SetFOVRange for the range and so touches more
// than the prepared values.
void CameraPrepareFOV(zrn::Instance* self, void** arguments, zrn::Variable*) {
  const float fov = Float(arguments, 0);
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.PrepareFOV(camera, fov);
    // The pending range is set at once, so a plain commit applies it.
    cameras.SetFOVRange(camera, fov, fov);
  });
}

void CameraPrepareFOVRange(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.PrepareFOVRange(camera, Float(arguments, 0), Float(arguments, 1));
  });
}

void CameraPrepareFocus(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.PrepareFocus(camera, Float(arguments, 0), Float(arguments, 1));
  });
}

void CameraPrepareTarget(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.PrepareTarget(camera, camera_natives::VectorArgument(arguments, 0));
  });
}

// The script gets false when the receiver is no world object, otherwise the answer of the
// operation.
void CameraCommand(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  bool done = false;
  const RString command(Text(arguments, 0));
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    done = cameras.Command(camera, command);
  });
  ResultBool(result, done);
}

// The time is handed on as given; only the preload time goes through a limit in these natives.
void CameraCommit(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.Commit(camera, Float(arguments, 0));
  });
}

void CameraCommitPrepared(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.CommitPrepared(camera, Float(arguments, 0));
  });
}

// The limit is applied before the operation sees the time, so a script passing 0 asks for the
// longest preload, not for none.
void CameraPreloadPrepared(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.PreloadPrepared(camera, PreloadSeconds(Float(arguments, 0)));
  });
}

// Scripts give degrees and the operation takes radians, so the conversion must happen exactly
// once, here.
void CameraSetBank(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetBank(camera, BankRadians(Float(arguments, 0)));
  });
}

// Script bools arrive as ints, and any nonzero value counts as true.
void CameraSetManual(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetManual(camera, Int(arguments, 0) != 0);
  });
}

// The result is written after the call in either case, so the script never reads an unset
// variable.
void CameraGetManual(zrn::Instance* self, void**, zrn::Variable* result) {
  bool manual = false;
  camera_natives::OnCamera(
      self, [&](CameraOperations& cameras, Object& camera) { manual = cameras.GetManual(camera); });
  ResultBool(result, manual);
}

void CameraSetComfy(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetComfy(camera, Int(arguments, 0) != 0);
  });
}

void CameraGetComfy(zrn::Instance* self, void**, zrn::Variable* result) {
  bool comfy = false;
  camera_natives::OnCamera(
      self, [&](CameraOperations& cameras, Object& camera) { comfy = cameras.GetComfy(camera); });
  ResultBool(result, comfy);
}

void CameraSetIsMouseMoveDisabled(zrn::Instance* self, void** arguments, zrn::Variable*) {
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetIsMouseMoveDisabled(camera, Int(arguments, 0) != 0);
  });
}

void CameraGetIsMouseMoveDisabled(zrn::Instance* self, void**, zrn::Variable* result) {
  bool disabled = false;
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    disabled = cameras.GetIsMouseMoveDisabled(camera);
  });
  ResultBool(result, disabled);
}

// Starts as true, unlike the other getters of camera state: with no camera there is nothing to
// wait for, and a script looping until the commit is done can go on.
void CameraGetCommitted(zrn::Instance* self, void**, zrn::Variable* result) {
  bool committed = true;
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    committed = cameras.GetCommitted(camera);
  });
  ResultBool(result, committed);
}

// Defaults to true for the same reason as CameraGetCommitted.
void CameraGetPreloaded(zrn::Instance* self, void**, zrn::Variable* result) {
  bool preloaded = true;
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    preloaded = cameras.GetPreloaded(camera);
  });
  ResultBool(result, preloaded);
}

// Tracked links, never the bare object: the target may be deleted while
// the camera follows or orbits it.
void CameraSetTarget(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // A null argument, or one that is no world object, gives an empty link, which is still passed to
  // the operation.
  const ObjectLink target(dynamic_cast<::Object*>(zrn::native_args::Object(arguments, 0)));
  camera_natives::OnCamera(
      self, [&](CameraOperations& cameras, Object& camera) { cameras.SetTarget(camera, target); });
}

// Separate from CameraSetTarget: the same kind of link goes to the orbit operation instead.
void CameraSetOrbitTarget(zrn::Instance* self, void** arguments, zrn::Variable*) {
  const ObjectLink target(dynamic_cast<::Object*>(zrn::native_args::Object(arguments, 0)));
  camera_natives::OnCamera(self, [&](CameraOperations& cameras, Object& camera) {
    cameras.SetOrbitTarget(camera, target);
  });
}

}  // namespace game
