// Meshes as resources: the components they make with the material remap
// of their options text, bone matrices, and the "xob" loader through the
// resource manager, at once and on the loader thread.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/clock.h"
#include "resources/meshes/mesh_object.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/base_world/entity.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/model_geometry.h"
#include "src/physics/object_geometry.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/resources/meshes/support/mesh_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/mesh_builder/mesh_builder.h"
#include "tools/pack_writer/pack_writer.h"

namespace zrn {
namespace {

using mesh_builder::MeshDescription;
using mesh_test::CapturedLines;
using mesh_test::LoadInto;
using mesh_test::NewMesh;

// Two parts on two materials.
MeshDescription TwoMaterialMesh() {
  // The box from the support code stays on material 0, now wood, and the smaller box is added on
  // material 1, iron.
  MeshDescription mesh = mesh_test::BoxMesh();
  mesh.materials = {"meshes/wood", "meshes/iron"};
  mesh.levels[0].parts.push_back(mesh_builder::BoxPart(0.5f, 0.5f, 0.5f, 1));
  return mesh;
}

// A failed load is reported but the mesh is still returned, as a function with a result cannot use
// the fatal checks.
CountedRef<MeshObject> LoadedMesh(const MeshDescription& description, const char* name = "meshes/crate.xob") {
  CountedRef<MeshObject> mesh = NewMesh(name);
  EXPECT_TRUE(LoadInto(*mesh, mesh_builder::WriteXob(description)));
  return mesh;
}

// Reads the assignments of the component's own data, so it shows the names after a remap and not
// the mesh's defaults.
const char* MaterialName(const VObjectComponent& component, size_t index) {
  return component.ComponentData()->Assignments()[index].name.Name();
}

// ---- components and the remap text ----------------------------------------------------------

TEST(MeshRemapTest, EntriesReplaceMaterialsAndCountWhetherOrNotTheyMatch) {
  // The count is of entries read, not of materials changed: a source the mesh lacks still counts
  // 1, while an entry cut off inside its second name counts 0. The rows also show that another
  // keyword is skipped without stopping the reading, and that source names match whatever their
  // case.
  const struct {
    const char* text;
    uint32_t processed;
    const char* first;
    const char* second;
  } cases[] = {
      {"$remap 'meshes/wood.emat' 'meshes/oak.emat'; $remap 'meshes/iron.emat' 'meshes/gold.emat';", 2,
       "meshes/oak.emat", "meshes/gold.emat"},
      // Only five characters after the $ are compared.
      {"$remapX 'meshes/wood.emat' 'meshes/oak.emat';", 1, "meshes/oak.emat", "meshes/iron.emat"},
      {"$other 'meshes/wood.emat' 'x'; $remap 'MESHES/IRON.EMAT' 'meshes/gold.emat';", 1, "meshes/wood.emat",
       "meshes/gold.emat"},
      {"$remap 'meshes/nothing.emat' 'meshes/oak.emat';", 1, "meshes/wood.emat", "meshes/iron.emat"},
      // Cut inside the entry: nothing more is read.
      {"$remap 'meshes/wood.emat' 'meshes/oak", 0, "meshes/wood.emat", "meshes/iron.emat"},
      {"no entries at all", 0, "meshes/wood.emat", "meshes/iron.emat"},
  };
  const CountedRef<MeshObject> mesh = LoadedMesh(TwoMaterialMesh());
  for (const auto& c : cases) {
    MaterialAssignList assignments;
    // The remap edits the list in place, so each row starts from a fresh copy of the mesh's
    // defaults.
    assignments.Assign(*mesh->GetDefaultAssignments());
    EXPECT_EQ(ApplyMaterialRemap(c.text, assignments, "meshes/crate.xob"), c.processed) << c.text;
    EXPECT_STREQ(assignments[0].name.Name(), c.first) << c.text;
    EXPECT_STREQ(assignments[1].name.Name(), c.second) << c.text;
  }
}

TEST(MeshRemapTest, ASourceThatIsNotThereIsReported) {
  // The capture is in place before the remap runs, as it must be to see the line.
  CapturedLines lines;
  const CountedRef<MeshObject> mesh = LoadedMesh(TwoMaterialMesh());
  MaterialAssignList assignments;
  assignments.Assign(*mesh->GetDefaultAssignments());
  ApplyMaterialRemap("$remap 'meshes/nothing.emat' 'meshes/oak.emat';", assignments, "meshes/crate.xob");
  EXPECT_EQ(lines.Count("Can't remap 'meshes/crate.xob' material from 'meshes/nothing.emat' to "
                        "'meshes/oak.emat'. Source material do not exist"),
            1u);
}

TEST(MeshRemapTest, NamesPastTheBufferAreCut) {
  const CountedRef<MeshObject> mesh = LoadedMesh(TwoMaterialMesh());
  MaterialAssignList assignments;
  assignments.Assign(*mesh->GetDefaultAssignments());
  // Of the 300 characters 255 are kept, and the entry still takes effect under the shortened name.
  const std::string longName(300, 'q');
  ApplyMaterialRemap(("$remap 'meshes/wood.emat' '" + longName + "';").c_str(), assignments, "m");
  EXPECT_EQ(std::string(assignments[0].name.Name()), std::string(255, 'q'));
}

class MeshComponentTest : public ::testing::Test {
 protected:
  Entity entity_;
  CountedRef<MeshObject> mesh_ = LoadedMesh(TwoMaterialMesh());
};

// Neither an empty text nor one with some other entry makes a new set: both components use index
// 0, the data the mesh itself made.
TEST_F(MeshComponentTest, NoRemapKeepsComponentDataZero) {
  const std::unique_ptr<VObjectComponent> plain = mesh_->CreateComponent(entity_, "");
  const std::unique_ptr<VObjectComponent> other = mesh_->CreateComponent(entity_, "$colour 'red';");
  EXPECT_EQ(plain->ComponentDataIndex(), 0);
  EXPECT_EQ(other->ComponentDataIndex(), 0);
  EXPECT_EQ(mesh_->ComponentDataCount(), 1u);
  EXPECT_EQ(plain->ComponentData(), mesh_->ComponentData(0));
}

TEST_F(MeshComponentTest, TwoInstancesWithTheSameRemapShareOneComponentData) {
  const char* const remap = "$remap 'meshes/iron.emat' 'meshes/gold.emat';";
  const std::unique_ptr<VObjectComponent> first = mesh_->CreateComponent(entity_, remap);
  const std::unique_ptr<VObjectComponent> second = mesh_->CreateComponent(entity_, remap);
  // The target is the same gold but the source differs, so the resulting assignments differ and a
  // third set is made, at index 2.
  const std::unique_ptr<VObjectComponent> third =
      mesh_->CreateComponent(entity_, "$remap 'meshes/wood.emat' 'meshes/gold.emat';");
  EXPECT_EQ(first->ComponentDataIndex(), 1);
  EXPECT_EQ(second->ComponentData(), first->ComponentData());
  EXPECT_EQ(third->ComponentDataIndex(), 2);
  EXPECT_STREQ(MaterialName(*first, 1), "meshes/gold.emat");
  EXPECT_STREQ(MaterialName(*third, 0), "meshes/gold.emat");
  EXPECT_EQ(first->ComponentData()->RefCount(), 3) << "the table and two components";
  // The gold materials are the same placeholder in both sets.
  EXPECT_EQ(first->ComponentData()->Materials()[1].Get(), third->ComponentData()->Materials()[0].Get());
}

TEST_F(MeshComponentTest, AVisibleEntityStartsTheMaterialsUse) {
  // The flag is set before the component is made, because it is the creation that looks at it. The
  // use is then counted once on the component data and once on the material.
  entity_.SetFlags(EntityFlags::kVisible, true);
  const std::unique_ptr<VObjectComponent> shown = mesh_->CreateComponent(entity_, "");
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_EQ(shown->ComponentData()->UseCount(), 1);
  EXPECT_EQ(mesh_->GetMaterial(0)->UseCount(), 1);
}

// Wood is drawn with bit 0x1, gold with 0x400 and the 16-bit word's 0x10.
class FlaggedMaterials final : public MaterialLink {
 public:
  // The two member handles are built before this body runs, so the link is complete when it is
  // installed. The destructor installs null, so the object must outlive the meshes' lookups.
  FlaggedMaterials() { InstallMaterialLink(this); }
  ~FlaggedMaterials() override { InstallMaterialLink(nullptr); }
  // Hands out the same handle for every lookup of a name. Iron is not known here, which leaves it
  // to the placeholder below.
  CountedRef<MaterialHandle> FindMaterial(std::string_view name, uint32_t) const override {
    if (name == "meshes/wood.emat") return wood_;
    if (name == "meshes/gold.emat") return gold_;
    return CountedRef<MaterialHandle>();
  }
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t,
                                                 bool& made) const override {
    made = true;
    return CountedRef<MaterialHandle>::Adopt(new Flagged(std::string(name), kMaterialMissing, 0));
  }

