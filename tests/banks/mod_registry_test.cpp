// The mod list: name lists, load-after ordering with cycles, requirement
// closure, mod hashes from the listed banks, and the description keys.

#include "banks/mod_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/mod_description.h"
#include "banks/search_paths.h"
#include "tests/banks/bank_fixture.h"
#include "tests/banks/signature_fixture.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {
namespace {

// Copies the names out into standard strings, so a failed comparison prints the texts and also
// checks order and duplicates.
std::vector<std::string> Texts(const AutoArray<RString>& names) {
  std::vector<std::string> texts;
  for (const RString& name : names) texts.emplace_back(name.CStr());
  return texts;
}

// The folder gets a leading "@" while the directory and registry names stay bare, so
// RegistryMod("A") has folder "@A" and directory "A". A test can then make two entries collide on
// one of them alone. Both list arguments are semicolon lists, and the empty default adds no names.
ModEntry RegistryMod(const char* name, const char* loadAfter = "", const char* required = "") {
  ModEntry entry;
  entry.folder = RString((std::string("@") + name).c_str());
  entry.directoryName = RString(name);
  entry.registryName = RString(name);
  entry.origin = ModOriginRegistry;
  entry.AddLoadAfter(loadAfter);
  entry.AddRequired(required);
  return entry;
}

// Lists registry names from the front of the list to the back, which is the reverse of the order
// in which the mods load.
std::vector<std::string> Order(const ModList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Size(); ++i) names.emplace_back(list[i].registryName.CStr());
  return names;
}

TEST(ModNameLists, ParseItemsOfASemicolonList) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // An item keeps only what follows its last slash of either kind, with blanks around it cut off.
  // So " x\y/Two " becomes "Two", while "folder\" has nothing after its slash and is dropped like
  // a blank item. Parsing does not remove duplicates, so "A;A" gives two names.
  const Case cases[] = {
      {"A;B;C", {"A", "B", "C"}},
      {" \\Mods\\Extra ", {"Extra"}},
      {"c:/mods/One; x\\y/Two ;", {"One", "Two"}},
      {";;  ;", {}},
      {"A;A", {"A", "A"}},
      {"folder\\", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AutoArray<RString> names;
    ParseModNameList(c.text, names);
    EXPECT_EQ(Texts(names), c.names);
  }
  AutoArray<RString> names;
  // AddUnique returns the index of the name it added, or -1 when the name is already there. "a"
  // after "A" is therefore a new name at index 1.
  EXPECT_EQ(AddUnique(names, "A"), 0);
  EXPECT_EQ(AddUnique(names, "a"), 1) << "byte-exact";
  EXPECT_EQ(AddUnique(names, "A"), -1);
}

TEST(ModOrigins, NamesReadWithoutCase) {
  EXPECT_EQ(EnumNameTable::GetValue(ModOriginNames, "my documents dir"), ModOriginMyDocumentsDir);
  EXPECT_EQ(EnumNameTable::GetValue(ModOriginNames, "NOT FOUND"), ModOriginNotFound);
  EXPECT_EQ(EnumNameTable::GetValue(ModOriginNames, "Default"), ModOriginDefault);
  // A text that matches no origin gives kNotFound, which is a different result from the origin
  // named "not found".
  EXPECT_EQ(EnumNameTable::GetValue(ModOriginNames, "elsewhere"), EnumNameTable::kNotFound);
}

TEST(ModSort, ChainIsTakenInLoadOrder) {
  ModList list;
  // The dependency is written in lower case and must still find the mod B, since names in
  // loadAfter are matched without case. The list starts as C, A, B, so the chain comes out right
  // only if the sort really moves entries.
  list.Add(RegistryMod("C", "b"));
  list.Add(RegistryMod("A"));
  list.Add(RegistryMod("B", "A;Unknown"));
  SortModsByDependencies(list);
  // Copied from the last entry to the first this gives A, B, C.
  EXPECT_EQ(Order(list), (std::vector<std::string>{"C", "B", "A"}));
  // Sorting also rewrites the lists: B asked for "A;Unknown" and is left with A alone.
  EXPECT_EQ(Texts(list[1].loadAfter), (std::vector<std::string>{"A"}))
      << "unknown names are dropped";
}

