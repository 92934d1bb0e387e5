#pragma once
// Where a material value bound to a script variable or constant is read: the
// source record a value carries, the script instance of the object being
// drawn, and that object as the material classes see it.
//
// A source outlives every material value bound to it (script variables and
// constants live as long as their script).

#include <array>
#include <cstdint>

namespace zrn {

class Texture;

// The source record of a bound value.
struct ValueSource {
  static constexpr uint32_t kMemberVariable = 0x8;  // of the object being drawn
  static constexpr uint32_t kReference = 0x40;

  uint32_t flags = 0;
  // Bits 12 to 15: the value kind (3 float, 4 vector, 1 packed int,
  // 2 float array, 5 vector array, 6 int).
  uint32_t kindWord = 0;
  // A member variable: its index in the instance's class and its expected type.
  int32_t variableIndex = -1;
  int32_t expectedType = 0;
  // Where the value lies inside the variable's storage, in 4-byte units.
  int32_t dataOffset = 0;
  // A global variable or constant: its storage.
  const void* storage = nullptr;
  // A resource-name source: its text.
  const char* text = nullptr;
  // The floats the storage holds from the data offset on; 0: as many as
  // the value read needs. A wider read takes its defaults past them.
  uint32_t floatCount = 0;

  uint32_t ValueKind() const { return (kindWord >> 12) & 0xF; }
};

enum SourceValueKind : uint32_t {
  kSourcePackedInt = 1,
  kSourceFloatArray = 2,
  kSourceFloat = 3,
  kSourceVector = 4,
  kSourceVectorArray = 5,
  kSourceInt = 6,
};

// The script instance of an object: its class's member variables.
class ScriptInstanceView {
 public:
  virtual ~ScriptInstanceView() = default;
  virtual int32_t VariableCount() const = 0;
  virtual int32_t VariableType(int32_t index) const = 0;
  virtual const void* VariableStorage(int32_t index) const = 0;
};

// What draws itself when its material's class hands over the draw.
class MaterialDrawable {
 public:
  virtual ~MaterialDrawable() = default;
  virtual void Draw(int32_t context) = 0;
};

// The object a class draws: its script instance, its time for animated
// textures, its nearest cube and its render targets.
class MaterialDrawObject {
 public:
  virtual ~MaterialDrawObject() = default;
  // What draws this item itself; none for an item of plain geometry.
  virtual MaterialDrawable* Drawable() const { return nullptr; }
  virtual const ScriptInstanceView* ScriptInstance() const { return nullptr; }
  virtual float Time() const { return 0.0f; }
  virtual Texture* NearestCube() const { return nullptr; }
  virtual Texture* RenderTarget(int32_t index) const { return nullptr; }
  // The object's draw flags; 0x80 asks for its scissor rectangle.
  virtual uint32_t DrawFlags() const { return 0; }
  // The object's transform, 16 floats of a 4x4 matrix; null: none.
  virtual const float* Transform() const { return nullptr; }
  // x, y, width and height of the scissor rectangle in pixels.
  virtual std::array<float, 4> ScissorRect() const { return {}; }
};

}  // namespace zrn
