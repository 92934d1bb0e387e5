/*
 * Lets tests run code that uses the physics and then check which calls it made and with what
 * arguments. FakePhysicsLayer ties the parts together: it owns the log, the manager, the world and
 * a landscape, and puts them in the process-wide places where the code under test looks. Shapes,
 * joints and collision blocks are handles whose storage stays until their maker goes, while
 * separate live sets record which have been destroyed. Controllers belong to the test and entities
 * only borrow them, so they must be taken back before the entities are destroyed.
 */
#pragma once
// Recording stand-ins for the physics layer: every call the physics natives
// make is written to one shared call log as text, and each answer is
// whatever the test put in the fake.

#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/physics/vehicle_wheels.h"
#include "src/base_world/landscape.h"
#include "src/physics/physics_joint.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_world.h"
#include "src/physics/collision_filter.h"
#include "src/physics/model_geometry.h"
#include "src/physics/physics_material.h"
#include "tests/src/script/engine/world_fakes.h"

namespace zrn {

namespace test {

// Lines stay in call order across all the fakes that share the log, so a test can also check the
// sequence between different objects.
class CallLog {
 public:
  // The attribute counts the implicit this as argument 1, hence format is 2 and the first value 3.
  // It lets the compiler check the values against the format at each call.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // vsnprintf cuts a longer line to 511 characters and still ends it with a zero, so an
    // oversized call is logged shortened.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    calls_.emplace_back(line);
  }
  const std::vector<std::string>& Calls() const { return calls_; }
  // Answers a copy, and an empty string for an empty log, because back() on an empty vector is
  // undefined.
  std::string Last() const { return calls_.empty() ? std::string() : calls_.back(); }
  void Clear() { calls_.clear(); }

 private:
  std::vector<std::string> calls_;
};

inline std::string Text(const Vector3& v) {
  char text[96];
  // %g keeps six significant digits and drops trailing zeros, so (1, 0.5, -3) is written as "(1
  // 0.5 -3)". Expected log texts have to be written the same way.
  std::snprintf(text, sizeof text, "(%g %g %g)", v.x, v.y, v.z);
  return text;
}

// The four rows follow each other in order without a separator, each in its own brackets.
inline std::string Text(const PhysicsTransform& t) {
  return Text(t.rows[0]) + Text(t.rows[1]) + Text(t.rows[2]) + Text(t.rows[3]);
}

class FakePhysicsMaterial final : public PhysicsMaterial {
 public:
  explicit FakePhysicsMaterial(const char* name) : PhysicsMaterial(name) {}
  // The references others hold beside the maker's own.
  int32_t References() const { return RefCount() - 1; }
};

// Answers every controller query with the values the test sets; records
// every change.
class FakeController final : public PhysicsController, public VehicleWheels {
 public:
  // The log is kept by reference and must outlive the controller.
  explicit FakeController(CallLog& log, bool vehicle = false) : log_(log), vehicle_(vehicle) {}