 private:
  // The base constructor takes the name and the 32-bit flags, and the 16-bit word has to be set
  // separately.
  class Flagged final : public MaterialHandle {
   public:
    Flagged(std::string name, uint32_t flags, uint16_t extraFlags)
        : MaterialHandle(std::move(name), flags) {
      SetExtraFlags(extraFlags);
    }
  };
  CountedRef<MaterialHandle> wood_ =
      CountedRef<MaterialHandle>::Adopt(new Flagged("meshes/wood.emat", 0x1, 0));
  CountedRef<MaterialHandle> gold_ =
      CountedRef<MaterialHandle>::Adopt(new Flagged("meshes/gold.emat", 0x400, 0x10));
};

TEST(MeshRenderFlagsTest, AnInstanceTakesTheRenderBitsOfTheMaterialsItShows) {
  const FlaggedMaterials materials;
  Entity entity;
  const CountedRef<MeshObject> mesh = LoadedMesh(TwoMaterialMesh());
  const std::unique_ptr<VObjectComponent> plain = mesh->CreateComponent(entity, "");
  // Wood's 0x1 shows up as 0x80000 in the component's flags. The placeholder for iron adds
  // nothing.
  EXPECT_EQ(plain->Flags() & VObjectComponent::kMaterialRenderBits, 0x80000u) << "wood; iron is missing";
  // The entries work in order on the current names: the first turns wood into iron, so both
  // materials are iron, and the second then turns both into gold. The wood bit must be gone, since
  // no part shows wood any more.
  const std::unique_ptr<VObjectComponent> remapped =
      mesh->CreateComponent(entity, "$remap 'meshes/wood.emat' 'meshes/iron.emat';"
                                    "$remap 'meshes/iron.emat' 'meshes/gold.emat';");
  EXPECT_EQ(remapped->Flags() & VObjectComponent::kMaterialRenderBits, 0x200000u | 0x800000u)
      << "both parts on gold";
}

TEST_F(MeshComponentTest, BoneMatricesNeedASlotTheMapHolds) {
  // Each name has a shared index and a slot. The head sits in slot 3 and no bone has slot 2, so
  // the map has length 4 with a hole in it.
  const mesh_test::BoneTable table({{"pelvis", {0, 0}}, {"spine", {1, 1}}, {"head", {2, 3}}});
  MeshDescription description = mesh_test::BoxMesh();
  description.bones = mesh_test::ThreeBones();
  const CountedRef<MeshObject> boned = LoadedMesh(description);
  ASSERT_EQ(boned->SharedSlotMap().size(), 4u);
  Matrix4 placed;
  placed.SetIdentity();
  placed.position = Vector3(10, 0, 0);
  Matrix4 out;
  // Slot 3 is the head. The result joins the placement's 10 along x with the bone's own height of
  // 2.
  ASSERT_TRUE(boned->GetBoneMatrix(placed, 3, out));
  EXPECT_FLOAT_EQ(out.position.x, 10.0f);
  EXPECT_FLOAT_EQ(out.position.y, 2.0f);
  EXPECT_FALSE(boned->GetBoneMatrix(placed, 2, out)) << "slot 2 maps to no bone";
  EXPECT_FALSE(boned->GetBoneMatrix(placed, 4, out)) << "the map's length";
}

// Adapts the mesh function to the source's signature and ignores the index, so whatever index is
// asked for gives the same geometry.
ObjectGeometry* MeshGeometrySource(VisualModel& model, int32_t) { return MeshCollisionGeometry(model); }

TEST(MeshModelTest, AnEntityShowingAMeshHasTheCollisionChunkAsItsModelGeometry) {
  BulletManager physics;
  physics.RegisterGlobal();
  // The source is a global hook. It is removed at the end of the test, after the inner scope has
  // destroyed the mesh and the entity.
  InstallModelGeometrySource(&MeshGeometrySource);
  MeshDescription crate = mesh_test::BoxMesh();
  crate.collisionBoxes.push_back({"crate", "material/wood", {0, 0, 0}, {1, 1, 1}});
  {
    const CountedRef<MeshObject> mesh = LoadedMesh(crate);
    Entity entity;
    VisualObject* const shown = entity.SetVisualObject(mesh.Get(), "");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->Model(), nullptr);
    ObjectGeometry* const geometry = ModelGeometryOf(*shown->Model(), 1);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry, mesh->GetCollisionGeometry());
    EXPECT_EQ(geometry->PartCount(), 1);
    // The entity lets go of its visual object before the scope ends, as the mesh is declared first
    // and would be released after the entity.
    entity.SetVisualObject(nullptr, nullptr);
  }
  InstallModelGeometrySource(nullptr);
}

