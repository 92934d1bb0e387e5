// What an inventory entity shows of its state when a level of its model is
// animated: the retextured hidden selections (the model's own where a slot
// is empty), the material of the parent's proxy it sits at, the lights-on
// section while its lights are on and the type's damage textures; written
// into the animation context only, for levels the model has.

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "models/animation_context.h"
#include "models/shape.h"
#include "objects/wound_textures.h"
#include "tests/entities/type_model_fixtures.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace entities_test {
namespace {

constexpr const char* kCrateConfig = R"(class CfgVehicles {
  class Crate { scope = 2; simulation = "scripted"; model = "test\crate";
    hiddenSelections[] = {"body", "engine_visual"};
    hiddenSelectionsTextures[] = {"data\camo.paa", ""};
    hiddenSelectionsMaterials[] = {"", "data\engine.rvmat"}; };
  class Plain { scope = 2; simulation = "scripted"; model = "test\crate"; };
  class Unbound { scope = 2; simulation = "scripted"; model = "test\crate";
    hiddenSelections[] = {"nowhere"}; hiddenSelectionsTextures[] = {"data\camo.paa"}; };
  class Rack { scope = 2; simulation = "scripted"; model = ""; };
};)";

// A holder that shows what it holds at a proxy with a material of its own.
class ProxyHolder final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  RString ProxyMaterialForChild(const EntityAI&) const override { return material; }
  RString material;
};

class EntityAIAnimationTest : public TypeModelTest {
 protected:
  EntityAIAnimationTest() {
    model_ = EnterModel("test\\crate");
    UseConfig(kCrateConfig);
  }

  EntityAIType* Type(const char* className) {
    auto* const type = dynamic_cast<EntityAIType*>(BoundType(className));
    EXPECT_NE(type, nullptr) << className;
    return type;
  }
  // The section of level 0 whose own texture is named so.
  int32_t SectionShowing(const char* textureName) const {
    const Shape& level = *model_->LevelShape(0);
    for (int32_t i = 0; i < level.Sections().Size(); ++i) {
      const Texture* const texture = level.Sections()[i].texture.Get();
      if (texture != nullptr && std::string(texture->GetName().CStr()).find(textureName) != std::string::npos) {
        return i;
      }
    }
    return -1;
  }
  static void Bind(AnimationAnimatedTexture& section, const char* name, LODShape& model) {
    section.InitNames(name, nullptr);
    section.InitLevel(model, 0);
  }
  void BindHidden(EntityAIType& type) {
    EntityAITypeSections& sections = type.MutableModelSections();
    sections.hidden.resize(2);
    Bind(sections.hidden[0], "body", *model_);
    Bind(sections.hidden[1], "engine_visual", *model_);
  }
  Ref<EntityAI> Make(EntityAIType* type) { return Ref<EntityAI>(new EntityAI(type->GetShape(), type, CreationRecord{})); }

  LODShape* model_ = nullptr;
};

TEST_F(EntityAIAnimationTest, HiddenSelectionsShowTheirSlotsAndTheModelsOwnWhereASlotIsEmpty) {
  ASSERT_NE(model_, nullptr);
  EntityAIType* const crate = Type("Crate");
  ASSERT_NE(crate, nullptr);
  BindHidden(*crate);
  const int32_t body = SectionShowing("body");
  const int32_t engine = SectionShowing("engine");
  ASSERT_GE(body, 0);
  ASSERT_GE(engine, 0);
  const Shape& level = *model_->LevelShape(0);
  const Ref<EntityAI> entity = Make(crate);

  // An earlier animation of the context left something else on both.
  AnimationContext context;
  context.CopySections(level);
  const Ref<Texture> stale(new Texture(RString("data\\stale.pac")));
  context.sections[body].texture = stale;
  context.sections[engine].texture = stale;
  entity->Animate(context, 0, false, nullptr);

  // The body's slot names a texture and no material: the texture, the
  // model's own material.
  ASSERT_NE(context.sections[body].texture, nullptr);
  EXPECT_NE(std::string(context.sections[body].texture->GetName().CStr()).find("camo"), std::string::npos);
  EXPECT_EQ(context.sections[body].material, level.Sections()[body].material);
  // The engine's names only a material: the model's own texture again.
  EXPECT_EQ(context.sections[engine].texture, level.Sections()[engine].texture);
  ASSERT_NE(context.sections[engine].material, nullptr);
  EXPECT_EQ(context.sections[engine].material, GetMaterialBank().Request("data\\engine.rvmat"));
  // The shared model keeps its own.
  EXPECT_NE(std::string(level.Sections()[body].texture->GetName().CStr()).find("body"), std::string::npos);

  // A level the model lacks is not animated at all.
  AnimationContext untouched;
  entity->Animate(untouched, 40, false, nullptr);
  EXPECT_FALSE(untouched.sectionsCopied);
}

TEST_F(EntityAIAnimationTest, WithoutBoundSectionsOrSlotsNothingIsCopied) {
  ASSERT_NE(model_, nullptr);
  // Slots whose selections the model lacks, and bound sections with empty
  // slots: the level is read as the model has it.
  EntityAIType* const unbound = Type("Unbound");
  EntityAIType* const plain = Type("Plain");
  ASSERT_NE(unbound, nullptr);
  ASSERT_NE(plain, nullptr);
  BindHidden(*plain);
  for (EntityAIType* const type : {unbound, plain}) {
    AnimationContext context;
    Make(type)->Animate(context, 0, false, nullptr);
    EXPECT_FALSE(context.sectionsCopied) << (type == plain ? "plain" : "unbound");
  }
}