  // kBullet is always confirmed; any other type only for a controller made with vehicle set. The
  // wheel methods exist either way, so this answer is what sets a vehicle apart.
  bool IsOfType(PhysicsControllerType type) const override {
    return type == PhysicsControllerType::kBullet || vehicle_;
  }
  Entity* Owner() const override { return owner; }
  void SetVelocity(const Vector3& v) override { log_.Add("SetVelocity%s", Text(v).c_str()); }
  Vector3 GetVelocity() const override { return velocity; }
  // The point goes to the log, but the answer is the same velocity for every point. Logging from a
  // const method works because log_ is a reference, and constness does not reach through it.
  Vector3 GetVelocityAt(const Vector3& p) const override {
    log_.Add("GetVelocityAt%s", Text(p).c_str());
    return velocity;
  }
  void SetSleepingThresholds(float l, float a) override {
    log_.Add("SetSleepingThresholds %g %g", l, a);
  }
  void SetLinearFactor(const Vector3& v) override {
    log_.Add("SetLinearFactor%s", Text(v).c_str());
  }
  void SetDamping(float l, float a) override { log_.Add("SetDamping %g %g", l, a); }
  bool SetActive(int32_t mode) override {
    log_.Add("SetActive %d", mode);
    return answer;
  }
  bool IsActive() const override { return answer; }
  bool SetDynamic(bool d) override {
    log_.Add("SetDynamic %d", d ? 1 : 0);
    return answer;
  }
  bool IsDynamic() const override { return answer; }
  bool EnableGravity(bool e) override {
    log_.Add("EnableGravity %d", e ? 1 : 0);
    return answer;
  }
  void SetMass(float m) override { log_.Add("SetMass %g", m); }
  float GetMass() const override { return mass; }
  void SetInertiaTensorV(const Vector3& v) override {
    log_.Add("SetInertiaTensorV%s", Text(v).c_str());
  }
  void SetInertiaTensorM(const PhysicsTransform& t) override {
    log_.Add("SetInertiaTensorM%s", Text(t).c_str());
  }
  Vector3 GetCenterOfMass() const override { return centerOfMass; }
  void SetInteractionLayer(int32_t mask, int32_t child) override {
    log_.Add("SetInteractionLayer %d %d", mask, child);
  }
  // This query is logged, unlike most others, because the child index would otherwise leave no
  // trace: the answer is the same layer for every child.
  int32_t GetInteractionLayer(int32_t child) const override {
    log_.Add("GetInteractionLayer %d", child);
    return layer;
  }
  void ApplyForce(const Vector3& f) override { log_.Add("ApplyForce%s", Text(f).c_str()); }
  void ApplyForceAt(const Vector3& p, const Vector3& f) override {
    log_.Add("ApplyForceAt point%s force%s", Text(p).c_str(), Text(f).c_str());
  }
  void ApplyTorque(const Vector3& t) override { log_.Add("ApplyTorque%s", Text(t).c_str()); }
  void ApplyImpulse(const Vector3& i, bool wake) override {
    log_.Add("ApplyImpulse%s wake %d", Text(i).c_str(), wake ? 1 : 0);
  }
  void ApplyImpulseAt(const Vector3& p, const Vector3& i) override {
    log_.Add("ApplyImpulseAt point%s impulse%s", Text(p).c_str(), Text(i).c_str());
  }
  void SetAngularVelocity(const Vector3& v) override {
    log_.Add("SetAngularVelocity%s", Text(v).c_str());
  }
  Vector3 GetAngularVelocity() const override { return angularVelocity; }

  bool AddWheel(const Vector3& c, const Vector3& d, const Vector3& a, float radius,
                const VehicleTuning* tuning, PhysicsMaterial& material) override {
    // The tuning is written by to_string with six decimals, such as "20.000000/6000.000000", while
    // the radius uses %g. The temporary string behind c_str() lives until the whole Add call has
    // finished, so the pointer stays valid while the line is formatted.
    log_.Add("AddWheel%s%s%s %g tuning %s material %s", Text(c).c_str(), Text(d).c_str(),
             Text(a).c_str(), radius,
             tuning != nullptr ? (std::to_string(tuning->suspensionStiffness) + "/" +
                                  std::to_string(tuning->maxSuspensionForce))
                                     .c_str()
                               : "none",
             material.Name().c_str());
    return true;
  }
  void ApplyEngineForce(int32_t w, float f) override { log_.Add("ApplyEngineForce %d %g", w, f); }
  void SetBrake(int32_t w, float b) override { log_.Add("SetBrake %d %g", w, b); }
  void SetSteering(int32_t w, float a) override { log_.Add("SetSteering %d %g", w, a); }
  // The four wheel readings are fixed and all different, so a caller that asks for the wrong one
  // gets a visibly wrong number. The wheel index has no effect on them.
  float GetSteering(int32_t) const override { return 1.5f; }
  float GetWheelAngle(int32_t) const override { return 2.5f; }
  float GetWheelAngularVelocity(int32_t) const override { return 3.5f; }
  float GetWheelSuspensionLength(int32_t) const override { return 4.5f; }
  // The index comes back as x, so wheel 3 gives (3, 0, 1) and shows which wheel was asked for.
  Vector3 GetWheelEndPosition(int32_t w) const override { return {float(w), 0, 1}; }
  Entity* HasWheelContact(int32_t) const override { return answer ? owner : nullptr; }
  int32_t GetWheelCount() const override { return 1; }
  // Without a contact set by the test this answers false and leaves the output as it was;
  // otherwise the whole struct is copied.
  bool GetWheelContact(int32_t, WheelContact& contact) const override {
    if (!wheelContact) return false;
    contact = *wheelContact;
    return true;
  }

