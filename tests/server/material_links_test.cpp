// The material system as the layers below reach it: the natives' materials
// loaded with a reference for the caller, given back, and any address
// asked about without being read; the world's held in use; decals holding
// a use and fading by the material's distance; the World's fade slots and
// lookups; meshes' materials with their flags and surface values.

#include "server/material_links.h"

#include <gtest/gtest.h>

#include <memory>

#include "materials/material.h"
#include "materials/material_file_parser.h"
#include "materials/material_start_up.h"
#include "materials/material_system.h"
#include "resources/material_link.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_materials.h"
#include "src/base_world/particles/particle_seams.h"
#include "src/base_world/post_process.h"
#include "src/script/engine/material_manager.h"
#include "src/system/streams.h"
#include "tests/materials/support/test_classes.h"
#include "world/post_process_slot.h"
#include "world/world_materials.h"

namespace {

// The manager is one object asked before, during and after a material system's life. It has to
// look for the current system at the time of the call: the name found inside the block gives null
// again once the system is gone.
TEST(ServerMaterialLinks, LoadsAnsweredMaterialsWithAReferenceAndTellsLiveOnes) {
  zrn::MaterialManager& manager = ServerMaterialManager();
  EXPECT_EQ(manager.Load("m/crate.emat", 0), nullptr) << "no material system";
  EXPECT_FALSE(manager.IsLive(nullptr));
  {
    zrn::IMaterialSystem system(nullptr, nullptr, false);
    system.MakeCurrent();
    zrn::Material* const made =
        system.GetOrCreateMaterial(zrn::ResourceName::FromName("m/crate.emat"));
    ASSERT_NE(made, nullptr);
    // Counts are compared with this starting value, so the test does not depend on how many
    // references the system itself keeps.
    const int32_t before = made->RefCount();

    zrn::Material* const loaded = manager.Load("M/Crate.emat", 0);
    EXPECT_EQ(loaded, made) << "found ignoring case";
    EXPECT_EQ(made->RefCount(), before + 1);
    EXPECT_TRUE(manager.IsLive(loaded));
    // A successful Load is paired with one Release: the count goes from before to before + 1 and
    // back.
    manager.Release(loaded);
    EXPECT_EQ(made->RefCount(), before);

    EXPECT_EQ(manager.Load("", 0), nullptr);
    EXPECT_EQ(manager.Load(nullptr, 0), nullptr);
    // An int is smaller than a material, so reading through this pointer would run past it. IsLive
    // may therefore only compare the address with those of the materials it knows.
    int notAMaterial = 0;
    EXPECT_FALSE(manager.IsLive(reinterpret_cast<const zrn::Material*>(&notAMaterial)))
        << "an address that is no material is only compared";

    zrn::Material* const clone = made->Clone(2);
    EXPECT_TRUE(manager.IsLive(clone)) << "a clone is live with its master";
    // Clone hands its caller one reference, and this gives it back. The pointer dangles from here
    // on and serves below as a bare address.
    clone->Release();
    EXPECT_FALSE(manager.IsLive(clone)) << "gone with its last reference";
  }
  EXPECT_EQ(manager.Load("m/crate.emat", 0), nullptr);
}

TEST(ServerMaterialLinks, TheWorldHoldsAUseAndAReferenceWhileItKeepsAMaterial) {
  zrn::WorldMaterialLoader& loader = ServerWorldMaterials();
  EXPECT_EQ(loader.LoadMaterial("m/fade.emat"), nullptr) << "no material system";
  // Declared outside the block that holds the shared pointers, so they give back their uses and
  // references while the system and its material still exist.
  zrn::IMaterialSystem system(nullptr, nullptr, false);
  system.MakeCurrent();
  zrn::Material* const made =
      system.GetOrCreateMaterial(zrn::ResourceName::FromName("m/fade.emat"));
  const int32_t references = made->RefCount();
  {
    // The shared pointer carries both a use and a reference, and giving it up returns both. A
    // second load of the same name shares the material but counts its own use, so two holders make
    // a use count of 2.
    const std::shared_ptr<zrn::Material> held = loader.LoadMaterial("m/fade.emat");
    ASSERT_EQ(held.get(), made);
    EXPECT_EQ(made->UseCount(), 1);
    EXPECT_EQ(made->RefCount(), references + 1);
    const std::shared_ptr<zrn::Material> again = loader.LoadMaterial("m/fade.emat");
    EXPECT_EQ(made->UseCount(), 2);
  }
  EXPECT_EQ(made->UseCount(), 0) << "both given back";
  EXPECT_EQ(made->RefCount(), references);
  // Nothing made this name and the system was given no file parser, so there is nothing to find or
  // load.
  EXPECT_EQ(loader.LoadMaterial("m/absent"), nullptr);
}

// The server's start installs the world's loader: the post-process slots
// the scripts set load their materials through it.
TEST(ServerMaterialLinks, TheStartInstallsTheWorldsLoader) {
  zrn::MaterialManager* const manager = zrn::GetMaterialManager();
  // Installing a loader returns the one it replaces. Passing null here saves the old loader and
  // empties the place, so the check below can tell that the start filled it.
  zrn::WorldMaterialLoader* const before = zrn::InstallWorldMaterialLoader(nullptr);
  const zrn::MaterialLink& link = zrn::GetMaterialLink();
  InstallServerMaterialLinks();
  EXPECT_EQ(zrn::GetMaterialManager(), &ServerMaterialManager());
  // One call does two jobs: it puts the earlier loader back and returns the one the start had
  // installed.
  EXPECT_EQ(zrn::InstallWorldMaterialLoader(before), &ServerWorldMaterials());
  EXPECT_EQ(&zrn::GetMaterialLink(), &ServerMaterialSystemLink()) << "meshes ask the system";
  // These links are global to the process, so they are restored for the tests that follow. The
  // checks above are EXPECTs, which let the test run on to this point when they fail.
  zrn::SetMaterialManager(manager);
  zrn::InstallMaterialLink(&link);
}

// The material files a test's material system reads, by name.
zrn::Material* ParseParticleFixture(zrn::IMaterialSystem& system, const char* name) {
  // The comparison is exact, so a request for p/glow reaches this text only if the extension was
  // added first. Any other name gives null, which is how p/none.emat comes to have no material.
  if (std::string(name) != "p/glow.emat") return nullptr;
  const std::string text = "material \"glow\" : ParticleSprite\n{\nTileU 3\nTileV 2\n}\n";
  zrn::CBufferInputStream stream(text.data(), text.size());
  return zrn::ParseMaterialFile(system, zrn::ResourceName::FromName(name), stream);
}

TEST(ServerMaterialLinks, ParticleEffectsHoldTheSystemsCloneWithItsTiling) {
  zrn::IMaterialSystem system(nullptr, nullptr, false);
  system.MakeCurrent();
  // The fixture names ParticleSprite as its class, so the built-in classes are registered before
  // the first request that parses it.
  zrn::RegisterBuiltInMaterialClasses(system);
  system.SetFileParser(&ParseParticleFixture);
  zrn::ParticleMaterialSource& source = ServerSystemParticleMaterials();
  {
    const std::shared_ptr<zrn::ParticleMaterial> sprite =
        source.GetMaterial("p/glow", zrn::kParticleSpriteMaterial);
    ASSERT_NE(sprite, nullptr) << "the file's name takes its extension";
    EXPECT_EQ(sprite->TilesAcross(), 3u);
    EXPECT_EQ(sprite->TilesDown(), 2u);
    // Asks the system for the same clone the sprite wraps. The test gets a reference of its own,
    // counted in the value read below and given back at the end of the block.
    zrn::Material* const clone = system.GetMaterial(zrn::ResourceName::FromName("p/glow.emat"),
                                                    zrn::kParticleSpriteMaterial, false);
    ASSERT_NE(clone, nullptr);
    const int32_t references = clone->RefCount();
    // Holding the sprite is not yet a use: the count is 0 until Acquire and returns to 0 with
    // Release.
    sprite->Acquire();
    EXPECT_EQ(clone->UseCount(), 1) << "an emitter's use is the material's";
    sprite->Release();
    EXPECT_EQ(clone->UseCount(), 0);

    // The file says ParticleSprite, but the class asked for decides: a separate clone of class
    // ParticleStreak is made, and the 3 tiles across carry over to it.
    const std::shared_ptr<zrn::ParticleMaterial> streak =
        source.GetMaterial("p/glow.emat", zrn::kParticleStreakMaterial);
    ASSERT_NE(streak, nullptr) << "a sprite's file serves a streaking emitter too";
    EXPECT_EQ(streak->TilesAcross(), 3u);
    zrn::Material* const streakClone = system.GetMaterial(
        zrn::ResourceName::FromName("p/glow.emat"), zrn::kParticleStreakMaterial, false);
    EXPECT_EQ(zrn::ClassNameOf(streakClone->GetClass()), "ParticleStreak");
    streakClone->Release();
    EXPECT_EQ(source.GetMaterial("p/none.emat", zrn::kParticleSpriteMaterial), nullptr);
    clone->Release();
    EXPECT_EQ(clone->RefCount(), references - 1);
  }
  // Both particle handles ended with the block, yet the master they were cloned from is still
  // found by name.
  zrn::Material* const master = system.FindMaterial(zrn::ResourceName::FromName("p/glow.emat"));
  ASSERT_NE(master, nullptr);
  master->Release();

  // The emitters' render keys follow the material system's frames.
  const zrn::ParticleRenderer& renderer = ServerParticleRenderer();
  // The stamp is read from the current system's frame counter, so one BeginFrame moves it from n
  // to n + 1.
  const uint32_t stamp = renderer.MaterialStamp();
  system.BeginFrame();
  EXPECT_EQ(renderer.MaterialStamp(), stamp + 1);
  EXPECT_EQ(renderer.MaterialStamp(), system.FrameCounter());
}

// A material system made current with the plain test class, and
// materials of that class by name.
class CurrentSystem {
 public:
  CurrentSystem() : system_(nullptr, nullptr, false) {
    system_.MakeCurrent();
    auto plain = std::make_unique<zrn::test::PlainClass>(system_);
    // Registering moves the ownership to the system, so the plain pointer is taken first. It stays
    // valid as long as system_ does.
    plain_ = plain.get();
    system_.RegisterClass(std::move(plain));
  }
  // One reference stays with the system for the test's life.
  zrn::Material* Make(const char* name, bool withClass) {
    zrn::Material* const material = system_.GetOrCreateMaterial(zrn::ResourceName::FromName(name));
    // Without a class the material still exists and can be found by name; the fade slot test needs
    // that case.
    if (withClass) material->SetClass(plain_);
    material->Prepare();
    return material;
  }
  zrn::IMaterialSystem system_;
  zrn::test::PlainClass* plain_;
};

TEST(ServerMaterialLinks, ADecalHoldsAUseAndFadesByTheMaterialsDistance) {
  CurrentSystem current;
  zrn::Material* const near = current.Make("m/blood.emat", true);
  zrn::Material* const far = current.Make("m/mark.emat", true);
  near->SetDistance(50);
  // The decal reaches its materials through this global link, so the server's is installed before
  // the decal is made and the earlier one is put back at the end.
  zrn::DecalMaterials* const before = zrn::InstallDecalMaterials(&ServerDecalMaterials());
  {
    zrn::DynamicDecal decal(4);
    decal.Init(near, nullptr, 0);
    EXPECT_EQ(near->UseCount(), 1);
    // Init on a decal that already has a material swaps the uses: near goes from 1 to 0 and far
    // from 0 to 1. Init with null just gives the use back.
    decal.Init(far, nullptr, 0);
    EXPECT_EQ(near->UseCount(), 0) << "the old material's use is given back";
    EXPECT_EQ(far->UseCount(), 1);
    decal.Init(nullptr, nullptr, 0);
    EXPECT_EQ(far->UseCount(), 0);
  }
  far->SetDistance(-1);
  const zrn::DecalMaterials& materials = zrn::TheDecalMaterials();
  EXPECT_EQ(materials.DrawDistance(*near), 50.0f);
  EXPECT_GT(materials.DrawDistance(*far), 1e30f) << "no distance (-1): drawn at any distance";
  EXPECT_TRUE(materials.IsLoaded(*near));
  zrn::InstallDecalMaterials(before);
}

TEST(ServerMaterialLinks, AFadeSlotHoldsItsMaterialsAndGivesThemBack) {
  CurrentSystem current;
  const char* const file = "graphics/materials/postprocess/colors.emat";
  zrn::Material* const material = current.Make(file, true);
  const int32_t references = material->RefCount();
  PostProcessSlot slot;
  // Loading takes a use of the file's material and derives two more from it, named by appending
  // _blend or _scope and a space to the full file name. The trailing space is part of the name and
  // is needed to find them again.
  LoadServerFadeMaterial(slot, file);
  EXPECT_TRUE(slot.loaded);
  ASSERT_NE(slot.resource, nullptr);
  ASSERT_NE(slot.blendMaterial, nullptr);
  ASSERT_NE(slot.scopeMaterial, nullptr);
  EXPECT_STREQ(slot.blendMaterial->NameText(), "graphics/materials/postprocess/colors.emat_blend ");
  EXPECT_STREQ(slot.scopeMaterial->NameText(), "graphics/materials/postprocess/colors.emat_scope ");
  EXPECT_EQ(slot.blendMaterial->GetClass(), current.plain_) << "of the file material's class";
  EXPECT_EQ(material->UseCount(), 1);
  zrn::Material* const blend = slot.blendMaterial.get();
  // The test's own reference keeps the blend material alive after the slot is cleared, so its
  // counts can still be read.
  blend->AddRef();
  const int32_t blendReferences = blend->RefCount();

  // Switching the variant both ways before the reload checks that neither choice leaves a use
  // behind: the blend material is back at 0 once the slot is cleared.
  slot.SelectVariant(true);
  slot.SelectVariant(false);
  // Loading into a filled slot must release what it held, or the use count would reach 2 here.
  LoadServerFadeMaterial(slot, file);
  EXPECT_EQ(slot.blendMaterial.get(), blend) << "found again by name";
  EXPECT_EQ(material->UseCount(), 1) << "the first load's use was given back";
  EXPECT_EQ(blend->RefCount(), blendReferences);

  // Assigning an empty slot drops the old one's holds, both uses and references.
  slot = PostProcessSlot();
  EXPECT_EQ(material->UseCount(), 0);
  EXPECT_EQ(material->RefCount(), references);
  EXPECT_EQ(blend->UseCount(), 0);
  EXPECT_EQ(blend->RefCount(), blendReferences - 1) << "only the test's own reference is left";
  blend->Release();

  zrn::Material* const plain = current.Make("m/classless.emat", false);
  LoadServerFadeMaterial(slot, "m/classless.emat");
  EXPECT_NE(slot.resource, nullptr);
  EXPECT_EQ(slot.blendMaterial, nullptr) << "no class: nothing derived";
  EXPECT_FALSE(current.system_.HasMaterial("m/classless.emat_blend "));
  slot = PostProcessSlot();
  EXPECT_EQ(plain->UseCount(), 0);

  // The slot was just emptied, so loaded is set by this call. It means that loading is finished,
  // not that a material was found; resource must be checked for that.
  LoadServerFadeMaterial(slot, "m/absent.emat");
  EXPECT_TRUE(slot.loaded) << "ready without a material";
  EXPECT_EQ(slot.resource, nullptr);
}

TEST(ServerMaterialLinks, TheWorldAndMeshesFindMaterialsOfTheSystem) {
  CurrentSystem current;
  zrn::Material* const material = current.Make("m/wall.emat", true);
  material->SetSurfaceFlags(0x03080000u);
  const int32_t references = material->RefCount();
  // This lookup returns a bare pointer without adding a reference, so the caller has none to
  // release.
  EXPECT_EQ(ServerWorldMaterialResources().GetMaterialResource("m/wall.emat"), material);
  EXPECT_EQ(material->RefCount(), references) << "the system keeps the resource";
  EXPECT_EQ(ServerWorldMaterialResources().GetMaterialResource(""), nullptr);

  {
    // Unlike the lookup above, this one returns a counted reference, which holds the material
    // until the block ends.
    const zrn::CountedRef<zrn::MaterialHandle> found =
        ServerMaterialSystemLink().FindMaterial("m/wall", 0);
    ASSERT_EQ(found.Get(), material) << "the extension added";
    EXPECT_EQ(material->RefCount(), references + 1);
    EXPECT_EQ(found->Flags(), material->GetFlags());
    // Filled with 9 so that the 0 expected in the second value proves it was written and not left
    // as it was.
    uint32_t surface[2] = {9, 9};
    found->SurfaceValues(surface);
    EXPECT_EQ(surface[0], 0x03080000u);
    EXPECT_EQ(surface[1], 0u);
  }
  EXPECT_EQ(material->RefCount(), references);
  EXPECT_EQ(ServerMaterialSystemLink().FindMaterial("m/none", 0).Get(), nullptr);
}

}  // namespace