// Without any dependencies the sort leaves the list exactly as it was filled, A to D. Since
// loading runs from the back, D is then the first to load.
TEST(ModSort, IndependentEntriesKeepTheirOrderReversed) {
  ModList list;
  for (const char* name : {"A", "B", "C", "D"}) list.Add(RegistryMod(name));
  SortModsByDependencies(list);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// A and B each wait for the other, and Waiting depends on A, so none of the three can be placed.
// They stay at the front in their old order, while Free, which waits for nothing, goes to the back
// where loading starts. The error names A only, although B is in the same cycle.
TEST(ModSort, CycleIsReportedOnceAndStaysInFront) {
  // Has to be created before the sort, because the cycle is reported while sorting and the
  // recorder can only catch it then.
  RecordingFrameFunctions recorded;
  ModList list;
  list.Add(RegistryMod("Free"));
  list.Add(RegistryMod("A", "B"));
  list.Add(RegistryMod("B", "A"));
  list.Add(RegistryMod("Waiting", "a"));
  SortModsByDependencies(list);
  EXPECT_EQ(recorded.Texts(Slot::ErrF),
            (std::vector<std::string>{"Circular registry mods dependency 'A'"}));
  EXPECT_EQ(Order(list), (std::vector<std::string>{"A", "B", "Waiting", "Free"}));
}

TEST(ModRequirements, CloseTransitively) {
  ModList list;
  list.Add(RegistryMod("A", "", "B"));
  list.Add(RegistryMod("B", "", "c;Missing"));
  list.Add(RegistryMod("C", "", "D"));
  list.Add(RegistryMod("D", "", "A"));  // back to the start: the marks end it
  // The visited marks are what stops the walk A, B, C, D, A. They are reset once before the loop
  // and not between calls, so later calls meet entries that the first one has already closed.
  list.ClearVisited();
  for (int i = 0; i < list.Size(); ++i) EXPECT_EQ(list.CloseRequirements(i), i);
  // A starts with B alone and gains B's "c" and "Missing", then D through C, then A through D.
  // Names keep the spelling they were written with, and a name without a mod stays in the list,
  // unlike in loadAfter after a sort.
  EXPECT_EQ(Texts(list[0].required), (std::vector<std::string>{"B", "c", "Missing", "D", "A"}));
  // The cycle brings B's own name into its list; harmless, and left as is.
  EXPECT_EQ(Texts(list[1].required), (std::vector<std::string>{"c", "Missing", "D", "A", "B"}));
}

TEST(ModList, LoadBeforeAddAndDelete) {
  RecordingFrameFunctions recorded;
  ModList list;
  EXPECT_EQ(list.Add(RegistryMod("A")), 0);
  EXPECT_EQ(list.Add(RegistryMod("B")), 1);
  // With true as second argument the entry goes in at index 0 and the others move up, so the list
  // is now Front, A, B. The indices below count on this.
  EXPECT_EQ(list.Add(RegistryMod("Front"), true), 0);
  ModEntry sameFolder = RegistryMod("Other");
  // The folder "@a" equals "@A" of the first mod when case is ignored. The directory name "Other"
  // is new, so the folder alone causes the refusal.
  sameFolder.folder = "@a";
  EXPECT_EQ(list.Add(sameFolder), -1);
  ModEntry sameDirectory = RegistryMod("b");
  // Now only the directory name collides, "b" with "B", as no other entry has the folder
  // "elsewhere".
  sameDirectory.folder = "elsewhere";
  EXPECT_EQ(list.Add(sameDirectory), -1);
  sameDirectory.origin = ModOriginGameDir;
  EXPECT_EQ(list.Add(sameDirectory), 3) << "game-folder mods are told apart by folder only";

  // "B loads before a and front" is stored the other way round, as B in the loadAfter list of A
  // and of Front. The names match without case, and "nobody" has no entry to write to and is
  // skipped.
  list.ApplyLoadBefore("B", "a;front;nobody");
  EXPECT_EQ(Texts(list[1].loadAfter), (std::vector<std::string>{"B"}));
  EXPECT_EQ(Texts(list[0].loadAfter), (std::vector<std::string>{"B"}));

  // Three entries from index 2 would reach index 4, one past the end of a list of four. The
  // request is refused as a whole and reported, and nothing is cut off up to the end.
  list.Delete(2, 3);
  EXPECT_TRUE(recorded.Contains(Slot::ErrF, "Array index out of range"));
  EXPECT_EQ(list.Size(), 4);
  list.Delete(-1);
  EXPECT_EQ(list.Size(), 4);
  // Removes A and B, the two entries from index 1 on.
  list.Delete(1, 2);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"Front", "b"}));
  // The paths run from the last entry to the first, which is load order. The folders are
  // "elsewhere" and "@Front" here, so the result shows that the text is not taken from them.
  EXPECT_EQ(GetModSearchPaths(list), "b;Front");
}