  // One switch answers SetActive, IsActive, SetDynamic, IsDynamic and EnableGravity, and decides
  // whether HasWheelContact gives the owner. The setters do not change it, so SetDynamic(false) is
  // still followed by IsDynamic() true unless the test sets it.
  bool answer = true;
  float mass = 0.0f;
  int32_t layer = 0;
  Vector3 velocity;
  Vector3 angularVelocity;
  Vector3 centerOfMass;
  Entity* owner = nullptr;
  // Borrowed: the test keeps the contact alive for as long as it is set here.
  const WheelContact* wheelContact = nullptr;

 private:
  CallLog& log_;
  bool vehicle_;
};

// Settings go to the log and are not stored, so the readings are constants that no setter moves.
// They differ from each other (0.5, 0.25, 0.75) to tell the getters apart.
class FakeJoint final : public PhysicsJoint {
 public:
  explicit FakeJoint(CallLog& log) : log_(log) {}
  void HingeSetLimit(float l, float h, float s, float b, float r) override {
    log_.Add("HingeSetLimit %g %g %g %g %g", l, h, s, b, r);
  }
  void HingeSetAxis(const Vector3& a) override { log_.Add("HingeSetAxis%s", Text(a).c_str()); }
  void HingeEnableAngularMotor(bool e, float i) override {
    log_.Add("HingeEnableAngularMotor %d %g", e ? 1 : 0, i);
  }
  void HingeSetMotorTarget(float a, float t) override {
    log_.Add("HingeSetMotorTarget %g %g", a, t);
  }
  float HingeAngle() const override { return 0.5f; }
  void ConeTwistSetAngularOnly(bool a) override {
    log_.Add("ConeTwistSetAngularOnly %d", a ? 1 : 0);
  }
  void ConeTwistSetLimit(int32_t i, float v) override { log_.Add("ConeTwistSetLimit %d %g", i, v); }
  void ConeTwistSetLimits(float a, float b, float c, float d, float e, float f) override {
    log_.Add("ConeTwistSetLimits %g %g %g %g %g %g", a, b, c, d, e, f);
  }
  void SixDofSetLinearLimits(const Vector3& l, const Vector3& u) override {
    log_.Add("SixDofSetLinearLimits%s%s", Text(l).c_str(), Text(u).c_str());
  }
  void SixDofSetAngularLimits(const Vector3& l, const Vector3& u) override {
    log_.Add("SixDofSetAngularLimits%s%s", Text(l).c_str(), Text(u).c_str());
  }
  void SixDofSetLimit(int32_t a, float l, float h) override {
    log_.Add("SixDofSetLimit %d %g %g", a, l, h);
  }
  void SixDofEnableSpring(int32_t a, bool e) override {
    log_.Add("SixDofEnableSpring %d %d", a, e ? 1 : 0);
  }
  void SixDofSetStiffness(int32_t a, float s) override {
    log_.Add("SixDofSetStiffness %d %g", a, s);
  }
  void SixDofSetDamping(int32_t a, float d) override { log_.Add("SixDofSetDamping %d %g", a, d); }
  void SliderSetLinearLimits(float l, float u) override {
    log_.Add("SliderSetLinearLimits %g %g", l, u);
  }
  void SliderSetAngularLimits(float l, float u) override {
    log_.Add("SliderSetAngularLimits %g %g", l, u);
  }
  void SliderSetGroup(SliderGroup g, float s, float r, float d) override {
    // The enum is logged by its number, so expected texts depend on the values of the SliderGroup
    // enumerators. The motor methods below do the same with SliderMotor.
    log_.Add("SliderSetGroup %d %g %g %g", static_cast<int>(g), s, r, d);
  }
  void SliderEnableMotor(SliderMotor m, bool e) override {
    log_.Add("SliderEnableMotor %d %d", static_cast<int>(m), e ? 1 : 0);
  }
  void SliderSetMotorVelocity(SliderMotor m, float v) override {
    log_.Add("SliderSetMotorVelocity %d %g", static_cast<int>(m), v);
  }
  void SliderSetMotorMaxForce(SliderMotor m, float f) override {
    log_.Add("SliderSetMotorMaxForce %d %g", static_cast<int>(m), f);
  }
  float SliderLinearPosition() const override { return 0.25f; }
  float SliderAngularPosition() const override { return 0.75f; }

