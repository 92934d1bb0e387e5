// Arbitrary configuration text with "HitPoints", "DestructionEffects",
// "Damage", "animateTextures", "inventorySlot" and "AnimationSources"
// through the model data of a type bound to a small model (a visual level
// with the face selections "cloth" and "flag" on textures of five frames,
// a hit-points level with the selections "engine", "wheel" and "hull" and
// a memory level with "bound"), then a few hits, a repair and the effect
// evaluations of every text entry. The model's animations name a source
// word of every kind and each "AnimationSources" entry of the text; their
// phases are set and stepped through the animation controllers, and the
// animated textures are shown after steps of every size. Damage and phases
// must stay finite, the stepping must come to rest and no frame a texture
// lacks may be shown.

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/animation_source.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "entities/effect_variables.h"
#include "entities/entity.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/shape_bank.h"
#include "modelanim/animation_holder.h"
#include "objects/object_damage.h"
#include "textures/texture.h"

namespace type_model_config_fuzz {

namespace {

constexpr const char* kModelName = "fuzz\\model.p3d";

void AddPoints(Shape& level, const char* name, std::initializer_list<Vector3> points) {
  std::vector<WeightedIndex> indices;
  const UVPair scale = level.Data()->uv0.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
  for (const Vector3& point : points) {
    indices.push_back({static_cast<int16_t>(level.AppendVertex(point, {0.0f, 1.0f, 0.0f}, 0, scale, 0.0f, 0.0f)), 255});
  }
  level.AddNamedSel(NamedSelection(name, indices.data(), static_cast<int32_t>(indices.size()), nullptr, 0));
}

// A texture of five frames, so that "animateTextures" phases pick frames.
class FramedTexture final : public Texture {
 public:
  explicit FramedTexture(const char* name) : Texture(RString(name)) {
    for (Ref<Texture>& frame : frames_) frame = Ref<Texture>(new Texture(RString(name)));
  }
  int32_t FrameCount() const override { return static_cast<int32_t>(std::size(frames_)); }
  Texture* Frame(int32_t index) override {
    // A frame the texture lacks is a finding.
    if (index < 0 || index >= FrameCount()) std::abort();
    return frames_[index].Get();
  }