class ModHashes : public ::testing::Test {
 protected:
  // Writes a trailer bank and lists it under its open name.
  void ListBank(const std::string& path, const std::string& content) {
    // The prefix comes from the content, so that equal content makes equal banks.
    bank_writer::Bank bank = ExtendedBank({{"prefix", content}}, {BankEntry("data.bin", content)});
    bank.trailer = true;
    const std::string image = folder_.WriteBank(path, bank);
    // The last 20 bytes of the written image are the hash stored in the bank, as long as a SHA-1
    // digest. They are kept so that the expected mod hash can be worked out without asking the
    // code under test.
    stored_[path] = Bytes(image.end() - 20, image.end());
    const Ref<QFBank> opened = folder_.Open(path);
    // A failed ASSERT leaves only this helper and not the test that called it, so the test goes on
    // without the bank being listed.
    ASSERT_FALSE(opened->HasFailed());
    AddBank(opened.Get());
  }

  // The path must have gone through ListBank before. For an unknown path operator[] would add an
  // empty entry, which has no 20 bytes to read.
  std::string StoredHex(const std::string& path) {
    return HexString(stored_[path].data(), 20, true).CStr();
  }

  BankDataFolder folder_;
  std::map<std::string, Bytes> stored_;
};

TEST_F(ModHashes, DependOnBankContentNotOnFolderOrder) {
  // Both mods hold the same two contents, but under different folders and with different letter
  // case. Equal hashes at the end show that addons, bin and dta are all searched, without case,
  // and that no path takes part in the hash.
  ListBank("@one/addons/x", "x content");
  ListBank("@one/dta/y", "y content");
  ListBank("@two/bin/X", "x content");
  ListBank("@two/ADDONS/Y", "y content");
  // Two decoys that must leave the hash of "one" alone: a bank extension in a folder that is not
  // hashed, and another extension in one that is.
  folder_.WriteFile("@one/other/ignored.pbo", "not in a hashed folder");
  folder_.WriteFile("@one/addons/readme.txt", "not a bank");

  ModList list;
  ModEntry one = RegistryMod("one");
  ModEntry two = RegistryMod("two");
  ModEntry declared = RegistryMod("declared");
  // A hash that is already set is kept, so a mod's description can declare its own.
  declared.hash = "from its description";
  ModEntry missing = RegistryMod("missing");
  missing.origin = ModOriginNotFound;
  ModEntry empty = RegistryMod("empty");
  list.Add(one);
  list.Add(two);
  list.Add(declared);
  list.Add(missing);
  list.Add(empty);
  ComputeModHashes(list);

  // The texts sorted, then hashed without separators.
  std::vector<std::string> texts = {StoredHex("@one/addons/x"), StoredHex("@one/dta/y")};
  std::sort(texts.begin(), texts.end());
  // The digest is taken over 80 characters of hex text, 40 for each bank, and not over the 40 raw
  // bytes.
  const Bytes expected = Sha1Of(texts[0] + texts[1]);
  EXPECT_STREQ(list[0].hash.CStr(), HexString(expected.data(), 20, true).CStr());
  EXPECT_STREQ(list[1].hash.CStr(), list[0].hash.CStr());
  EXPECT_STREQ(list[2].hash.CStr(), "from its description");
  EXPECT_STREQ(list[3].hash.CStr(), "");
  // A mod that is present but has no banks gets the SHA-1 of empty input. A mod that was not found
  // keeps an empty text, so the two cases stay distinct.
  EXPECT_STREQ(list[4].hash.CStr(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // The missing mod still takes its place in the joined text, which shows as two semicolons in a
  // row. Positions therefore match the list.
  EXPECT_EQ(std::string(list.JoinedHashes().CStr()),
            std::string(list[0].hash.CStr()) + ";" + list[0].hash.CStr() +
                ";from its description;;" + list[4].hash.CStr());
}

TEST_F(ModHashes, ChangeWithTheBanksAndCountUnlistedBanksAsEmpty) {
  ListBank("@one/addons/x", "first");
  ListBank("@two/addons/x", "second");
  ModList list;
  list.Add(RegistryMod("one"));
  list.Add(RegistryMod("two"));
  ComputeModHashes(list);
  EXPECT_STRNE(list[0].hash.CStr(), list[1].hash.CStr());

  // A bank file that no listed bank was opened from adds an empty text.
  ClearBanks();
  // ComputeModHashes skips entries that have a hash, so it must be emptied to be computed again.
  list[0].hash = RString();
  ComputeModHashes(list);
  EXPECT_STREQ(list[0].hash.CStr(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// A configuration held in a map: class name -> key -> value.
class FakeDescriptions : public ModDescriptionSource {
 public:
  using Class = std::map<std::string, std::string>;

  // Installs itself as the global source and remembers the one it replaces, which the destructor
  // puts back. Nested instances must therefore end in reverse order of creation.
  FakeDescriptions() : previous_(InstallModDescriptionSource(this)) {}
  ~FakeDescriptions() override { InstallModDescriptionSource(previous_); }

  std::map<std::string, Class> merged;
  std::map<std::string, std::map<std::string, Class>> files;  // by path
  // Gets the path of each FindInFile call, including those that find no class, so a test can prove
  // that no file was asked for.
  std::vector<std::string> filesRead;

  std::unique_ptr<ModDescriptionClass> FindInMergedConfig(const char* directoryName) override {
    return Find(merged, directoryName);
  }
  std::unique_ptr<ModDescriptionClass> FindInFile(const char* path,
                                                  const char* directoryName) override {
    filesRead.emplace_back(path);
    // An unknown path adds an empty set of classes through operator[], and the search then returns
    // null.
    return Find(files[path], directoryName);
  }

 private:
  class Keys : public ModDescriptionClass {
   public:
    explicit Keys(Class keys) : keys_(std::move(keys)) {}
    bool Has(const char* key) const override { return keys_.count(key) > 0; }
    RString ReadText(const char* key) const override {
      const auto found = keys_.find(key);
      return found != keys_.end() ? RString(found->second.c_str()) : RString();
    }
    // Only the exact text "1" counts as true; a missing key reads as empty text and so as false.
    bool ReadBool(const char* key) const override { return ReadText(key) == "1"; }

   private:
    Class keys_;
  };

  static std::unique_ptr<ModDescriptionClass> Find(const std::map<std::string, Class>& classes,
                                                   const char* name) {
    const auto found = classes.find(name);
    if (found == classes.end()) return nullptr;
    // The keys are copied into the result, so later changes to the maps do not reach a class
    // already handed out.
    return std::make_unique<Keys>(found->second);
  }

  ModDescriptionSource* previous_;
};

TEST(ModDescriptions, MergedConfigurationThenTheModsOwnFile) {
  BankDataFolder folder;
  // The file has to exist on disk for it to be consulted, but its text plays no part: the values
  // come from the fake source below.
  folder.WriteFile("@one/mod.cpp", "class CfgMods {};");
  FakeDescriptions descriptions;
  descriptions.merged["one"] = {{"name", "One"},
                                {"picture", "one.paa"},
                                {"action", "https://one"},
                                {"hash", "declared"},
                                {"default", "1"}};
  descriptions.files["@one\\mod.cpp"]["one"] = {{"name", "One from file"}, {"hide", "1"}};
  descriptions.merged["two"] = {{"default", "0"}};

  ModEntry one = RegistryMod("one");
  LoadModInfo(one);
  // The file is read second and replaces only the keys it has. The name changes, while the picture
  // and hash from the merged configuration stay.
  EXPECT_STREQ(one.name.CStr(), "One from file");
  EXPECT_STREQ(one.picture.CStr(), "one.paa");
  EXPECT_STREQ(one.hash.CStr(), "declared");
  EXPECT_TRUE(one.hide);
  EXPECT_TRUE(one.hasDescriptionFile);
  EXPECT_TRUE(one.enabled);
  EXPECT_TRUE(one.cannotBeDisabled);
  EXPECT_EQ(one.defaultValue, 1);

  ModEntry two = RegistryMod("two");
  LoadModInfo(two);
  // A default of "0" switches the mod off, where "1" above left it on.
  EXPECT_FALSE(two.enabled);
  EXPECT_EQ(two.defaultValue, 0);
  EXPECT_FALSE(two.hasDescriptionFile) << "@two has no mod.cpp";

  // Without a class in the merged configuration the mod's file is not read.
  descriptions.filesRead.clear();
  ModEntry three = RegistryMod("three");
  // Points at the folder that does have a mod.cpp, so the missing class in the merged
  // configuration is the only reason not to read it.
  three.folder = "@one";
  LoadModInfo(three);
  EXPECT_TRUE(descriptions.filesRead.empty());
  EXPECT_FALSE(ReadModDescription("@one\\mod.cpp", three)) << "the file has no class for it";
  // The flag records that the file exists, even though the call returned false for want of a
  // class.
  EXPECT_TRUE(three.hasDescriptionFile);
  EXPECT_FALSE(ReadModDescription("@none\\mod.cpp", three));
}

}  // namespace
}  // namespace vorn::test