 private:
  CallLog& log_;
};

class FakePhysicsManager final : public PhysicsManager {
 public:
  explicit FakePhysicsManager(CallLog& log) : log_(log) {}
  // Gives up the references the manager took by creating the materials. References that others
  // hold are not affected.
  ~FakePhysicsManager() override { ForgetMaterials(); }
  btCollisionShape* CreateBoxShape(const Vector3& size) override {
    log_.Add("CreateBoxShape%s", Text(size).c_str());
    return Make();
  }
  btCollisionShape* CreateSphereShape(float radius) override {
    log_.Add("CreateSphereShape %g", radius);
    return Make();
  }
  btCollisionShape* CreateCapsuleShape(float radius, const Vector3& extent) override {
    log_.Add("CreateCapsuleShape %g%s", radius, Text(extent).c_str());
    return Make();
  }
  // The call is logged even for a shape that is not live, so a second destruction shows up as a
  // second line. Only the live entry goes; the byte stays in shapes_, so its address cannot come
  // back for a later shape and an old handle stays recognizable as dead.
  void DestroyShape(btCollisionShape* shape) override {
    log_.Add("DestroyShape");
    live_.erase(shape);
  }
  bool IsLiveShape(const btCollisionShape* shape) const override { return live_.count(shape) != 0; }
  // Searches in the order of adding, so the first of two materials with the same name wins. A hit
  // adds a reference that the caller must release; a miss gives null and is not logged.
  PhysicsMaterial* FindMaterial(std::string_view name) override {
    for (FakePhysicsMaterial* material : materials_) {
      if (material->Name() == name) {
        material->AddRef();
        return material;
      }
    }
    return nullptr;
  }
  // The caller owes one Release here as well. defaultMaterial is a member and not allocated with
  // new, so the manager's own reference must stay untouched.
  PhysicsMaterial* GetDefaultMaterial() override {
    defaultMaterial.AddRef();
    return &defaultMaterial;
  }
  // The manager keeps the creation reference. After ForgetMaterials the returned reference may be
  // used only while someone else still holds the material.
  FakePhysicsMaterial& AddMaterial(const char* name) {
    materials_.push_back(new FakePhysicsMaterial(name));
    return *materials_.back();
  }
  // The manager knows no material by name any more.
  void ForgetMaterials() {
    // Each reference is released before the list is cleared, since the list holds plain pointers
    // and clearing alone would release nothing. FindMaterial then answers null for every name.
    for (FakePhysicsMaterial* material : materials_) material->Release();
    materials_.clear();
  }

  FakePhysicsMaterial defaultMaterial{"default"};

 private:
  btCollisionShape* Make() {
    shapes_.push_back(std::make_unique<char>());
    // The address of a one-byte allocation serves as the handle. It is unique because the byte
    // stays allocated, and it must not be dereferenced as a shape.
    auto* const shape = reinterpret_cast<btCollisionShape*>(shapes_.back().get());
    live_.insert(shape);
    return shape;
  }
  CallLog& log_;
  std::vector<FakePhysicsMaterial*> materials_;
  // Handles only: the natives never look inside a shape.
  std::vector<std::unique_ptr<char>> shapes_;
  std::set<const btCollisionShape*> live_;
};

// A world whose bodies are the services' controllers.
class FakePhysicsWorld final : public PhysicsWorld {
 public:
  FakePhysicsWorld(CallLog& log, FakePhysicsManager& manager) : log_(log), manager_(manager) {}

