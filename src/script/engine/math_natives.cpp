// The `vector`, `Math3D` and `DbgUI` natives.

#include "src/script/engine/math_natives.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/script/engine/engine_natives.h"
#include "src/script/classes/native_args.h"
#include "src/script/host/script_services.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"

namespace zrn {
namespace math_natives {

namespace {

bool IsTiny(float squaredLength) {
  // Written as a negated comparison so that NaN counts as tiny too: NaN > FLT_MIN is false. This
  // keeps Normalize from dividing by zero or by NaN.
  return !(squaredLength > FLT_MIN);
}

}  // namespace

// Scales the vector in place and returns its former length: (3, 0, 4) has squared size 25, so it
// becomes (0.6, 0, 0.8) and 5 is returned. A tiny vector stays as it is and gives 0.
float Normalize(Vector3& v) {
  const float squared = v.SquaredSize();
  if (IsTiny(squared)) return 0.0f;
  const float length = std::sqrt(squared);
  v *= 1.0f / length;
  return length;
}

Vector3 Normalized(const Vector3& v) {
  // A tiny vector comes back unchanged, so the result is not guaranteed to have unit length.
  Vector3 copy = v;
  Normalize(copy);
  return copy;
}

float Length(const Vector3& v) {
  const float squared = v.SquaredSize();
  // Uses the same threshold as Normalize, so both report 0 for the same vectors.
  return IsTiny(squared) ? 0.0f : std::sqrt(squared);
}

Vector3 VectorToAngles(const Vector3& v) {
  // A zero or NaN z gives all-zero angles whatever x and y hold; (1, 0, 0) therefore answers (0,
  // 0, 0).
  if (v.z == 0.0f || std::isnan(v.z)) return {};
  float pitch = std::atan2(v.x, std::sqrt(v.y * v.y + v.z * v.z)) * kDegreesPerRadian;
  // Only the pitch is brought into the range from 0 up. The roll is 360 minus its angle, so (1, 0,
  // 1) gives pitch 45 and roll 360, not 0.
  if (pitch < 0.0f) pitch += 360.0f;
  const float roll = 360.0f - std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kDegreesPerRadian;
  return {pitch, 0.0f, roll};
}

Vector3 AnglesToVector(const Vector3& angles) {
  const float a0 = angles.x * kRadiansPerDegree;
  const float a1 = angles.y * kRadiansPerDegree;
  // The x angle raises the vector towards y and the y angle turns it in the xz plane. Zero angles
  // give (1, 0, 0), and (0, 90, 0) gives (0, 0, 1) up to rounding. The third angle is not used.
  return {std::cos(a1) * std::cos(a0), std::sin(a0), std::sin(a1) * std::cos(a0)};
}

float VectorToYaw(const Vector3& v) {
  float yaw = std::atan2(v.y, v.x) * kDegreesPerRadian;
  if (yaw < 0.0f) yaw += 360.0f;
  // A tiny negative yaw plus 360 can round to exactly 360, which this step turns into 0. An
  // ordinary case is (0, -1, 0): -90 becomes 270. The z component plays no part.
  if (yaw >= 360.0f) yaw -= 360.0f;
  return yaw;
}

Vector3 YawToVector(float yawDegrees) {
  const float yaw = yawDegrees * kRadiansPerDegree;
  // The counterpart of VectorToYaw: a unit vector in the xy plane, with 0 degrees along x and 90
  // along y.
  return {std::cos(yaw), std::sin(yaw), 0.0f};
}

Vector3 InvMultiply4(const Vector3& v, const Matrix4& m) {
  // The position is subtracted before the orientation is applied, since it is an offset in the
  // space the vector arrives in.
  return m.orientation.Transform(v - m.position);
}

Vector3 InvMultiply3(const Vector3& v, const Matrix3& m) {
  return m.Transform(v);
}

float IntersectRaySphere(const Vector3& start, const Vector3& direction, const Vector3& centre,
                         float radius) {
  const Vector3 offset = start - centre;
  const float b = offset.Dot(direction);
  // The quadratic has no term for the direction's length, so the direction must be a unit vector
  // for the result to be a distance. From (-5, 0, 0) along (1, 0, 0) to a sphere of radius 2 at
  // the origin, b is -5, d is 25 - 21 = 4 and the answer is 5 - 2 = 3.
  const float d = b * b - (offset.SquaredSize() - radius * radius);
  if (d < 0.0f) return -1.0f;
  // This is the nearer root, which is negative when the start lies inside the sphere or beyond it:
  // from the centre of a sphere of radius 2 it is -2. A miss is therefore not the only negative
  // answer.
  return -b - std::sqrt(d);
}

// Answers the fraction of the way from start to end at which the segment enters the box, from 0 to
// 1, or -1 when they do not meet. The region codes settle the simple cases and the loop clips the
// rest axis by axis.
float IntersectRayBox(const Vector3& start, const Vector3& end, const Vector3& minimum,
                      const Vector3& maximum) {
  // Region codes: bit 2k below the minimum of axis k, bit 2k+1 above its
  // maximum.
  auto code = [&](const Vector3& p) {
    uint32_t bits = 0;
    for (int axis = 0; axis < 3; ++axis) {
      // A point below the minimum on x and above the maximum on z gets bits 1 and 32, so its code
      // is 33. A point inside or exactly on a face gets 0.
      if (p[axis] < minimum[axis]) bits |= 1u << (2 * axis);
      if (p[axis] > maximum[axis]) bits |= 2u << (2 * axis);
    }
    return bits;
  };
  const uint32_t startCode = code(start);
  // The start is in or on the box, so the entry fraction is 0 and the end does not matter.
  if (startCode == 0) return 0.0f;
  // Both ends outside the same face: no meeting.
  if ((startCode & code(end)) != 0) return -1.0f;
  const Vector3 along = end - start;
  float enter = 0.0f;
  float leave = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    // A segment parallel to this axis's faces would divide by zero below. It either lies between
    // the two faces and leaves the range alone, or misses the box.
    if (along[axis] == 0.0f) {
      if (start[axis] < minimum[axis] || start[axis] > maximum[axis]) return -1.0f;
      continue;
    }
    // Fractions at which the segment crosses the two faces. Going from x = -2 to 2 through a box
    // from -1 to 1 gives 1/4 and 3/4, so it enters at 0.25.
    float near = (minimum[axis] - start[axis]) / along[axis];
    float far = (maximum[axis] - start[axis]) / along[axis];
    // Travel in the negative direction meets the maximum face first, so the two are put in order.
    if (near > far) std::swap(near, far);
    enter = std::max(enter, near);
    leave = std::min(leave, far);
    // The segment would leave one pair of faces before entering another, so it passes the box by.
    if (enter > leave) return -1.0f;
  }
  return enter;
}

Matrix3 YawPitchRollMatrix(const Vector3& anglesDegrees) {
  Matrix3 m;
  // The components are taken as yaw, pitch and roll in that order and turned from degrees to
  // radians. MatrixToAngles makes the opposite conversion.
  m.SetFromYawPitchRoll(anglesDegrees.x * kRadiansPerDegree, anglesDegrees.y * kRadiansPerDegree,
                        anglesDegrees.z * kRadiansPerDegree);
  return m;
}

Matrix3 MatrixInvMultiply3(const Matrix3& a, const Matrix3& b) {
  Matrix3 result;
  // Each column of b goes through the same Transform that InvMultiply3 applies to a single vector.
  for (int column = 0; column < 3; ++column)
    result.SetColumn(column, a.Transform(b.Column(column)));
  return result;
}

Matrix4 MatrixInvMultiply4(const Matrix4& a, const Matrix4& b) {
  // Expresses b relative to a: the orientation as in MatrixInvMultiply3, the position as in
  // InvMultiply4, with the offset between the origins taken before it is rotated.
  return {MatrixInvMultiply3(a.orientation, b.orientation),
          a.orientation.Transform(b.position - a.position)};
}

Vector3 MatrixToAngles(const Matrix3& m) {
  return m.GetYawPitchRoll() * kDegreesPerRadian;
}

Quaternion QuatMultiply(const Quaternion& a, const Quaternion& b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

Vector3 QuatToAngles(const Quaternion& q) {
  // Goes through a matrix so that the angles follow the same convention as MatrixToAngles.
  Matrix3 m;
  m.SetFromQuaternion(q);
  return MatrixToAngles(m);
}

}  // namespace math_natives

namespace {

using namespace native_args;
using namespace math_natives;

// The machine calls a static internal method in the two-argument form; the
// record keeps it as a method handler.
ScriptContext::InternalMethod StaticMethod(ScriptContext::InternalFunction handler) {
  using Untyped = void (*)();
  // The cast changes only the pointer's type. Whoever calls the handler must first turn it back
  // into the two-argument type, because a call through the method type would be undefined.
  return reinterpret_cast<ScriptContext::InternalMethod>(reinterpret_cast<Untyped>(handler));
}

Vector3 VectorArg(void** arguments, int n) {
  const float* const xyz = Floats(arguments, n);
  // An argument without storage reads as the zero vector, so the handlers need no null check of
  // their own.
  return xyz != nullptr ? Vector3{xyz[0], xyz[1], xyz[2]} : Vector3{};
}

template <typename T>
T ValueArg(void** arguments, int n) {
  T value{};
  if (const float* storage = Floats(arguments, n))
    std::memcpy(static_cast<void*>(&value), storage, sizeof value);
  return value;
}

template <typename T>
void StoreArg(void** arguments, int n, const T& value) {
  // Without storage the result is dropped silently.
  if (float* storage = Floats(arguments, n)) std::memcpy(storage, &value, sizeof value);
}

void ResultVector3(Variable* result, const Vector3& v) {
  const float xyz[3] = {v.x, v.y, v.z};
  ResultVector(result, xyz);
}

// --- vector ---------------------------------------------------------------------

void ToString(Instance*, void** a, Variable* result) {
  const Vector3 v = VectorArg(a, 0);
  // The text is written into the result's own buffer, and the same constant bounds the print
  // below, so an overlong text is cut and still terminated.
  char* const text = NativeResultText(result, engine_natives::kVectorToStringLength);
  if (text == nullptr) return;
  // A non-zero second argument selects the bracketed form: (1, 2, 3) prints as "<1.000000,
  // 2.000000, 3.000000>", otherwise as "1.000000 2.000000 3.000000".
  std::snprintf(text, engine_natives::kVectorToStringLength,
                Int(a, 1) != 0 ? "<%f, %f, %f>" : "%f %f %f", v.x, v.y, v.z);
}

void NormalizeNative(Instance*, void** a, Variable* result) {
  float* const xyz = Floats(a, 0);
  if (xyz == nullptr) return;
  Vector3 v{xyz[0], xyz[1], xyz[2]};
  ResultFloat(result, Normalize(v));
  // The scaled vector goes back into the caller's own storage, while the native's result is the
  // length it had before.
  xyz[0] = v.x, xyz[1] = v.y, xyz[2] = v.z;
}

const struct {
  const char* name;
  ScriptContext::InternalMethod handler;
} kVectorMethods[] = {
    {"ToString", &ToString},
    {"Normalize", &NormalizeNative},
    {"Normalized",
     [](Instance*, void** a, Variable* r) { ResultVector3(r, Normalized(VectorArg(a, 0))); }},
    {"Length", [](Instance*, void** a, Variable* r) { ResultFloat(r, Length(VectorArg(a, 0))); }},
    {"LengthSq",
     [](Instance*, void** a, Variable* r) { ResultFloat(r, VectorArg(a, 0).SquaredSize()); }},
    {"VectorToAngles",
     [](Instance*, void** a, Variable* r) { ResultVector3(r, VectorToAngles(VectorArg(a, 0))); }},
    {"AnglesToVector",
     [](Instance*, void** a, Variable* r) { ResultVector3(r, AnglesToVector(VectorArg(a, 0))); }},
    {"VectorToYaw",
     [](Instance*, void** a, Variable* r) { ResultFloat(r, VectorToYaw(VectorArg(a, 0))); }},
    {"Multiply4",
     [](Instance*, void** a, Variable* r) {
       // The vector is argument 0 and the matrix argument 1, in all four multiply methods.
       ResultVector3(r, ValueArg<Matrix4>(a, 1).TransformPoint(VectorArg(a, 0)));
     }},
    {"Multiply3", [](Instance*, void** a,
                     Variable* r) { ResultVector3(r, ValueArg<Matrix3>(a, 1) * VectorArg(a, 0)); }},
    {"InvMultiply4",
     [](Instance*, void** a, Variable* r) {
       ResultVector3(r, InvMultiply4(VectorArg(a, 0), ValueArg<Matrix4>(a, 1)));
     }},
    {"InvMultiply3",
     [](Instance*, void** a, Variable* r) {
       ResultVector3(r, InvMultiply3(VectorArg(a, 0), ValueArg<Matrix3>(a, 1)));
     }},
};

// The static forms, called in the two-argument form.
const struct {
  // A separate table because these handlers take no instance; each passes through StaticMethod
  // when it is registered.
  const char* name;
  ScriptContext::InternalFunction handler;
} kStaticVectorMethods[] = {
    {"Distance",
     [](void** a, Variable* r) { ResultFloat(r, Length(VectorArg(a, 0) - VectorArg(a, 1))); }},
    {"DistanceSq",
     [](void** a, Variable* r) {
       ResultFloat(r, (VectorArg(a, 0) - VectorArg(a, 1)).SquaredSize());
     }},
    {"YawToVector", [](void** a, Variable* r) { ResultVector3(r, YawToVector(Float(a, 0))); }},
};

// --- Math3D (static methods, called in the two-argument form) ---------------------

const struct {
  const char* name;
  ScriptContext::InternalFunction handler;
} kMath3DMethods[] = {
    {"IntersectRaySphere",
     [](void** a, Variable* r) {
       ResultFloat(
           r, IntersectRaySphere(VectorArg(a, 0), VectorArg(a, 1), VectorArg(a, 2), Float(a, 3)));
     }},
    {"IntersectRayBox",
     [](void** a, Variable* r) {
       ResultFloat(
           r, IntersectRayBox(VectorArg(a, 0), VectorArg(a, 1), VectorArg(a, 2), VectorArg(a, 3)));
     }},
    {"YawPitchRollMatrix",
     [](void** a, Variable*) { StoreArg(a, 1, YawPitchRollMatrix(VectorArg(a, 0))); }},
    {"DirectionAndUpMatrix",
     [](void** a, Variable*) {
       Matrix3 m;
       m.SetDirectionAndUp(VectorArg(a, 0), VectorArg(a, 1));
       StoreArg(a, 2, m);
     }},
    {"MatrixMultiply4",
     [](void** a, Variable*) {
       // Both inputs are copied before the product is stored, so the output array may be the same
       // as either input.
       StoreArg(a, 2, Matrix34Multiply(ValueArg<Matrix4>(a, 0), ValueArg<Matrix4>(a, 1)));
     }},
    {"MatrixMultiply3",
     [](void** a, Variable*) {
       StoreArg(a, 2, Matrix33Multiply(ValueArg<Matrix3>(a, 0), ValueArg<Matrix3>(a, 1)));
     }},
    {"MatrixInvMultiply4",
     [](void** a, Variable*) {
       StoreArg(a, 2, MatrixInvMultiply4(ValueArg<Matrix4>(a, 0), ValueArg<Matrix4>(a, 1)));
     }},
    {"MatrixInvMultiply3",
     [](void** a, Variable*) {
       StoreArg(a, 2, MatrixInvMultiply3(ValueArg<Matrix3>(a, 0), ValueArg<Matrix3>(a, 1)));
     }},
    {"MatrixToQuat",
     [](void** a, Variable*) { StoreArg(a, 1, QuaternionFromMatrix(ValueArg<Matrix3>(a, 0))); }},
    {"QuatToMatrix",
     [](void** a, Variable*) {
       Matrix3 m;
       m.SetFromQuaternion(ValueArg<Quaternion>(a, 0));
       StoreArg(a, 1, m);
     }},
    {"MatrixToAngles",
     [](void** a, Variable*) { StoreArg(a, 1, MatrixToAngles(ValueArg<Matrix3>(a, 0))); }},
    {"QuatLerp",
     [](void** a, Variable*) {
       // The output is argument 0 here and in QuatMultiply, whereas the matrix methods take theirs
       // last. The blend is spherical, with argument 3 as the fraction.
       StoreArg(
           a, 0,
           QuaternionSlerp(ValueArg<Quaternion>(a, 1), ValueArg<Quaternion>(a, 2), Float(a, 3)));
     }},
    {"QuatMultiply",
     [](void** a, Variable*) {
       StoreArg(a, 0, QuatMultiply(ValueArg<Quaternion>(a, 1), ValueArg<Quaternion>(a, 2)));
     }},
    {"QuatToAngles",
     [](void** a, Variable*) { StoreArg(a, 1, QuatToAngles(ValueArg<Quaternion>(a, 0))); }},
};

// --- DbgUI: the server has no debug panels --------------------------------------

// The declared record of argument n, when the caller may write it.
const Variable* WritableArgument(int n) {
  ScriptContext* const context = ScriptContext::Current();
  const Variable* const declared =
      context != nullptr ? context->GetNativeArgType(static_cast<uint32_t>(n)) : nullptr;
  if (declared == nullptr || declared->IsStaticArray()) return nullptr;
  // A protected or constant variable is refused, as are a static array and a call without a
  // current script context, so the debug widgets below leave those untouched.
  return (declared->flags & (kVarProtected | kVarConst)) == 0 ? declared : nullptr;
}

// The value a debug panel edits follows its label.
constexpr int kEditedArgument = 1;

void DbgText(void** a, Variable*) {
  const char* const text = Text(a, 0);
  ShowScreenText(text, nullptr, text, false);
}

void DbgCheck(void** a, Variable*) {
  const Variable* const declared = WritableArgument(kEditedArgument);
  if (declared == nullptr || declared->Kind() != kKindInt) return;
  // The kind was checked first because the storage is written as an int. Any non-zero value
  // becomes 1, so 5 turns into 1 and 0 stays 0.
  if (int32_t* value = OutInt(a, kEditedArgument)) *value = *value != 0 ? 1 : 0;
}

void DbgInputText(void** a, Variable*) {
  const Variable* const declared = WritableArgument(kEditedArgument);
  if (declared == nullptr || declared->Kind() != kKindString) return;
  AssignText(a, kEditedArgument, "");
}

void DbgButton(void**, Variable* r) {
  // With no panel to click, a button always reports that it was not pressed.
  ResultInt(r, 0);
}

// Shared by every widget that needs no action; neither the arguments nor the result are touched.
void DbgNothing(void**, Variable*) {}

const struct {
  const char* name;
  ScriptContext::InternalFunction handler;
} kDebugUIMethods[] = {
    {"Text", &DbgText},
    {"Check", &DbgCheck},
    {"Combo", &DbgNothing},
    {"List", &DbgNothing},
    {"SliderFloat", &DbgNothing},
    {"InputText", &DbgInputText},
    {"Button", &DbgButton},
    {"Spacer", &DbgNothing},
    {"Panel", &DbgNothing},
    {"SameLine", &DbgNothing},
    {"SameSpot", &DbgNothing},
    {"BeginCleanupScope", &DbgNothing},
    {"EndCleanupScope", &DbgNothing},
    {"Begin", &DbgNothing},
    {"End", &DbgNothing},
};

}  // namespace

namespace engine_natives {

void RegisterMathMethods(ScriptContext& context) {
  // A script set without Math3D skips only this group; the vector methods below are still bound.
  if (Class* math = DeclaredClass(context, "Math3D")) {
    for (const auto& method : kMath3DMethods)
      context.RegisterInternalMethod(*math, method.name, StaticMethod(method.handler), false);
  }
  VarType* const vector = context.VectorType();
  // Without declared methods the built-in type has no group to bind.
  if (vector == nullptr || vector->Functions().empty()) return;
  for (const auto& method : kVectorMethods) {
    FunctionRecord* const function =
        context.RegisterInternalTypeMethod(*vector, method.name, method.handler);
    // Registration can answer null, so the record is tested before use. ToString gets its result
    // buffer prepared here at the same length the handler asks for.
    if (function != nullptr && std::strcmp(method.name, "ToString") == 0)
      NativeResultText(function->result, kVectorToStringLength);
  }
  for (const auto& method : kStaticVectorMethods)
    context.RegisterInternalTypeMethod(*vector, method.name, StaticMethod(method.handler));
}

void RegisterDebugUIMethods(ScriptContext& context) {
  Class* const debugUI = DeclaredClass(context, "DbgUI");
  // When the scripts declare no DbgUI there is nothing to attach the methods to, and the context
  // stays unchanged.
  if (debugUI == nullptr) return;
  for (const auto& method : kDebugUIMethods)
    context.RegisterInternalMethod(*debugUI, method.name, StaticMethod(method.handler), false);
}

}  // namespace engine_natives
}  // namespace zrn
