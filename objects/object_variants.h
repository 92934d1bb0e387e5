#pragma once
// The light variants of Object: without a type, with a type, with a
// colour, and bent by the wind.

#include <cmath>
#include <cstdint>

#include "objects/object.h"

// A plain landscape object: a model and no type.
class ObjectPlain : public Object {
 public:
  ObjectPlain(LODShape* shape, const CreationRecord& record) : Object(shape, record, true) {}
  size_t MemorySize() const override { return sizeof(ObjectPlain); }
};

// An object with a configuration type, whose visual state the type makes.
class ObjectTyped : public Object {
 public:
  ObjectTyped(LODShape* shape, ObjectType* type, const CreationRecord& record);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ObjectTyped || Object::IsKindOf(kind);
  }
  float GetFeatureSize() const override;
  size_t MemorySize() const override { return sizeof(ObjectTyped); }

  // The proxies are the type's.
  int32_t GetProxyCount(int32_t level) const override;
  Object* GetProxy(int32_t level, int32_t index, LODShape*& shape, Matrix4& transform,
                   const Matrix4& parentTransform) const override;
  Matrix4 GetProxyTransform(int32_t level, int32_t index, const Matrix4& proxyTransform,
                            const Matrix4& parentTransform) const override;
  bool HasProxies() const override { return GetProxyCount(0) > 0; }
  bool HasProxiesInLevel(int32_t level) const override;
  bool PreloadProxies(int32_t level, float distance, bool withTextures) const override;
  int32_t CountProxyPrimitives(int32_t level, float squaredDistance, int32_t depth) const override;
  // Hands the level's proxies worth drawing to the scene's draw list, each
  // at its level, skipping hidden ones and, while the occlusion test is
  // active, those inside an occluder box of the model.
  void PrepareProxiesForDrawing(const Object* parent, int32_t pass, const Shape* instance, const Matrix4& transform,
                                int32_t level, int32_t flags, const ObjectDrawParameters& parameters) const override;
};

// An object drawn in a colour of its own, whose model levels are never
// streamed out.
class ObjectColored : public Object {
 public:
  ObjectColored(LODShape* shape, const CreationRecord& record);

  const Color& GetColor() const override { return color_; }
  virtual void SetColor(const Color& color) { color_ = color; }
  uint32_t GetShapeFlags() const override { return Object::GetShapeFlags() | extraFlags_; }
  uint32_t AdjustSpecialFlags(uint32_t flags) const override { return flags | extraFlags_; }
  // Always drawn through a copy of the level.
  bool IsStaticLevel(int32_t, bool) const override { return false; }
  uint32_t ExtraFlags() const { return extraFlags_; }
  void SetExtraFlags(uint32_t flags) { extraFlags_ = flags; }
  size_t MemorySize() const override { return sizeof(ObjectColored); }

 private:
  Color color_{1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t extraFlags_ = 0;
};

// How the wind bends an object.
struct WindAnimParams {
  float stiffness = 0.0f;
  float bend = 0.0f;
  float waveRate = 0.0f;
  float waveAmplitude = 0.0f;
  int32_t flag = 0;
  // The square root of (0.2 wave rate)^2 + (wave rate + wave amplitude)^2.
  float derived = 0.0f;
};

WindAnimParams MakeWindAnimParams(float stiffness, float bend, float waveRate, float waveAmplitude, int32_t flag);

// An object bent by the wind; the type may be null.
class ObjectWindAnim : public Object {
 public:
  ObjectWindAnim(LODShape* shape, ObjectType* type, const CreationRecord& record) : Object(shape, type, record, true) {}

  virtual WindAnimParams GetWindAnimParams() const = 0;
  Color GetDamageSpotColor() const override { return Color(0.45f, 0.375f, 0.18f, 0.7f); }
  // The wind's bend is packed into the transforms for the engine.
  void Draw(Engine& engine, int32_t level, const ObjectDrawContext& context) override;
  void DrawInstances(Engine& engine, int32_t level, const EngineInstance* instances, int32_t count,
                     const ObjectDrawContext& context) override;
  float GetRadius() const override { return Object::GetRadius() * 1.05f; }
  // Widened in x and z by the wind, by at most 5 %.
  float ClippingInfo(const ObjectVisualState& state, ObjectBox& box, int32_t mode) const override;
  int32_t GetObjectDrawKind() const override { return 2; }
  bool CastsShadowOnItself() const override { return false; }
  float GetViewDensityRatio() const override { return 0.5f; }
};

struct WindAnimParTreeHard {
  static constexpr float kStiffness = 0.25f, kBend = 0.25f, kWaveRate = 0.002f, kWaveAmplitude = 0.0f;
  static constexpr int32_t kFlag = 0;
};
struct WindAnimParTreeSoft {
  static constexpr float kStiffness = 0.25f, kBend = 0.35f, kWaveRate = 0.003f, kWaveAmplitude = 0.005f;
  static constexpr int32_t kFlag = 0;
};
struct WindAnimParBushHard {
  static constexpr float kStiffness = 0.35f, kBend = 0.7f, kWaveRate = 0.003f, kWaveAmplitude = 0.02f;
  static constexpr int32_t kFlag = 1;
};
struct WindAnimParBushSoft {
  static constexpr float kStiffness = 0.5f, kBend = 1.0f, kWaveRate = 0.004f, kWaveAmplitude = 0.1f;
  static constexpr int32_t kFlag = 1;
};

template <class Params>
class ObjectWindAnimPar final : public ObjectWindAnim {
 public:
  using ObjectWindAnim::ObjectWindAnim;
  WindAnimParams GetWindAnimParams() const override {
    return MakeWindAnimParams(Params::kStiffness, Params::kBend, Params::kWaveRate, Params::kWaveAmplitude,
                              Params::kFlag);
  }
  size_t MemorySize() const override { return sizeof(ObjectWindAnimPar); }
};