  PhysicsManager* GetManager() const override { return &manager_; }
  // Like every body creator here it answers made, which is null until the test sets it, so a
  // failed creation is the default.
  PhysicsController* CreateGhostBody(Entity*, const GeometryElement*, int32_t, int32_t) override {
    log_.Add("CreateGhostBody");
    return made;
  }
  PhysicsController* CreateStaticBodyFromGeometry(Entity*, ObjectGeometry* geometry, int32_t mask) override {
    // Geometry is told apart by address only: the world's own token is logged as "model", anything
    // else, null included, as "other".
    log_.Add("CreateStaticBodyFromGeometry %s %d", geometry == ModelGeometry() ? "model" : "other", mask);
    return made;
  }
  PhysicsController* CreateDynamicBodyFromGeometry(Entity*, ObjectGeometry* geometry, float mass,
                                                   int32_t mask) override {
    log_.Add("CreateDynamicBodyFromGeometry %s %g %d", geometry == ModelGeometry() ? "model" : "other", mass,
             mask);
    return made;
  }
  PhysicsController* CreateStaticBody(Entity*, const GeometryElement* elements, int32_t count) override {
    Record("CreateStaticBody", elements, count);
    return made;
  }
  PhysicsController* CreateDynamicBody(Entity*, const GeometryElement* elements, int32_t count,
                                       const Vector3& centerOfMass, float mass) override {
    Record("CreateDynamicBody", elements, count);
    // A dynamic body from elements writes two lines, for example "CreateDynamicBody 2" and then
    // "centre(0 0 0) mass 5". Last() therefore shows the centre and mass, not the count.
    log_.Add("centre%s mass %g", Text(centerOfMass).c_str(), mass);
    return made;
  }
  void RemoveBody(Entity*) override { log_.Add("RemoveBody"); }
  PhysicsCollisionBlock* BlockCollisionChild(Entity*, int32_t child, Entity*) override {
    log_.Add("BlockCollisionChild %d", child);
    return MakeBlock();
  }
  PhysicsCollisionBlock* BlockCollision(Entity*, Entity*) override {
    log_.Add("BlockCollision");
    return MakeBlock();
  }
  void UnblockCollision(PhysicsCollisionBlock*& block) override {
    // Only a live block leaves a line, so unblocking null or the same block twice adds nothing to
    // the log. The caller's pointer is cleared in either case.
    if (liveBlocks_.erase(block) != 0) log_.Add("UnblockCollision");
    block = nullptr;
  }
  int32_t GetNumDynamicBodies() const override { return static_cast<int32_t>(bodies.size()); }
  PhysicsController* GetDynamicController(int32_t index) const override {
    log_.Add("GetDynamicController %d", index);
    // at() throws std::out_of_range for an index beyond the list. A negative index turns into a
    // huge size_t and throws too, after the call has been logged.
    return bodies.at(static_cast<size_t>(index));
  }
  void Advance(float seconds) override { log_.Add("Advance %g", seconds); }
  bool SetOwner(BaseWorld*) override { return true; }
  void Settle(float seconds) override { log_.Add("Settle %g", seconds); }
  void SetGravity(const Vector3& g) override { log_.Add("SetGravity%s", Text(g).c_str()); }
  Vector3 GetGravity() const override { return {}; }
  void SetLayerInteraction(bool enable, uint32_t a, uint32_t b) override {
    log_.Add("SetLayerInteraction %d %u %u", enable ? 1 : 0, a, b);
  }
  PhysicsJoint* JointCreateHinge(PhysicsController&, PhysicsController&, const Vector3& pa,
                                 const Vector3& aa, const Vector3& pb, const Vector3& ab,
                                 bool noCollision) override {
    // The log holds pivots, axes and the flag but not the two bodies, whose parameters are
    // unnamed. A swap of the bodies shows only through their pivots and axes.
    log_.Add("JointCreateHinge%s%s%s%s %d", Text(pa).c_str(), Text(aa).c_str(), Text(pb).c_str(),
             Text(ab).c_str(), noCollision ? 1 : 0);
    return MakeJoint();
  }
  PhysicsJoint* JointCreateHinge2(PhysicsController&, PhysicsController&, const PhysicsTransform& a,
                                  const PhysicsTransform& b, bool n) override {
    return Frames("JointCreateHinge2", a, b, n);
  }
  PhysicsJoint* JointCreateSlider(PhysicsController&, PhysicsController&, const PhysicsTransform& a,
                                  const PhysicsTransform& b, bool n) override {
    return Frames("JointCreateSlider", a, b, n);
  }
  PhysicsJoint* JointCreateBallSocket(PhysicsController&, PhysicsController&, const Vector3& a,
                                      const Vector3& b, bool n) override {
    log_.Add("JointCreateBallSocket%s%s %d", Text(a).c_str(), Text(b).c_str(), n ? 1 : 0);
    return MakeJoint();
  }
  PhysicsJoint* JointCreateFixed(PhysicsController&, PhysicsController&, const Vector3& a,
                                 const Vector3& b, bool n) override {
    log_.Add("JointCreateFixed%s%s %d", Text(a).c_str(), Text(b).c_str(), n ? 1 : 0);
    return MakeJoint();
  }
  PhysicsJoint* JointCreateConeTwist(PhysicsController&, PhysicsController&,
                                     const PhysicsTransform& a, const PhysicsTransform& b,
                                     bool n) override {
    return Frames("JointCreateConeTwist", a, b, n);
  }
  PhysicsJoint* JointCreate6DOF(PhysicsController&, PhysicsController&, const PhysicsTransform& a,
                                const PhysicsTransform& b, bool n) override {
    return Frames("JointCreate6DOF", a, b, n);
  }
  PhysicsJoint* JointCreate6DOFSpring(PhysicsController&, PhysicsController&,
                                      const PhysicsTransform& a, const PhysicsTransform& b,
                                      bool n) override {
    return Frames("JointCreate6DOFSpring", a, b, n);
  }
  // Unlike UnblockCollision this logs every call, live joint or not. The caller's pointer becomes
  // null, while the joint object stays in joints_, so another copy of the pointer can still be
  // passed to IsLiveJoint, which then answers false.
  void JointDestroy(PhysicsJoint*& joint) override {
    log_.Add("JointDestroy");
    liveJoints_.erase(joint);
    joint = nullptr;
  }
  bool IsLiveJoint(const PhysicsJoint* joint) const override {
    // The set is keyed by non-const pointers, so the const has to be cast off for the lookup. The
    // joint itself is not touched.
    return liveJoints_.count(const_cast<PhysicsJoint*>(joint)) != 0;
  }

