// Visual objects: component data shared between components, material uses
// started and ended by visibility, the table's free entries, reloads, the
// material link's placeholders, and the particle effect's object load.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "resources/material_link.h"
#include "resources/vobject.h"
#include "src/base_world/entity.h"
#include "src/system/byte_buffer.h"
#include "src/system/engine_log.h"
#include "src/system/serialize_adapters.h"
#include "src/system/streams.h"

namespace zrn {
namespace {

// Collects engine log texts while it lives and puts the previous sink back at the end. Copying is
// off because each copy's destructor would restore the sink once more.
class LogLines {
 public:
  LogLines() : previous_(SetEngineLogSink(&Capture)) { Lines().clear(); }
  ~LogLines() { SetEngineLogSink(previous_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  // The list is static because the sink is a plain function without an object to write to. The
  // constructor empties it, so two instances must not overlap.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  size_t Count(const std::string& text) const {
    size_t count = 0;
    // The comparison adds 1 for a line that equals the text in full; partial matches do not count.
    for (const std::string& line : Lines()) count += line == text;
    return count;
  }

 private:
  static void Capture(uint32_t, uint32_t, const char* text) { Lines().emplace_back(text); }
  EngineLogSink previous_;
};

class SortedMaterial final : public MaterialHandle {
 public:
  // The default flags 0x10 set none of the material render bits, so a test that cares about those
  // bits passes its own flags.
  SortedMaterial(std::string name, int32_t sort, float transparency, uint32_t flags = 0x10,
                 uint16_t extraFlags = 0)
      : MaterialHandle(std::move(name), flags), transparency_(transparency) {
    SetSortValue(sort);
    SetExtraFlags(extraFlags);
  }
  // Answers for a single parameter name; for others it returns false and leaves value as it was.
  bool FindParameter(std::string_view name, float& value) const override {
    if (name != "ai_transparency") return false;
    value = transparency_;
    return true;
  }

 private:
  float transparency_;
};

// Knows the materials it was given, by name.
class MaterialDouble final : public MaterialLink {
 public:
  // Registers itself as the link for all objects and takes itself out again on destruction, so
  // materials have to be resolved while it is alive.
  MaterialDouble() { InstallMaterialLink(this); }
  ~MaterialDouble() override { InstallMaterialLink(nullptr); }
  void Add(const std::string& name, int32_t sort = 0, uint32_t flags = 0x10, uint16_t extraFlags = 0) {
    materials_[name] =
        CountedRef<MaterialHandle>::Adopt(new SortedMaterial(name, sort, 0, flags, extraFlags));
  }
  // An unknown name gives an empty reference, not a placeholder; making one is a separate call.
  CountedRef<MaterialHandle> FindMaterial(std::string_view name, uint32_t) const override {
    const auto found = materials_.find(std::string(name));
    return found != materials_.end() ? found->second : CountedRef<MaterialHandle>();
  }
  // Makes a new placeholder on each call and does not keep it in the map, so a later search for
  // the name still finds nothing.
  CountedRef<MaterialHandle> PlaceholderMaterial(std::string_view name, uint32_t,
                                                 bool& made) const override {
    made = true;
    return CountedRef<MaterialHandle>::Adopt(
        new MaterialHandle(std::string(name), kMaterialMissing));
  }

 private:
  std::map<std::string, CountedRef<MaterialHandle>> materials_;
};

// A visual object whose file is a list of material names.
class ListedObject final : public VObject {
 public:
  // Accepts any stream without reading it, so a reload with a stream succeeds and fills no
  // component data.
  bool LoadFromStream(CInputStream&) override { return true; }
  void Unload() override { ReleaseComponentData(); }
  // Builds one set of component data in the order of the names and returns its index in the
  // object's table.
  int32_t AddMaterials(const std::vector<const char*>& names) {
    auto* const data = new VObjectComponentData();
    for (const char* const name : names) data->Assignments().FindOrAdd(ResourceName::FromName(name), 0x800);
    data->ResolveMaterials("objects/listed");
    const int32_t index = AddComponentData(*data);
    // The creator's reference is given up only after the table has taken the data. Released
    // earlier, the data would be gone before it was added.
    data->Release();
    return index;
  }
};

// Notes each unload and load notice in a journal it only refers to, so the journal must be
// declared before the component and outlive it.
class RecordingComponent final : public VObjectComponent {
 public:
  explicit RecordingComponent(VObject& object, std::vector<std::string>& journal)
      : VObjectComponent(object), journal_(journal) {}
  void OnObjectUnloading() override { journal_.push_back("unloading"); }
  bool OnObjectLoaded() override {
    journal_.push_back("loaded");
    return true;
  }