TEST_F(EntityAIAnimationTest, ATypeBindsItsHiddenSelectionsWithItsModel) {
  ASSERT_NE(model_, nullptr);
  EntityAIType* const crate = Type("Crate");
  ASSERT_NE(crate, nullptr);
  ASSERT_EQ(crate->ModelSections().hidden.size(), 2u);
  const int32_t body = SectionShowing("body");
  ASSERT_GE(body, 0);
  AnimationContext context;
  Make(crate)->Animate(context, 0, false, nullptr);
  ASSERT_TRUE(context.sectionsCopied);
  ASSERT_NE(context.sections[body].texture, nullptr);
  EXPECT_NE(std::string(context.sections[body].texture->GetName().CStr()).find("camo"), std::string::npos);
}

TEST_F(EntityAIAnimationTest, TheParentsProxyMaterialIsTakenAgainAtEachAnimation) {
  ASSERT_NE(model_, nullptr);
  EntityAIType* const crate = Type("Plain");
  ASSERT_NE(crate, nullptr);
  Bind(crate->MutableModelSections().proxyMaterial, "body", *model_);
  const int32_t body = SectionShowing("body");
  const Shape& level = *model_->LevelShape(0);
  const Ref<EntityAI> item = Make(crate);
  const Ref<ProxyHolder> holder(new ProxyHolder(nullptr, Type("Rack"), CreationRecord{}));
  holder->material = "data\\worn.rvmat";
  InventoryLocation attached;
  attached.SetAttachment(holder.Get(), item.Get(), 3);
  item->SetCurrentInventoryLocation(attached);

  AnimationContext context;
  item->Animate(context, 0, false, nullptr);
  EXPECT_STREQ(item->ProxyMaterial().CStr(), "data\\worn.rvmat");
  ASSERT_TRUE(context.sectionsCopied);
  EXPECT_EQ(context.sections[body].material, GetMaterialBank().Request("data\\worn.rvmat"));

  // Back on the ground: no proxy material, the model's own shown again.
  InventoryLocation ground;
  ground.SetGround(item.Get(), kIdentityMatrix4);
  item->SetCurrentInventoryLocation(ground);
  item->Animate(context, 0, false, nullptr);
  EXPECT_TRUE(item->ProxyMaterial().IsEmpty());
  EXPECT_EQ(context.sections[body].material, level.Sections()[body].material);
}

TEST_F(EntityAIAnimationTest, TheLightsOnSectionIsShownOnlyWhileThePilotLightIsOn) {
  ASSERT_NE(model_, nullptr);
  const int32_t engine = SectionShowing("engine");
  ASSERT_GE(engine, 0);
  // The model keeps its lights hidden.
  Shape& level = *model_->LevelShape(0);
  level.Sections()[engine].special |= face_flags::kHidden;
  EntityAIType* const crate = Type("Plain");
  ASSERT_NE(crate, nullptr);
  Bind(crate->MutableModelSections().lightsOn, "engine_visual", *model_);
  const Ref<EntityAI> entity = Make(crate);

  AnimationContext context;
  entity->Animate(context, 0, false, nullptr);
  EXPECT_FALSE(context.sectionsCopied) << "off: as the model has it";
  entity->SetPilotLight(true);
  entity->Animate(context, 0, false, nullptr);
  ASSERT_TRUE(context.sectionsCopied);
  EXPECT_EQ(context.sections[engine].special & face_flags::kHidden, 0u);
  entity->SetPilotLight(false);
  entity->Animate(context, 0, false, nullptr);
  EXPECT_NE(context.sections[engine].special & face_flags::kHidden, 0u);
  level.Sections()[engine].special &= ~face_flags::kHidden;
}

TEST_F(EntityAIAnimationTest, TheTypesDamageTexturesFollowTheTotalDamage) {
  ASSERT_NE(model_, nullptr);
  const int32_t body = SectionShowing("body");
  ASSERT_GE(body, 0);
  const Shape& level = *model_->LevelShape(0);
  Ref<WoundInfo> info(new WoundInfo);
  const Ref<Texture> damaged(new Texture(RString("data\\body_damaged.pac")));
  const Ref<Texture> destroyed(new Texture(RString("data\\body_destroyed.pac")));
  info->AddTexture({level.Sections()[body].texture, damaged, destroyed});
  EntityAIType* const crate = Type("Plain");
  ASSERT_NE(crate, nullptr);
  WoundTextureSet& damage = crate->MutableModelSections().damage;
  damage.Init(*model_, info, "body", nullptr);
  damage.InitLevel(*model_, 0);
  // Which of the set's states each damage shows, as the set itself shows
  // them.
  const auto shownIn = [&](int32_t state) {
    AnimationContext context;
    context.CopySections(level);
    damage.ApplyLevel(context, *model_, 0, state, -1.0f);
    return context.sections[body].texture;
  };
  const Ref<EntityAI> entity = Make(crate);
  struct Case {
    float damage;
    int32_t state;  // 0: the model's own
  };
  for (const Case& c : {Case{0.0f, 0}, Case{0.49f, 0}, Case{0.5f, 1}, Case{0.99f, 1}, Case{1.0f, 2}}) {
    SCOPED_TRACE(c.damage);
    entity->SetDamageRaw(c.damage);
    AnimationContext context;
    entity->Animate(context, 0, false, nullptr);
    if (c.state == 0) {
      EXPECT_FALSE(context.sectionsCopied);
    } else {
      ASSERT_TRUE(context.sectionsCopied);
      EXPECT_EQ(context.sections[body].texture, shownIn(c.state));
      EXPECT_NE(context.sections[body].texture, level.Sections()[body].texture);
    }
  }
}

}  // namespace
}  // namespace entities_test