// ---- through the resource manager --------------------------------------------------------------

class MeshLoaderTest : public ::testing::Test {
 protected:
  MeshLoaderTest() {
    // The loader hook and the file system are set before the manager is built, which comes last.
    // The broken file begins with "FORM" but has no mesh after it, so it is found by name and
    // fails while being read.
    InstallMeshResourceLoader(&MakeMeshResourceLoader);
    tools::PackWriter pack;
    pack.AddFile("meshes/crate.xob", mesh_builder::WriteXob(Crate()));
    pack.AddFile("meshes/broken.xob", "FORMnot a mesh");
    const std::string archive = temp_.Write("meshes.pac", pack.Finish()).string();
    EXPECT_TRUE(fileSystem_.AddPath(archive.c_str(), 0, "pack", 10, 0));
    previous_ = GetFileSystem();
    SetFileSystem(&fileSystem_);
    manager_ = std::make_unique<IResourceManager>();
  }
  ~MeshLoaderTest() override {
    // The manager goes first, while the file system and the loader it was built with are still
    // installed. The previous file system is then put back, not null.
    manager_.reset();
    SetFileSystem(previous_);
    InstallMeshResourceLoader(nullptr);
  }

  static MeshDescription Crate() {
    MeshDescription crate = TwoMaterialMesh();
    // Appends a copy of level 0, which gives two equal levels. A vector allows its own element as
    // the argument here.
    crate.levels.push_back(crate.levels[0]);
    return crate;
  }