  // The geometry the test's model has.
  ObjectGeometry* ModelGeometry() { return reinterpret_cast<ObjectGeometry*>(&geometryToken_); }

  // What the body creators answer.
  PhysicsController* made = nullptr;
  // Borrowed controllers; their position in this list is the index GetDynamicController takes.
  std::vector<PhysicsController*> bodies;
  // The elements of the last body made from them, materials by name.
  std::vector<GeometryElement> definitions;
  // Entry n belongs to definitions[n] and is empty where the element had no material. The names
  // are copied as text because the material pointers in definitions may no longer be valid once
  // the caller has released its references.
  std::vector<std::string> definitionMaterials;

 private:
  void Record(const char* what, const GeometryElement* d, int32_t count) {
    log_.Add("%s %d", what, count);
    // assign replaces what an earlier body left, so both lists describe the latest call only. With
    // a count of 0 both end up empty.
    definitions.assign(d, d + count);
    definitionMaterials.clear();
    for (int32_t n = 0; n < count; ++n)
      definitionMaterials.emplace_back(d[n].material != nullptr ? d[n].material->Name() : "");
  }
  PhysicsCollisionBlock* MakeBlock() {
    // The block is made without entities and serves purely as an identity; what was blocked can be
    // seen only in the log.
    blocks_.push_back(std::make_unique<PhysicsCollisionBlock>(nullptr, -1, nullptr));
    liveBlocks_.insert(blocks_.back().get());
    return blocks_.back().get();
  }
  PhysicsJoint* Frames(const char* what, const PhysicsTransform& a, const PhysicsTransform& b,
                       bool n) {
    // Shared by the joints that are described by two frames. The frames are separated by a space
    // here, while the vectors of the hinge, ball socket and fixed joints follow each other without
    // one.
    log_.Add("%s %s %s %d", what, Text(a).c_str(), Text(b).c_str(), n ? 1 : 0);
    return MakeJoint();
  }
  PhysicsJoint* MakeJoint() {
    // The joint writes to the world's log, so its settings appear after its creation line in the
    // order they were made.
    joints_.push_back(std::make_unique<FakeJoint>(log_));
    liveJoints_.insert(joints_.back().get());
    return joints_.back().get();
  }
  CallLog& log_;
  FakePhysicsManager& manager_;
  std::vector<std::unique_ptr<PhysicsCollisionBlock>> blocks_;
  // Tells which blocks are still in force, while blocks_ keeps the memory of all of them.
  // liveJoints_ and joints_ divide the work in the same way.
  std::set<PhysicsCollisionBlock*> liveBlocks_;
  std::vector<std::unique_ptr<FakeJoint>> joints_;
  std::set<PhysicsJoint*> liveJoints_;
  // Only its address matters: it stands for the model geometry, and the value is never read.
  char geometryToken_ = 0;
};

// The physics as the natives find it, installed for the fake's lifetime:
// entities whose physics and visual model the test gives, a landscape with
// the physics world and the process's physics manager.
class FakePhysicsLayer {
 public:
  // The world is in the landscape before the landscape is installed, and current_ is set before
  // the geometry source, because GeometryOf reads it. The places used are process-wide, so only
  // one layer may exist at a time.
  FakePhysicsLayer() : manager(log), world(log, manager) {
    landscape.physics = &world;
    SetLandscape(&landscape);
    manager.RegisterGlobal();
    current_ = this;
    InstallModelGeometrySource(&GeometryOf);
  }
  ~FakePhysicsLayer() {
    // The geometry source goes first, so that nothing asks GeometryOf while the rest is being
    // taken down. Controllers still lent out are not taken back here; the test has to call
    // ReturnAll itself.
    InstallModelGeometrySource(nullptr);
    current_ = nullptr;
    SetLandscape(nullptr);
  }
  // The landscape points to the world, the manager and world refer to the log, and current_ holds
  // this address. A copy would keep pointing into the original.
  FakePhysicsLayer(const FakePhysicsLayer&) = delete;
  FakePhysicsLayer& operator=(const FakePhysicsLayer&) = delete;