 private:
  Ref<Texture> frames_[5];
};

// One triangle in its own section of a framed texture, its points and
// face the selection of the name.
void AddFaceSelection(Shape& level, const char* name, const Vector3 (&corners)[3]) {
  const UVPair scale = level.Data()->uv0.InitRange({0.0f, 0.0f}, {1.0f, 1.0f});
  std::vector<WeightedIndex> points;
  uint16_t vertices[3];
  for (int i = 0; i < 3; ++i) {
    vertices[i] = static_cast<uint16_t>(level.AppendVertex(corners[i], {0.0f, 1.0f, 0.0f}, 0, scale, 0.0f, 0.0f));
    points.push_back({static_cast<int16_t>(vertices[i]), 255});
  }
  const int16_t face = static_cast<int16_t>(level.polygons.FaceCount());
  level.polygons.EnsureFaces().AddFace(vertices, 3);
  PolyProperties properties;
  properties.texture = Ref<Texture>(new FramedTexture(name));
  level.polygons.CloseSection(properties, true);
  level.AddNamedSel(NamedSelection(name, points.data(), 3, &face, 1));
}

// Built once and entered in the shape bank under the name every fuzzed
// class is given.
LODShape& Model() {
  static LODShape* const model = [] {
    Ref<LODShape> made(new LODShape());
    made->name = RString(kModelName);
    Ref<Shape> visual(new Shape);
    visual->EnsureData();
    AddPoints(*visual, "body", {{-1, 0, -1}, {1, 1, 1}});
    AddFaceSelection(*visual, "cloth", {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    AddFaceSelection(*visual, "flag", {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}});
    visual->ComputeSelectionSections();
    made->AddLevel(visual.Get(), 1.0f);
    Ref<Shape> hits(new Shape);
    hits->EnsureData();
    AddPoints(*hits, "engine", {{0.9f, 0.5f, 0}, {1.1f, 0.5f, 0}});
    AddPoints(*hits, "wheel", {{0, 0, 1}});
    AddPoints(*hits, "hull", {{-1, 0, -1}, {-1, 1, 1}, {1, 0, 1}, {1, 1, -1}});
    made->AddLevel(hits.Get(), resolution_codes::kHitpoints);
    Ref<Shape> memory(new Shape);
    memory->EnsureData();
    AddPoints(*memory, "bound", {{-2, 0, 0}, {0, 3, 0}, {1, 0, 1}});
    made->AddLevel(memory.Get(), resolution_codes::kMemory);
    made->FindSpecialLevels();
    made->CalculateMinMax(true);
    made->bankName = InternedString(kModelName);
    made->bankFlags = 2;
    GShapeBank().Names().Add(made.Get());
    made->AddRef();  // kept for the life of the process
    return made.Get();
  }();
  return *model;
}

void RequireFinite(float value) {
  if (!std::isfinite(value)) std::abort();
}

// The source words of every kind, then the names of the text's
// "AnimationSources" entries, each once as its own word and once through
// an animation of its name with the user word.
std::unique_ptr<AnimationHolder> AnimationsFor(const ParamEntry& vehicles) {
  static const char* const kWords[] = {"",       "user",   "time",     "::time", "clockhour", "clockminute",
                                       "clocksecond", "damper", "damper", "damage", "direct", "door",
                                       "door",   "::bogus", "::user"};
  auto holder = std::make_unique<AnimationHolder>();
  auto add = [&](const char* name, const char* word) {
    if (Ref<AnimationType> type = animation_type_text::MakeNamed(name, word)) holder->animations.Add(std::move(type));
  };
  for (const char* word : kWords) add(word[0] != 0 ? word : "anim", word);
  for (int i = 0; i < vehicles.GetEntryCount() && holder->animations.Size() < 64; ++i) {
    const ParamEntryPtr member = vehicles.GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    const ParamEntryPtr sources = member->FindEntry("AnimationSources");
    if (!sources || !sources->IsClass()) continue;
    for (int k = 0; k < sources->GetEntryCount() && holder->animations.Size() < 64; ++k) {
      const ParamEntryPtr entry = sources->GetEntryByIndex(k);
      if (!entry) continue;
      std::string word = entry->GetName().CStr();
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      add(word.c_str(), word.c_str());
      add(word.c_str(), "");
    }
  }
  return holder;
}

// Sets every source's phase, steps the controllers until they rest and
// reads every phase back.
void StepAnimations(Entity& entity, const EntityType& type) {
  const AnimationSourceSet& sources = type.AnimationSources();
  const float wanted[] = {1.0f, -0.5f, 3.0f};
  int round = 0;
  for (const Ref<AnimationSource>& source : sources.Distinct()) {
    entity.SetAnimationSourcePhase(source->GetName().CStr(), wanted[round++ % 3]);
  }
  // A user source moves at least 1/1e10 of its distance a step only for
  // absurd periods; a few hundred steps of a second bring every sane one
  // home, and none may leave a phase that is no number.
  for (int step = 0; step < 400; ++step) {
    const bool moving = entity.AnimateControllers(1.0f, 0);
    for (const Ref<AnimationSource>& source : sources.Distinct()) {
      RequireFinite(source->GetPhase(entity.CurrentState(), entity));
    }
    RequireFinite(entity.AnimatedRadius());
    if (!moving) break;
  }
  for (const Ref<AnimationSource>& source : sources.Distinct()) {
    RequireFinite(entity.GetAnimationSourcePhase(source->GetName().CStr()));
  }
  entity.ResetAnimationSources();
}

void EvaluateEntries(const ParamEntry& cls, const EffectVariables& set, int depth) {
  if (depth > 4) return;
  for (int i = 0; i < cls.GetEntryCount() && i < 64; ++i) {
    const ParamEntryPtr entry = cls.GetEntryByIndex(i);
    if (!entry) continue;
    if (entry->IsClass()) {
      EvaluateEntries(*entry, set, depth + 1);
    } else {
      (void)set.EvaluateEntry(*entry);
      (void)set.EvaluateColor(*entry);
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(type_model_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  LODShape& model = Model();
  ParamFile config("fuzz.cpp");
  const std::string text(reinterpret_cast<const char*>(data), size);
  QIPreprocessedStream in(std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  if (config.ParseStream(in) != LSOK) return 0;
  const ParamEntryPtr vehicles = config.FindEntryNoInheritance("CfgNonAIVehicles");
  if (!vehicles || !vehicles->IsClass()) return 0;
  std::vector<std::string> names;
  for (int i = 0; i < vehicles->GetEntryCount() && names.size() < 8; ++i) {
    const ParamEntryPtr member = vehicles->GetEntryByIndex(i);
    if (!member || !member->IsClass()) continue;
    // Every class binds the small model; its simulation picks the type class.
    member->DeleteMember("model");
    member->Add("model", "fuzz\\model");
    names.push_back(member->GetName().CStr());
  }
  model.animationHolder = AnimationsFor(*vehicles);
  VehicleTypeBank bank;
  bank.SetConfig(&config);
  for (const std::string& name : names) {
    Ref<EntityType> type(bank.New(name.c_str()));
    if (!type) continue;
    type->AddShapeUse();
    if (type->GetShape() == &model) {
      for (int32_t level = 0; level < model.levelCount; ++level) {
        type->DeinitLevel(level);
        type->InitLevel(level);
      }
      {
        Ref<Entity> entity(new Entity(nullptr, type.Get(), CreationRecord{}));
        const Vector3 spots[] = {{1, 0.5f, 0}, {0, 0, 1}, {-3, 2, 0}};
        const float radii[] = {1.0f, -4.0f, 0.0f};
        for (int hit = 0; hit < 3; ++hit) {
          DoDamageResult result;
          const float share =
              entity->DistributeHitPointDamage(result, spots[hit], 0.7f, radii[hit], nullptr, hit - 1);
          RequireFinite(share);
          result.damage = 0.7f * share;
          (void)entity->DamageByComponent(result, 0, 0.5f);
          entity->ApplyDamage(result, nullptr, RString(), false);
          RequireFinite(entity->GetDamage());
          for (const float value : entity->HitPoints()) RequireFinite(value);
        }
        for (int32_t i = 0; i < type->GetHitPointCount(); ++i) entity->ChangeHit(nullptr, i, 1.0f, true);
        entity->AdjustDamage(0.5f);
        entity->SetDamageValue(0.3f, true);
        entity->ResetDamage();
        for (const float value : entity->HitPoints()) RequireFinite(value);
        StepAnimations(*entity, *type);
        // Animated textures at phases of every step the periods give.
        for (const float step : {0.3f, 0.7f, 1e-7f, 1e30f, -0.2f}) {
          entity->Simulate(step, 0);
          for (int32_t level = 0; level < model.levelCount; ++level) {
            AnimationContext context;
            entity->Animate(context, level, false, nullptr);
          }
        }
        entity->SetDelete();
      }
      type->DeinitShape();
      type->InitShape();
    }
    for (int32_t slot = 0; slot < type->GetInventorySlotCount(); ++slot) (void)type->GetInventorySlot(slot);
    if (const ParamEntryPtr cls = vehicles->FindEntry(name.c_str())) {
      EvaluateEntries(*cls, EffectVariables(0, 1.0f), 0);
      EvaluateEntries(*cls, EffectVariables(7, 0.5f), 0);
    }
    type->ReleaseShapeUse();
  }
  bank.Clear();
  model.animationHolder.reset();
  return 0;
}

}  // namespace type_model_config_fuzz
