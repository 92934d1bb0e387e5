#pragma once
// The animation-physics agent every character of the newer animation
// generation owns. It joins an instance of the type's animation graph, a
// physics character controller and the commands that drive the graph:
// each step the commands write the graph's variables, the graph's root
// motion moves the controller, the controller's resolved transform moves
// the entity, and the binder hands the pose to the character's model.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include "core/math/matrix4.h"
#include "core/math/quaternion.h"
#include "animation/anim_block_stream.h"
#include "core/math/vector3.h"
#include "game/characters/animphys/anim_phys_agent_type.h"
#include "game/characters/animphys/anim_phys_binder.h"
#include "game/characters/animphys/anim_phys_command.h"
#include "src/physics/physics_character_ctrl.h"

class ObjectLandscape;

namespace zrn {
class CInputStream;
class COutputStream;
class Entity;
class IAnimGraphControl;
class PhysicsWorld;
}  // namespace zrn

namespace gamelib {

class AnimPhysStateWriter;

inline constexpr uint32_t kAnimPhysMaxCommands = 8;

// Mask bits of the saved state.
inline constexpr uint8_t kAnimPhysStateGraph = 1;
inline constexpr uint8_t kAnimPhysStatePlacement = 2;
inline constexpr uint8_t kAnimPhysStateMainCommand = 4;
inline constexpr uint8_t kAnimPhysStateCommandList = 8;

// The shapes a character moves with and the height of the box's floor
// above its feet (the step it climbs).
struct AnimPhysShapes {
  std::unique_ptr<btConvexShape> standing;
  std::unique_ptr<btConvexShape> raised;
  float minimumY = 0.0f;
  bool capsules = false;
};

// Minimum x, y, z then maximum x, y, z.
struct AnimPhysBox {
  Vector3 minimum;
  Vector3 maximum;
};

// The two capsules when the box's half widths differ by less than 0.01,
// else the two boxes.
AnimPhysShapes MakeAnimPhysShapes(const AnimPhysBox& box);

class AnimPhysAgent {
 public:
  // What a load hands a saved command type that differs from the main
  // command's; in this system it makes nothing, and the load fails.
  struct SLoadStateCommandCreator {
    virtual AnimPhysCommand* Create(AnimPhysAgent& agent, uint8_t type) { return nullptr; }

   protected:
    ~SLoadStateCommandCreator() = default;
  };

  // The type's graph must have loaded (AnimPhysAgentType::CanMakeAgents).
  AnimPhysAgent(const AnimPhysAgentType& type, zrn::Entity* owner);
  // An agent for the owner, or null (with one line naming the graph) when
  // the type's graph did not load: there is no graph to make it from.
  static std::unique_ptr<AnimPhysAgent> Create(const AnimPhysAgentType& type, zrn::Entity* owner);
  ~AnimPhysAgent();
  AnimPhysAgent(const AnimPhysAgent&) = delete;
  AnimPhysAgent& operator=(const AnimPhysAgent&) = delete;

  bool BindMesh(const zrn::Skeleton& mesh);
  // The controller for the owner at its transform, lifted onto the land
  // when it lies below it. False when the world makes none.
  bool CreatePhysics(zrn::PhysicsWorld& world, const ObjectLandscape* land, const AnimPhysBox& box, float mass,
                     int32_t layerMask, bool ray);
  bool SetAnimationInstanceByName(const char* name, float blendTime);

  // Returns the previous main command, which stays its caller's.
  AnimPhysCommand* SetMainCommand(AnimPhysCommand* command);
  // False, with one line, on a full list.
  bool AddCommand(AnimPhysCommand* command);
  void RemoveCommand(AnimPhysCommand* command);

  // One step; the post-physics result word.
  uint32_t Simulate(float dt, bool applyToEntity, Matrix4* out);
  // The step's root motion: the rotation turns the character in its own
  // frame, the translation moves it along the (new) facing, the
  // controller resolves the result. Without either the entity stays and
  // out gets its transform.
  void ApplyRootMotion(const AnimPhysPrePhysContext& context, bool applyToEntity, Matrix4* out);

  bool SaveState(zrn::COutputStream& stream, uint8_t mask) const;
  // A failed load changes nothing.
  bool LoadState(zrn::CInputStream& stream, SLoadStateCommandCreator& creator);

  void GetTransform(Matrix4& out) const;
  void SetPosition(const Vector3& position);
  void SetTransform(const Matrix4& transform);
  // The root rotation alone; the controller keeps its own.
  void SetOrientation(const Quaternion& orientation) { orientation_ = orientation; }
  void MoveTo(const Matrix4& desired, Matrix4& out);

  bool GetBoneTransform(int32_t bone, Matrix4& transform);
  bool FillModelMatrices(std::span<Matrix4> matrices, const AnimPhysModelSkeleton& skeleton, const void* model);

  float GetPhysicsParam() const;
  void SetPhysicsParam(float value);
  void SetPhysicsFlag(bool flag);

  const AnimPhysAgentType& Type() const { return *type_; }
  zrn::Entity* Owner() const { return owner_; }
  zrn::IAnimGraphControl* GraphControl() const { return control_; }
  zrn::IAnimSetInstance* AnimationInstance() const { return instance_.Get(); }
  AnimPhysAgentAnimBinderP3D* Binder() const { return binder_.get(); }
  // Null once the owner's body, and the controller with it, is gone.
  zrn::PhysicsCharacterCtrl* Controller() const;
  const AnimPhysShapes* Shapes() const { return shapes_.get(); }
  AnimPhysCommand* MainCommand() const { return mainCommand_; }
  std::span<AnimPhysCommand* const> Commands() const { return {commands_.data(), commandCount_}; }
  const Quaternion& Orientation() const { return orientation_; }
  const Vector3& Position() const { return position_; }
  float GraphTime() const { return graphTime_; }

  // Writes to graph variables by index; an unbound index is skipped.
  void SetIntVariable(uint16_t index, int32_t value);
  void SetFloatVariable(uint16_t index, float value);
  void SetBoolVariable(uint16_t index, bool value);
  int32_t GetIntVariable(uint16_t index) const;
  float GetFloatVariable(uint16_t index) const;
  bool GetBoolVariable(uint16_t index) const;
  // One entry per id in a step, the last value wins; an unbound id is skipped.
  void QueueCommand(int32_t id, int32_t value);

 private:
  void DestroyController();
  bool SaveGraphState(AnimPhysStateWriter& writer) const;

  const AnimPhysAgentType* type_;
  zrn::Entity* owner_;
  zrn::PhysicsCharacterCtrl* controller_ = nullptr;
  std::unique_ptr<AnimPhysShapes> shapes_;
  Quaternion orientation_;
  Vector3 position_;
  zrn::CountedRef<zrn::IAnimSetInstance> instance_;
  zrn::IAnimGraphControl* control_ = nullptr;
  std::unique_ptr<AnimPhysAgentAnimBinderP3D> binder_;
  float graphTime_ = 0.0f;
  AnimPhysCommand* mainCommand_ = nullptr;
  std::array<AnimPhysCommand*, kAnimPhysMaxCommands> commands_{};
  uint32_t commandCount_ = 0;
  // The graph's part of a saved or loaded state when it cannot be written
  // or read in place, kept between calls: a state recorded and replayed
  // every frame then allocates nothing once these have grown. An agent is
  // saved and loaded on its World's thread.
  mutable zrn::AnimBlockWriter graphStateOut_;
  std::vector<uint8_t> graphStateIn_;
};

}  // namespace gamelib