  // The entity holds the test's controller until ReturnAll.
  void Give(Entity& entity, PhysicsController* controller) {
    // The earlier controller has to be taken out first, as the entity holds it in a unique_ptr and
    // would delete the test's object on replacing it. With a null controller the call is just a
    // Return.
    Return(entity);
    if (controller == nullptr) return;
    // The unique_ptr owns the controller in form only. Return must release it again before the
    // entity is destroyed, or the test's object would be deleted.
    entity.SetPhysicsController(std::unique_ptr<PhysicsController>(controller));
    given.insert(&entity);
  }
  void Return(Entity& entity) {
    // An entity without a lent controller is left alone, so calling this twice does no harm.
    // Removing the entry here is also what lets the loop in ReturnAll come to an end.
    if (given.erase(&entity) == 0) return;
    // The controller stays the test's.
    static_cast<void>(entity.TakePhysicsController().release());
  }
  // Takes the test's controllers back before the entities go.
  void ReturnAll() {
    while (!given.empty()) Return(**given.begin());
  }
  // All entities given a model share the same one, and its address is what GeometryOf recognizes.
  void GiveModel(Entity& entity) { ShowFakeVisual(entity).model = &model; }
  // With false the landscape stays installed but has no physics world, while the manager remains
  // registered.
  void SetWorldPresent(bool present) { landscape.physics = present ? &world : nullptr; }

  // Declared before manager and world because both take a reference to it: members are built in
  // this order and destroyed in reverse, so the log outlives its users.
  CallLog log;
  // The manager leaves the process's slot when it goes.
  FakePhysicsManager manager;
  FakePhysicsWorld world;
  // Plain pointers to the entities that currently hold a lent controller. Each entity must still
  // exist when its controller is taken back.
  std::set<Entity*> given;
  FakeWorld landscape;
  VisualModel model;

 private:
  // The test's model has the world's model geometry, no other has one.
  static ObjectGeometry* GeometryOf(VisualModel& of, int32_t) {
    // The model is compared by address, and the second argument plays no part. Without a layer the
    // answer is null for every model.
    return current_ != nullptr && &of == &current_->model ? current_->world.ModelGeometry() : nullptr;
  }
  // GeometryOf is static and receives no layer, so it finds the current one through this pointer.
  static inline FakePhysicsLayer* current_ = nullptr;
};

}  // namespace test
}  // namespace zrn