 private:
  std::vector<std::string>& journal_;
};

// Uses the same 0x800 as AddMaterials. Entries are compared by flags as well as name, so with
// another value FindComponentData would not recognise the fixture's data.
MaterialAssignList Assignments(const std::vector<const char*>& names) {
  MaterialAssignList list;
  for (const char* const name : names) list.FindOrAdd(ResourceName::FromName(name), 0x800);
  return list;
}

class VObjectTest : public ::testing::Test {
 protected:
  VObjectTest() {
    materials_.Add("m/wood.emat", 3);
    materials_.Add("m/iron.emat", 9);
    materials_.Add("m/gold.emat", 1);
    object_ = CountedRef<ListedObject>::Adopt(new ListedObject());
    object_->SetResourceName(ResourceName::FromName("objects/listed.vob"));
    // This becomes entry 0, which the tests build on: material 0 is wood, material 1 is iron, and
    // the next new data gets index 1.
    object_->AddMaterials({"m/wood.emat", "m/iron.emat"});
  }

  // Declared before the object so that it is destroyed after it: the materials and the link
  // outlast the object that uses them.
  MaterialDouble materials_;
  CountedRef<ListedObject> object_;
};

// ---- assignment lists ---------------------------------------------------------------------

TEST(MaterialAssignListTest, EntriesAreTheSameByFlagsAndResourceId) {
  MaterialAssignList list;
  EXPECT_EQ(list.FindOrAdd(ResourceName::FromName("m/a.emat"), 0x800), 0);
  EXPECT_EQ(list.FindOrAdd(ResourceName::FromName("M/A.EMAT"), 0x800), 0) << "the same id";
  EXPECT_EQ(list.FindOrAdd(ResourceName::FromName("m/a.emat"), 0x804), 1) << "other flags";
  EXPECT_EQ(list.Count(), 2u);
  // Replace goes by name alone, so it changes both entries although their flags differ, and the
  // flags keep the two apart afterwards. It returns false once no entry carries the old name.
  EXPECT_TRUE(list.Replace(ResourceName::FromName("m/a.emat"), ResourceName::FromName("m/b.emat")));
  EXPECT_STREQ(list[0].name.Name(), "m/b.emat");
  EXPECT_STREQ(list[1].name.Name(), "m/b.emat");
  EXPECT_FALSE(list.Replace(ResourceName::FromName("m/a.emat"), ResourceName::FromName("m/c.emat")));
  MaterialAssignList copy;
  copy.Assign(list);
  EXPECT_TRUE(copy == list);
  // Changing the copy must leave the source list alone, which the inequality below confirms.
  copy.Replace(ResourceName::FromName("m/b.emat"), ResourceName::FromName("m/c.emat"));
  EXPECT_FALSE(copy == list);
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0u);
}

// ---- component data and components ----------------------------------------------------------

TEST_F(VObjectTest, TwoComponentsOfTheSameMaterialsShareOneEntry) {
  VObjectComponent first(*object_);
  VObjectComponent second(*object_);
  // Entry 0 is the fixture's, so the first component adds entry 1. The second finds an equal list
  // there and takes it over, leaving two entries, not three.
  EXPECT_EQ(first.SetComponentData(Assignments({"m/wood.emat", "m/gold.emat"})), 1);
  EXPECT_EQ(second.SetComponentData(Assignments({"m/wood.emat", "m/gold.emat"})), 1);
  EXPECT_EQ(object_->ComponentDataCount(), 2u);
  EXPECT_EQ(first.ComponentData(), second.ComponentData());
  EXPECT_EQ(object_->GetComponentMaterial(1, 1)->Name(), "m/gold.emat");
  EXPECT_EQ(object_->FindComponentData(Assignments({"m/wood.emat", "m/iron.emat"})), 0);
  // The whole list has to match: iron alone is part of entry 0 but is not found.
  EXPECT_EQ(object_->FindComponentData(Assignments({"m/iron.emat"})), -1);
}

TEST_F(VObjectTest, VisibilityMovesMaterialUsesAndAnInvisibleSwitchMovesNone) {
  const MaterialHandle& wood = *object_->GetMaterial(0);
  // The reference returned is a temporary; the material stays valid because the double's map holds
  // it too.
  const MaterialHandle& gold = *materials_.FindMaterial("m/gold.emat", 0);
  VObjectComponent hidden(*object_);
  hidden.SelectComponentData(0);
  hidden.SetComponentData(Assignments({"m/gold.emat"}));
  EXPECT_EQ(wood.UseCount(), 0);
  EXPECT_EQ(gold.UseCount(), 0) << "an invisible component uses nothing";

  VObjectComponent shown(*object_);
  shown.SelectComponentData(0);
  // Uses are counted in two steps. Each visible component is a use of its data, and the data uses
  // its materials once, from its first visible component to its last: two components give the data
  // 2 and wood 1.
  shown.SetVisible(true);
  VObjectComponent alsoShown(*object_);
  alsoShown.SelectComponentData(0);
  alsoShown.SetVisible(true);
  EXPECT_EQ(wood.UseCount(), 1) << "one use for the data, however many components show it";
  EXPECT_EQ(object_->ComponentData(0)->UseCount(), 2);
  // Only this component moves to gold. Entry 0 falls from 2 uses to 1, so wood keeps its use until
  // the other component is hidden.
  shown.SetComponentData(Assignments({"m/gold.emat"}));
  EXPECT_EQ(gold.UseCount(), 1);
  EXPECT_EQ(wood.UseCount(), 1);
  alsoShown.SetVisible(false);
  EXPECT_EQ(wood.UseCount(), 0);
}

TEST_F(VObjectTest, AFreedEntryIsReusedByTheNextData) {
  const int32_t extra = object_->AddMaterials({"m/gold.emat"});
  const int32_t last = object_->AddMaterials({"m/iron.emat"});
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(last, 2);
  {
    VObjectComponent user(*object_);
    user.SelectComponentData(1);
    // The table lets go; the component still holds the data.
    object_->ComponentData(1)->Release();
    // The table's pointer outlasts its reference: while a component holds the data, the entry
    // still leads to it.
    EXPECT_EQ(object_->ComponentData(1), user.ComponentData());
  }
  EXPECT_EQ(object_->ComponentData(1), nullptr) << "the last reference freed the entry";
  // The gap at index 1 is filled before the table grows. Freed entries still count towards its
  // size, so it stays at 3 and the index of the later entry remains valid.
  EXPECT_EQ(object_->AddMaterials({"m/wood.emat"}), 1);
  EXPECT_EQ(object_->ComponentDataCount(), 3u);
}

TEST_F(VObjectTest, AReloadWhoseFileNoLongerOpensLeavesTheComponentsUnloaded) {
  std::vector<std::string> journal;
  RecordingComponent component(*object_, journal);
  // Without a stream the object has to open its file by name, which fails here. Components are
  // told of the unload first, and with no load after it they get no second notice.
  EXPECT_FALSE(object_->Reload(nullptr));
  EXPECT_EQ(journal, std::vector<std::string>{"unloading"});
  EXPECT_EQ(object_->ComponentDataCount(), 0u);
  EXPECT_EQ(object_->RenderOrder(), VObject::kNoRenderOrder);
  CBufferInputStream stream("x", 1);
  EXPECT_TRUE(object_->Reload(&stream));
  // The second reload announces the unload again although nothing was loaded in between, so a
  // component's handler must bear being called twice in a row.
  EXPECT_EQ(journal, (std::vector<std::string>{"unloading", "unloading", "loaded"}));
}

TEST_F(VObjectTest, ANewComponentStartsOnNoDataForEveryCameraWithARefreshAsked) {
  VObjectComponent component(*object_);
  EXPECT_EQ(component.CameraMask(), 0xFFFFFFFFu);
  EXPECT_EQ(component.Flags(), VObjectComponent::kRefreshLights);
  EXPECT_STREQ(component.ResourceName(), "objects/listed.vob");
  // The constructor alone enters the component into its object's list; no separate call is needed.
  EXPECT_EQ(object_->FirstComponent(), &component);
  EXPECT_EQ(component.ComponentDataIndex(), VObjectComponent::kNoComponentData);
}

TEST_F(VObjectTest, ARecordBringsBackSettingsMaskFlagsAndTheUseOfAVisibleComponent) {
  VObjectComponent saved(*object_);
  saved.SelectComponentData(0);
  saved.SetCameraMask(0x5);
  saved.SetVisible(true);
  ByteBuffer buffer;
  CMemoryOutputStream stream(&buffer);
  SerializeOutputAdapter out(stream, nullptr);
  saved.Serialize(out);
  // Hidden again so that it no longer uses the data. The count of 1 checked further down can then
  // come only from the restored component.
  saved.SetVisible(false);
  const std::string bytes(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());

  VObjectComponent restored(*object_);
  // Data is selected before the record is read, so that the restored visibility has something to
  // count as used.
  restored.SelectComponentData(0);
  CBufferInputStream input(bytes.data(), bytes.size());
  SerializeInputAdapter in(input);
  ASSERT_TRUE(restored.Deserialize(in));
  EXPECT_EQ(restored.CameraMask(), 0x5u);
  EXPECT_TRUE(restored.IsVisible());
  EXPECT_EQ(object_->ComponentData(0)->UseCount(), 1) << "the restored visibility is a use";
  EXPECT_EQ(object_->GetMaterial(0)->UseCount(), 1);

  VObjectComponent cut(*object_);
  // With two bytes missing the read fails, and the camera mask must still be the default, not the
  // saved 0x5.
  CBufferInputStream shortInput(bytes.data(), bytes.size() - 2);
  SerializeInputAdapter shortIn(shortInput);
  EXPECT_FALSE(cut.Deserialize(shortIn));
  EXPECT_EQ(cut.CameraMask(), 0xFFFFFFFFu);
}

// ---- render bits from the materials ----------------------------------------------------------

TEST(VObjectRenderFlagsTest, EachMaterialBitSetsItsRenderBit) {
  // The first seven rows test one material bit each, the eighth shows bits that map to nothing.
  // The last combines three: 0x1 gives 0x80000, 0x800000 gives 0x1000000 and the extra 0x40 gives
  // 0x400000.
  struct Case {
    uint32_t flags;
    uint16_t extraFlags;
    uint32_t renderBits;
  };
  const Case cases[] = {
      {0x1, 0, 0x80000},         {0x2, 0, 0x100000},   {0x400, 0, 0x200000},
      {0x200000, 0, 0x2000000},  {0x800000, 0, 0x1000000}, {0, 0x40, 0x400000},
      {0, 0x10, 0x800000},       {0x10 | 0x4 | 0x20000000, 0x1, 0},
      {0x1 | 0x800000, 0x40, 0x80000 | 0x1000000 | 0x400000},
  };
  for (const Case& c : cases) {
    // Made anew per case and declared first, so it is in place when the object resolves its
    // material and goes after the object and component.
    MaterialDouble materials;
    materials.Add("m/one.emat", 0, c.flags, c.extraFlags);
    const auto object = CountedRef<ListedObject>::Adopt(new ListedObject());
    object->AddMaterials({"m/one.emat"});
    VObjectComponent component(*object);
    component.SelectComponentData(0);
    component.UpdateRenderFlags();
    EXPECT_EQ(component.Flags() & VObjectComponent::kMaterialRenderBits, c.renderBits)
        << std::hex << "flags 0x" << c.flags << " extra 0x" << c.extraFlags;
    // Apart from the material bits, only the refresh request set at construction may remain.
    EXPECT_EQ(component.Flags() & ~VObjectComponent::kMaterialRenderBits, VObjectComponent::kRefreshLights);
  }
}

TEST_F(VObjectTest, SwitchingDataTakesTheBitsOfTheNewMaterialsAsFarAsEntryZeroReaches) {
  materials_.Add("m/shiny.emat", 0, 0x1);
  materials_.Add("m/glass.emat", 0, 0x2);
  materials_.Add("m/decal.emat", 0, 0x400);
  VObjectComponent component(*object_);
  component.SelectComponentData(0);
  component.SetVisible(true);
  // Shiny's 0x1 becomes 0x80000; iron carries the default 0x10, which adds nothing.
  component.SetComponentData(Assignments({"m/shiny.emat", "m/iron.emat"}));
  EXPECT_EQ(component.Flags() & VObjectComponent::kMaterialRenderBits, 0x80000u);
  // Entry 0 has two materials: the third of this set is not read.
  component.SetComponentData(Assignments({"m/wood.emat", "m/glass.emat", "m/decal.emat"}));
  // Wood adds nothing and glass's 0x2 becomes 0x100000. Had the decal been read, its 0x400 would
  // have added 0x200000.
  EXPECT_EQ(component.Flags() & VObjectComponent::kMaterialRenderBits, 0x100000u)
      << "the old bit cleared, the third material's not set";
  EXPECT_TRUE(component.IsVisible());
  EXPECT_NE(component.Flags() & VObjectComponent::kRefreshLights, 0u);
}

// ---- a component of no object ---------------------------------------------------------------

TEST(UnboundVObjectComponentTest, ShowsNothingAndGoesQuietly) {
  // Without an object there is no table to add to or select from: SetComponentData returns -1 and
  // a selection leaves the index unset. Visibility is still remembered.
  VObjectComponent component;
  EXPECT_EQ(component.Object(), nullptr);
  EXPECT_EQ(component.Model(), nullptr);
  EXPECT_STREQ(component.ResourceName(), "");
  EXPECT_EQ(component.SetComponentData(Assignments({"m/wood.emat"})), -1);
  component.SelectComponentData(0);
  EXPECT_EQ(component.ComponentDataIndex(), VObjectComponent::kNoComponentData);
  component.SetVisible(true);
  EXPECT_TRUE(component.IsVisible());
  // Filled with non-zero numbers so that the check can tell that Animate clears the moves even
  // when it returns 0.
  float moves[2][3] = {{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(component.Animate(1.0f, 0, moves), 0);
  EXPECT_EQ(moves[1][2], 0.0f);
  const Bounds box = component.WorldBounds(kIdentityMatrix4);
  EXPECT_GT(box.mins[0], box.maxs[0]) << "an empty box";
  EXPECT_GT(component.LocalBounds().mins[2], component.LocalBounds().maxs[2]);
}

// ---- the link that finds no materials ----------------------------------------------------------

TEST(NoMaterialLinkTest, EachMissingNameGetsItsPlaceholderAndIsLoggedOnce) {
  LogLines lines;
  // Other code in the same run may already have raised this counter, so only the difference is
  // checked.
  const uint64_t before = UnloggedMaterialMisses();
  auto* const data = new VObjectComponentData();
  data->Assignments().FindOrAdd(ResourceName::FromName("m/none_a.emat"), 0x800);
  data->Assignments().FindOrAdd(ResourceName::FromName("m/none_b.emat"), 0x804);
  ASSERT_TRUE(data->ResolveMaterials("objects/one"));
  // Resolves the same data a second time for another object. Both names are already known as
  // missing, so they are counted instead of logged, which makes the difference 2.
  ASSERT_TRUE(data->ResolveMaterials("objects/two"));
  // Resolving again replaces the materials and does not append, so there are still two.
  ASSERT_EQ(data->Materials().size(), 2u);
  EXPECT_EQ(data->Materials()[0]->Flags() & kMaterialMissing, kMaterialMissing);
  EXPECT_EQ(data->Materials()[0]->Name(), "m/none_a.emat");
  EXPECT_EQ(lines.Count("Object objects/one cannot find material m/none_a.emat"), 1u);
  EXPECT_EQ(lines.Count("Object objects/two cannot find material m/none_a.emat"), 0u);
  EXPECT_EQ(UnloggedMaterialMisses() - before, 2u);
  data->Release();
}

}  // namespace
}  // namespace zrn
