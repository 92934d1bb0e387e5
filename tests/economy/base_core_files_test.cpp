/*
 * Checks the economy's two binary storage files, the base file with rotation steps and date and
 * the core file with name tables and class tree, in both directions. A saved file is first decoded
 * by an independent cursor, so a mistake shared by writer and loader cannot cancel itself out. It
 * is then loaded into a newly created economy and compared with what was saved. The last test
 * damages single fields of a good core file and expects the loader to refuse it and keep nothing.
 * Cursor reads must follow the file's field order exactly, since each one advances the position.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/console.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_class.h"
#include "economy/name_table.h"
#include "economy/storage_category.h"
#include "platform/path_resolver.h"
#include "tests/economy/storage_folder_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

// Reads the bytes of a file by their layout, independently of the writer.
class LayoutCursor {
 public:
  explicit LayoutCursor(std::string bytes) : bytes_(std::move(bytes)) {}
  int32_t Int() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(value);
  }
  float Float() {
    const int32_t bits = Int();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  // Past the end this yields 0xFF without moving, so Int() gives -1 there and a comparison fails
  // instead of reading outside the buffer.
  uint8_t Byte() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : 0xFF; }
  std::string String() {
    const size_t length = Byte() | static_cast<size_t>(Byte()) << 8;
    std::string text = bytes_.substr(at_, length);
    at_ += length;
    return text;
  }
  // A table is an int count followed by that many strings, so an empty one takes just the four
  // bytes of its count.
  std::vector<std::string> Table() {
    std::vector<std::string> names(static_cast<size_t>(Int()));
    for (std::string& name : names) name = String();
    return names;
  }
  size_t At() const { return at_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t at_ = 0;
};

class BaseCoreFilesTest : public StorageFolderFixture {
 protected:
  void SetUp() override {
    StorageFolderFixture::SetUp();
    // The instance id gives the folder name storage_1 that the paths in these tests spell out.
    GetCentralEconomySettings().instanceId = 1;
    GetCentralEconomySettings().lootHistory = 1;
  }
  // Acts like a restart: the previous economy is destroyed first, so references and class pointers
  // obtained from it dangle after this call. The history length is read from the settings at each
  // call, so a test changes it beforehand.
  CentralEconomy& Fresh() {
    CentralEconomy::Destroy();
    CentralEconomy& economy = CentralEconomy::Create();
    economy.UpdateStoragePaths();
    EXPECT_TRUE(economy.FindStorageCategory(1)->CreateFolders(GetCentralEconomySettings().lootHistory));
    return economy;
  }
  // A root, "Inventory_Base" under it and "Ammo_Box" below that.
  void BuildTree(CentralEconomy& economy) {
    // The order of adding fixes the indices that the file refers to: root 0, "Inventory_Base" 1,
    // "Ammo_Box" 2. Parent and child links are plain pointers, taken before ownership moves into
    // the economy.
    WRClass& root = economy.CreateRootClass();
    auto top = std::make_unique<WRClass>();
    top->name = "Inventory_Base";
    top->parent = &root;
    top->level = WRClass::kTopLevel;
    top->flags = WRClass::kPublic | WRClass::kRotateY;
    top->storageCategory = 4;
    top->category = economy.CategoryNames().FindOrAddIndex("tools");
    top->tags = {economy.TagNames().FindOrAddIndex("floor")};
    top->boxMinimum = Vector3(-1.0f, 0.0f, -2.0f);
    top->boxMaximum = Vector3(1.0f, 0.5f, 2.0f);
    top->radius = 2.5f;
    top->baseAttachments = {"battery"};
    auto group = std::make_unique<WRClass_ItemGroup>();
    group->plain = {"knife", ""};
    top->cargoGroups.push_back(std::move(group));
    WRClass* topPointer = top.get();
    root.children.push_back(topPointer);
    economy.AddClass(std::move(top));
    auto box = std::make_unique<WRClass>();
    box->name = "Ammo_Box";
    box->parent = topPointer;
    box->level = WRClass::kTopLevel - 1;
    box->cargoItems = {"ammo_9x19"};
    // "floor" already has tag index 0, so "shelves" gets 1 and this list is {1, 0}. Being
    // unsorted, it also shows that the file keeps the order.
    box->tags = {economy.TagNames().FindOrAddIndex("shelves"), 0};
    topPointer->children.push_back(box.get());
    economy.AddClass(std::move(box));
    // Adding a class does not enter its name here, so the core file's third table has this one
    // name although three classes are saved.
    economy.ClassNames().FindOrAdd("Ammo_Box");
  }
  // Replaces the whole file. The stream creates no folders, so Fresh() must have run once before;
  // binary mode keeps newline bytes as they are.
  void Write(const std::string& enginePath, const std::string& bytes) const {
    std::ofstream(*platform::DiskPaths().Resolve(enginePath), std::ios::binary | std::ios::trunc)
        << bytes;
  }
};

TEST_F(BaseCoreFilesTest, TheBaseFileHoldsEveryCategorysStepAndTheDate) {
  CentralEconomy& economy = Fresh();
  world_.date = EconomyWorldDate{2026, 12, 28, 3, 5};
  economy.FindStorageCategory(8)->rotationStep = 2;
  ASSERT_TRUE(economy.SaveBaseFile());
  LayoutCursor file(Read("storage_1\\M.W\\base.bin"));
  EXPECT_EQ(file.Int(), 2);
  const int32_t endOffset = file.Int();
  EXPECT_EQ(file.String(), "STORAGE_BASE");
  ASSERT_EQ(file.Int(), 17);
  const std::vector<int32_t> versions = {2, 5, 18, 18, 26, 24, 9, 9, 12, 9, 10, 5, 5, 5, 3, 4, 0};
  for (int32_t i = 0; i < 17; ++i) {
    EXPECT_EQ(file.Int(), i);
    EXPECT_EQ(file.Int(), versions[static_cast<size_t>(i)]);
    EXPECT_EQ(file.Int(), i == 8 ? 2 : 0);
  }
  EXPECT_EQ(file.String(), "2026/12/28/3/5");
  // The end offset counts every byte before the "_EOF" marker: 22 for the header, 4 for the count,
  // 17 * 12 for the categories and 2 + 14 for the date string, 246 in all.
  EXPECT_EQ(static_cast<size_t>(endOffset), file.At());
  EXPECT_EQ(file.Bytes().substr(file.At()), "_EOF");

  // With a history of 3 the valid steps are 0 to 2, so the saved step 2 is kept and selects folder
  // 002.
  GetCentralEconomySettings().lootHistory = 3;
  CentralEconomy& loaded = Fresh();
  ASSERT_TRUE(loaded.LoadBaseFile());
  EXPECT_EQ(loaded.FindStorageCategory(8)->rotationStep, 2);
  EXPECT_EQ(loaded.FindStorageCategory(8)->currentFilePath, "storage_1\\M.W\\002\\vehicles.bin");
  EXPECT_EQ(world_.restoredDate, "2026/12/28/3/5");
  // A shorter history than the file was written with starts again at 0.
  GetCentralEconomySettings().lootHistory = 2;
  ASSERT_TRUE(Fresh().LoadBaseFile());
  EXPECT_EQ(CentralEconomy::Get()->FindStorageCategory(8)->rotationStep, 0);
}

TEST_F(BaseCoreFilesTest, TheCoreFileHoldsTheNameTablesAndClassRecords) {
  CentralEconomy& economy = Fresh();
  BuildTree(economy);
  ASSERT_TRUE(economy.SaveCoreFile());
  LayoutCursor file(Read("storage_1\\M.W\\000\\core.bin"));
  EXPECT_EQ(file.Int(), 5);
  const int32_t endOffset = file.Int();
  EXPECT_EQ(file.String(), "STORAGE_CORE");
  EXPECT_EQ(file.Table(), (std::vector<std::string>{"tools"}));
  EXPECT_EQ(file.Table(), (std::vector<std::string>{"floor", "shelves"}));
  EXPECT_EQ(file.Table(), (std::vector<std::string>{"Ammo_Box"}));
  ASSERT_EQ(file.Int(), 3);
  // The root record: no name, no parent, one child.
  for (int i = 0; i < 6; ++i) file.Int();
  // Bounds and radius are zero. With the name byte 0 no string follows, and the root's lists are
  // empty, so each leaves just a zero count.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(file.Float(), 0.0f);
  EXPECT_EQ(file.Byte(), 0);
  EXPECT_EQ(file.Int(), -1);
  EXPECT_EQ(file.Int(), 1);
  EXPECT_EQ(file.Int(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(file.Int(), 0);
  // "Inventory_Base".
  EXPECT_EQ(file.Int(), WRClass::kTopLevel);
  EXPECT_EQ(file.Int(), 1);
  EXPECT_EQ(static_cast<uint32_t>(file.Int()), economy.GetClass(1)->nameHash);
  EXPECT_EQ(file.Int(), 0);
  EXPECT_EQ(file.Int(), WRClass::kPublic | WRClass::kRotateY);
  EXPECT_EQ(file.Int(), 4);
  const std::vector<float> box = {-1.0f, 0.0f, -2.0f, 1.0f, 0.5f, 2.0f, 2.5f};
  for (const float value : box) EXPECT_EQ(file.Float(), value);
  EXPECT_EQ(file.Byte(), 1);
  EXPECT_EQ(file.String(), "Inventory_Base");
  EXPECT_EQ(file.Int(), 0);
  EXPECT_EQ(file.Int(), 1);
  EXPECT_EQ(file.Int(), 2);
  EXPECT_EQ(file.Table(), (std::vector<std::string>{"battery"}));
  EXPECT_EQ(file.Int(), 0);
  EXPECT_EQ(file.Int(), 1);
  EXPECT_EQ(file.Table(), (std::vector<std::string>{"knife", ""}));
  EXPECT_EQ(file.Int(), 0);
  EXPECT_EQ(file.Int(), 1);
  EXPECT_EQ(file.Int(), 0);
  // The "Ammo_Box" record is not decoded here; this shows that the content ends right at the four
  // marker bytes, and the reload checks the record itself.
  EXPECT_EQ(static_cast<size_t>(endOffset), file.Bytes().size() - 4);

  // Read back into a new economy: the same tree.
  std::vector<std::pair<std::string, uint32_t>> saved;
  // Copied out now, because Fresh() destroys this economy and its classes.
  for (int32_t i = 0; i < economy.ClassCount(); ++i) {
    saved.emplace_back(economy.GetClass(i)->name, economy.GetClass(i)->nameHash);
  }
  CentralEconomy& loaded = Fresh();
  ASSERT_TRUE(loaded.LoadCoreFile());
  EXPECT_EQ(report_.lines.back(), "Loading core file [storage_1/M.W/000/core.bin]");
  ASSERT_EQ(loaded.ClassCount(), 3);
  EXPECT_EQ(loaded.RootClass(), loaded.GetClass(0));
  for (const auto& [name, hash] : saved) {
    // Searching the tree from the root also reaches the unnamed root, while the economy's own hash
    // lookup leaves it out and returns null.
    WRClass* found = loaded.RootClass()->FindByHash(hash);
    ASSERT_NE(found, nullptr) << name;
    EXPECT_EQ(found->name, name);
    EXPECT_EQ(loaded.FindClassByHash(hash), name.empty() ? nullptr : found);
  }
  const WRClass& box2 = *loaded.FindClass("ammo_box");
  EXPECT_EQ(box2.parent, loaded.GetClass(1));
  EXPECT_EQ(box2.tags, (std::vector<int32_t>{1, 0}));
  // "Ammo_Box" has no attachments or cargo groups of its own; both come from its parent, so this
  // also proves that the parent link was restored.
  EXPECT_EQ(box2.GetBaseAttachments(), (std::vector<std::string>{"battery"}));
  EXPECT_EQ(box2.GetCargoGroups().front()->plain, (std::vector<std::string>{"knife", ""}));
  EXPECT_EQ(loaded.TagNames().Name(1), "shelves");
  EXPECT_EQ(loaded.GetClass(1)->boxMaximum.z, 2.0f);
}

TEST_F(BaseCoreFilesTest, ACoreFileOutOfShapeIsRefusedAndNothingChanges) {
  CentralEconomy& economy = Fresh();
  BuildTree(economy);
  ASSERT_TRUE(economy.SaveCoreFile());
  const std::string good = Read("storage_1\\M.W\\000\\core.bin");
  // The root record's parent index and its one child index.
  const size_t contentStart = 10 + 12;
  LayoutCursor cursor(good.substr(contentStart));
  cursor.Table();
  cursor.Table();
  cursor.Table();
  const size_t countAt = contentStart + cursor.At();
  // Skips the class count, six ints, seven floats and the name byte, 57 bytes in all; a named
  // class would have its string in between. The child index lies 8 further on, past the parent
  // index and the child count.
  const size_t rootParentAt = countAt + 4 + 6 * 4 + 7 * 4 + 1;
  const size_t rootChildAt = rootParentAt + 8;
  const auto patched = [&](size_t at, int32_t value) {
    std::string bytes = good;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The rules at stake: a parent comes before its child, a child index lies after its own record
  // and below the count, and both sides of a link agree. Child 2 fails the last one, as "Ammo_Box"
  // names class 1 as its parent. The cut of 9 bytes removes the marker and 5 bytes of the final
  // tag list.
  const std::vector<Case> cases = {
      {"class count beyond the bytes", patched(countAt, 1 << 28)},
      {"no classes", patched(countAt, 0)},
      {"root's parent after it", patched(rootParentAt, 2)},
      {"root as its own parent", patched(rootParentAt, 0)},
      {"child index beyond the count", patched(rootChildAt, 3)},
      {"child index before the record", patched(rootChildAt, 0)},
      {"child that names another parent", patched(rootChildAt, 2)},
      {"cut record", good.substr(0, good.size() - 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("storage_1\\M.W\\000\\core.bin", c.bytes);
    report_.lines.clear();
    CentralEconomy& loaded = Fresh();
    EXPECT_FALSE(loaded.LoadCoreFile());
    EXPECT_EQ(loaded.ClassCount(), 0);
    // The name tables precede the records in the file, so they must not be kept when a later
    // record turns out bad.
    EXPECT_EQ(loaded.TagNames().Count(), 0);
    EXPECT_FALSE(report_.lines.empty());
  }
}

}  // namespace