  // A returned mesh carries a reference that the caller gives back with Release. The kind is
  // checked before the cast, and null is passed on for tests that expect a failure.
  MeshObject* Get(const char* name, uint32_t flags) {
    ResourceObject* const object = manager_->GetObject(std::string_view(name), flags);
    if (object == nullptr) return nullptr;
    EXPECT_TRUE(object->IsKindOf(&MeshObject::kTypeInfo));
    return static_cast<MeshObject*>(object);
  }

  // Runs frames until the object's load has finished, or a minute passed
  // (which the caller's checks then report): the loader thread is waited
  // for by its result, not by a guess at how long it takes.
  void FinishLoads(ResourceRef& target) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (target.PendingLoad() != nullptr && std::chrono::steady_clock::now() < end) {
      manager_->Update(GetPerformanceTicks(), 15);
      std::this_thread::yield();
    }
  }

  // The directory is declared first and so is removed last, after the manager and the file system
  // that read the archive in it.
  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_{false};
  FileOpener* previous_ = nullptr;
  std::unique_ptr<IResourceManager> manager_;
};

TEST_F(MeshLoaderTest, AMeshLoadsAtOnceByItsExtension) {
  MeshObject* const crate = Get("meshes/crate.xob", 0);
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->LevelCount(), 2u);
  EXPECT_EQ(crate->MaterialCount(), 2u);
  EXPECT_GT(crate->GetMemorySize(), 0u);
  crate->Release();
  // Loaded at once, a broken file gives null, because the outcome is known before the call
  // returns.
  EXPECT_EQ(Get("meshes/broken.xob", kResourceQuiet), nullptr);
}

TEST_F(MeshLoaderTest, AnAsyncMeshIsEmptyUntilItsLoadFinishesAndItsBytesGoWithIt) {
  const int64_t before = MeshGeometryBytes();
  // Loading is paused so that the request is sure to be waiting while the empty mesh is looked at.
  // Otherwise the loader thread could finish first and the checks would depend on timing.
  manager_->PauseLoading();
  MeshObject* const crate = Get("meshes/crate.xob", kResourceLoadAsync);
  ASSERT_NE(crate, nullptr);
  EXPECT_NE(crate->PendingLoad(), nullptr);
  EXPECT_EQ(crate->LevelCount(), 0u) << "empty while the request waits";
  EXPECT_EQ(manager_->GetPendingObjectLoadCount(), 1u) << "a mesh load is an object load";
  manager_->ResumeLoading();
  FinishLoads(*crate);
  EXPECT_EQ(crate->PendingLoad(), nullptr);
  EXPECT_EQ(crate->LevelCount(), 2u);
  ASSERT_NE(crate->ComponentData(0), nullptr);
  EXPECT_EQ(crate->ComponentData(0)->Owner(), crate) << "the data moved over points at its new owner";
  EXPECT_TRUE(crate->Level(1)->loaded);
  EXPECT_GT(MeshGeometryBytes(), before);
  // Giving back the reference leaves the mesh in the manager's cache. Its geometry bytes are
  // counted until FreeCached drops it, and the total must then equal the one taken at the start.
  crate->Release();
  manager_->FreeCached();
  EXPECT_EQ(MeshGeometryBytes(), before);
}

TEST_F(MeshLoaderTest, AnAsyncLoadOfABrokenFileLeavesTheMeshEmpty) {
  MeshObject* const broken = Get("meshes/broken.xob", kResourceLoadAsync | kResourceQuiet);
  // Unlike a load at once, an asynchronous one returns an object before the file is read. The
  // failure shows afterwards as a mesh without levels or component data, and the caller still has
  // a reference to release.
  ASSERT_NE(broken, nullptr);
  FinishLoads(*broken);
  EXPECT_EQ(broken->PendingLoad(), nullptr);
  EXPECT_EQ(broken->LevelCount(), 0u);
  EXPECT_EQ(broken->ComponentDataCount(), 0u);
  broken->Release();
}

}  // namespace
}  // namespace zrn
