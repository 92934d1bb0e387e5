/*
 * Checks how a PathResolver turns paths with either separator and differing letter case into the
 * names on disk, and what it refuses. SetRoots bounds the results and gives relative paths a base.
 * Lookup also tells presence, which is Unknown once a link is passed or a file is used as a
 * folder. Many tests change the disk between lookups: outside a DiskLookupBatch a change shows at
 * the next lookup, while inside one the listings already read keep answering, except beyond links.
 * RefusalRecorder collects the reasons for refusals.
 */
#include "platform/path_resolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using platform::PathResolver;
using vorn::test::TempDir;

TEST(PathResolverTest, FindsTheDiskCaseAndTurnsSeparators) {
  TempDir dir;
  dir.Write("Data/Sub/File.TXT", "x");
  const std::string root = dir.Path().string();
  PathResolver resolver;
  EXPECT_EQ(resolver.Resolve(root + "\\data\\SUB\\file.txt"), root + "/Data/Sub/File.TXT");
  EXPECT_EQ(resolver.Resolve(root + "/Data//./Sub/"), root + "/Data/Sub");
  // The first missing name ends the search; it and what follows stay as written.
  EXPECT_EQ(resolver.Resolve(root + "\\DATA\\NewFolder\\New.txt"),
            root + "/Data/NewFolder/New.txt");
  // x does not exist, yet the .. after it cancels it: data/x/../sub becomes data/sub from the text
  // alone, where the system itself would fail on the missing folder.
  EXPECT_EQ(resolver.Resolve(root + "\\data\\x\\..\\sub\\file.txt"), root + "/Data/Sub/File.TXT");
}

TEST(PathResolverTest, RelativePathsStayBelowTheFirstRoot) {
  TempDir dir;
  dir.Write("Missions/One.map", "x");
  const std::string root = dir.Path().string();
  PathResolver resolver;
  // Relative paths are joined to the first root, while absolute ones may lie below either. The
  // second root need not exist: a path below it is accepted and stays as written.
  resolver.SetRoots({root, "/somewhere/else"});
  EXPECT_EQ(resolver.Resolve("missions\\one.MAP"), root + "/Missions/One.map");
  EXPECT_EQ(resolver.Resolve("a\\..\\missions"), root + "/Missions");
  EXPECT_EQ(resolver.Resolve(root + "/missions"), root + "/Missions");
  EXPECT_EQ(resolver.Resolve("/somewhere/else/x"), "/somewhere/else/x");
}

TEST(PathResolverTest, RefusesPathsThatLeaveTheRoots) {
  TempDir dir;
  const std::string root = dir.Path().string();
  PathResolver resolver;
  // The slash at the end must not change the bounds: root itself still resolves, and root + "x/y"
  // must not pass as a path below it.
  resolver.SetRoots({root + "/"});
  // The length given with "a\0b" keeps the zero byte inside the string; without it the text would
  // end at "a" and be an ordinary name. "a\..\..\x" is refused because its second .. climbs past
  // the start, although the first one only cancels a.
  const std::vector<std::string> refused = {
      "",           std::string("a\0b", 3), "..\\x",          "a\\..\\..\\x", "C:\\Windows\\x",
      "c:x",        "\\\\server\\share\\x", "//server/share", "/etc/passwd",  root + "/../x",
      root + "x/y",  // a sibling whose name begins like the root
  };
  for (const std::string& path : refused) EXPECT_FALSE(resolver.Resolve(path).has_value()) << path;
  EXPECT_TRUE(resolver.Resolve(root).has_value());
}

// Collects what the resolver refuses while it is installed.
class RefusalRecorder : public platform::PathRefusalListener {
 public:
  // The listener is installed for the whole process, not for one resolver. The one found is put
  // back by the destructor, so nested recorders have to be destroyed in reverse order of creation.
  RefusalRecorder() : previous_(platform::InstallPathRefusalListener(this)) {}
  ~RefusalRecorder() override { platform::InstallPathRefusalListener(previous_); }
  void OnPathRefused(std::string_view path, const char* reason) override {
    refused.push_back(std::string(path) + ": " + reason);
  }
  std::vector<std::string> refused;

 private:
  platform::PathRefusalListener* previous_;
};

TEST(PathResolverTest, SymbolicLinksThatLeaveEveryRootAreRefused) {
  TempDir outside;
  outside.Write("secret.txt", "x");
  TempDir dir;
  dir.Write("data/inner/file.txt", "x");
  dir.Write("mods/mod.cpp", "x");
  // The root is a folder inside the TempDir, which leaves room for mods as a sibling outside it.
  // The link to mods is accepted because mods is a root of its own.
  const std::string root = dir.File("data").string();
  std::filesystem::create_directory_symlink(outside.Path(), dir.File("data/escape"));
  std::filesystem::create_directory_symlink(dir.File("data/inner"), dir.File("data/inside"));
  std::filesystem::create_directory_symlink(dir.File("mods"), dir.File("data/to_mods"));
  PathResolver resolver;
  resolver.SetRoots({root, dir.File("mods").string()});
  RefusalRecorder recorder;

  struct Case {
    std::string path;
    bool accepted;
  };
  const Case cases[] = {
      {"escape\\secret.txt", false},         // a link below the root leads out
      {"escape\\new_file.txt", false},       // also for a file not made yet
      {root + "/escape/secret.txt", false},  // the same, written absolute
      {"inside\\file.txt", true},            // a link that stays below the root
      {"to_mods\\mod.cpp", true},            // a link into another root
      {"inner\\file.txt", true},
      {outside.File("secret.txt").string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(resolver.Resolve(c.path).has_value(), c.accepted) << c.path;
  // One entry for each refused case: three paths through escape and the absolute path outside. The
  // entry holds the path as the caller wrote it, not its joined or resolved form.
  EXPECT_EQ(recorder.refused.size(), 4u);
  EXPECT_EQ(recorder.refused.front(), "escape\\secret.txt: leads out of the data folders");
}

TEST(PathResolverTest, ARootThatIsASymbolicLinkWorks) {
  TempDir dir;
  dir.Write("real/file.txt", "x");
  std::filesystem::create_directory_symlink(dir.File("real"), dir.File("link"));
  PathResolver resolver;
  resolver.SetRoots({dir.File("link").string()});
  // Roots are kept in canonical form, so link is stored as real. Paths written through the link
  // must still be known as lying below the root, while other.txt beside it is outside.
  EXPECT_EQ(resolver.Roots(),
            std::vector<std::string>{std::filesystem::canonical(dir.File("real")).string()});
  EXPECT_TRUE(resolver.Resolve("FILE.txt").has_value());
  EXPECT_TRUE(resolver.Resolve(dir.File("link/file.txt").string()).has_value());
  EXPECT_FALSE(resolver.Resolve(dir.File("other.txt").string()).has_value());
}

TEST(PathResolverTest, EveryRefusalIsToldWithItsReason) {
  TempDir dir;
  PathResolver resolver;
  resolver.SetRoots({dir.Path().string()});
  RefusalRecorder recorder;
  EXPECT_FALSE(resolver.Resolve("").has_value());  // nothing asked, nothing to tell
  EXPECT_FALSE(resolver.Resolve("..\\x").has_value());
  EXPECT_FALSE(resolver.Resolve("C:\\x").has_value());
  EXPECT_FALSE(resolver.Resolve("\\\\server\\x").has_value());
  EXPECT_FALSE(resolver.Resolve("/etc/passwd").has_value());
  EXPECT_FALSE(resolver.ResolveRelative("/x").has_value());
  // Entries come in the order of the calls, and the empty path left none. The two absolute paths
  // get different reasons: Resolve judges /etc/passwd by its place, ResolveRelative refuses /x for
  // its form.
  EXPECT_EQ(recorder.refused, (std::vector<std::string>{
                                  "..\\x: climbs above its folder",
                                  "C:\\x: names a drive",
                                  "\\\\server\\x: is a network path",
                                  "/etc/passwd: lies outside the data folders",
                                  "/x: is absolute where only relative paths are taken",
                              }));
}

TEST(PathResolverTest, UnconfiguredTakesAbsolutePathsButNotClimbing) {
  PathResolver resolver;
  // No roots are set, so nothing bounds an absolute path. A climbing relative path and a network
  // path are refused even so.
  EXPECT_EQ(resolver.Resolve("/dev/null"), "/dev/null");
  EXPECT_FALSE(resolver.Resolve("..\\outside").has_value());
  EXPECT_FALSE(resolver.Resolve("\\\\server\\share").has_value());
}

TEST(PathResolverTest, RelativeOnlyResolutionRefusesAbsoluteForms) {
  TempDir dir;
  PathResolver resolver;
  resolver.SetRoots({dir.Path().string()});
  // A single leading backslash counts as absolute, like the slash it stands for. The path is
  // refused and not taken as relative to the root.
  for (const char* path : {"\\x.txt", "/x.txt", "C:\\x.txt", "\\\\s\\x"}) {
    EXPECT_FALSE(resolver.ResolveRelative(path).has_value()) << path;
  }
  EXPECT_EQ(resolver.ResolveRelative("x.txt"), dir.Path().string() + "/x.txt");
}

TEST(PathResolverTest, NamesDifferingOnlyInCaseResolveTheSameWayEverywhere) {
  TempDir dir;
  dir.Write("abc", "1");
  dir.Write("ABC", "2");
  const std::string root = dir.Path().string();
  PathResolver resolver;
  // Both names match Abc without regard to case, and the first in listing order wins: "ABC" sorts
  // before "abc" because 'A' is 65 and 'a' is 97. An exact match goes before that order, so abc
  // still finds itself. Needs a file system that tells case apart.
  EXPECT_EQ(resolver.Resolve(root + "/Abc"), root + "/ABC");
  EXPECT_EQ(resolver.Resolve(root + "/abc"), root + "/abc");
}

TEST(PathResolverTest, RenamedFilesAreFoundAgain) {
  TempDir dir;
  dir.Write("cfg.txt", "1");
  const std::string root = dir.Path().string();
  PathResolver resolver;
  EXPECT_EQ(resolver.Resolve(root + "/CFG.TXT"), root + "/cfg.txt");
  std::filesystem::rename(dir.File("cfg.txt"), dir.File("Cfg.Txt"));
  EXPECT_EQ(resolver.Resolve(root + "/CFG.TXT"), root + "/Cfg.Txt");
}

// The resolver keeps folder listings; whatever changes on disk after they
// were read must be seen by the next lookup, never answered from memory.
TEST(PathResolverTest, ChangesOnDiskAfterAListingWasKeptAreSeen) {
  TempDir dir;
  dir.Write("Data/File.txt", "x");
  dir.Write("Data/Sub/Deep.txt", "x");
  const std::string root = dir.Path().string();
  const std::string data = root + "/Data";
  PathResolver resolver;
  const auto lookup = [&](const std::string& path) { return resolver.Lookup(root + path); };

  // Listings are read, including the absence of names not there yet.
  EXPECT_EQ(lookup("/data/file.TXT")->presence, platform::DiskPresence::Present);
  EXPECT_EQ(lookup("/data/new.txt")->presence, platform::DiskPresence::Absent);
  EXPECT_EQ(lookup("/data/sub/deep.txt")->path, data + "/Sub/Deep.txt");

  dir.Write("Data/New.TXT", "x");
  EXPECT_EQ(lookup("/data/new.txt")->path, data + "/New.TXT");
  EXPECT_EQ(lookup("/data/new.txt")->presence, platform::DiskPresence::Present);

  std::filesystem::remove(dir.File("Data/File.txt"));
  EXPECT_EQ(lookup("/data/file.txt")->presence, platform::DiskPresence::Absent);
  // For an absent file the folders found take their disk spelling, while the missing name stays as
  // asked: file.txt, not the removed File.txt.
  EXPECT_EQ(lookup("/data/file.txt")->path, data + "/file.txt");

  // A folder renamed away and another put in its place: nothing of the old
  // one's listing is used for the new one.
  std::filesystem::rename(dir.File("Data/Sub"), dir.File("Data/Old"));
  dir.Write("Data/SUB/other.txt", "x");
  EXPECT_EQ(lookup("/data/sub/deep.txt")->presence, platform::DiskPresence::Absent);
  EXPECT_EQ(lookup("/data/sub/OTHER.txt")->path, data + "/SUB/other.txt");
  EXPECT_EQ(lookup("/data/old/deep.txt")->path, data + "/Old/Deep.txt");

  // The same for a folder above the cached ones.
  std::filesystem::rename(dir.File("Data"), dir.File("Moved"));
  // The rename changes the listing of the folder above Data, not that of Data/Old. Checking the
  // last folder alone would miss it, so a kept listing is good only while the whole way down to it
  // still holds.
  EXPECT_EQ(lookup("/data/old/deep.txt")->presence, platform::DiskPresence::Absent);
  EXPECT_EQ(lookup("/moved/old/deep.txt")->path, root + "/Moved/Old/Deep.txt");
}

TEST(PathResolverTest, ANameAddedInAnotherCaseAfterCachingTakesItsPlaceInListingOrder) {
  TempDir dir;
  dir.Write("abc", "1");
  const std::string root = dir.Path().string();
  PathResolver resolver;
  // abc is the only candidate at first. ABC takes over once it exists, and removing it gives the
  // answer back to abc.
  EXPECT_EQ(resolver.Resolve(root + "/Abc"), root + "/abc");
  dir.Write("ABC", "2");  // sorts before "abc"
  EXPECT_EQ(resolver.Resolve(root + "/Abc"), root + "/ABC");
  EXPECT_EQ(resolver.Resolve(root + "/abc"), root + "/abc");
  std::filesystem::remove(dir.File("ABC"));
  EXPECT_EQ(resolver.Resolve(root + "/Abc"), root + "/abc");
}

TEST(PathResolverTest, AKeptFolderReplacedByALinkOutOfTheRootsIsRefused) {
  TempDir outside;
  outside.Write("secret.txt", "x");
  TempDir dir;
  dir.Write("data/mods/mod.txt", "x");
  const std::string root = dir.File("data").string();
  PathResolver resolver;
  resolver.SetRoots({root});
  RefusalRecorder recorder;
  ASSERT_TRUE(resolver.Resolve("mods\\mod.txt").has_value());
  // This leaves the resolver knowing mods as a folder inside the root, with secret.txt missing
  // from it. After the swap the same text leads outside, so acceptance must not rest on what was
  // found earlier.
  ASSERT_TRUE(resolver.Resolve("mods\\secret.txt").has_value());  // absent, but inside

  std::filesystem::remove_all(dir.File("data/mods"));
  std::filesystem::create_directory_symlink(outside.Path(), dir.File("data/mods"));
  EXPECT_FALSE(resolver.Resolve("mods\\secret.txt").has_value());
  EXPECT_FALSE(resolver.Resolve("MODS\\mod.txt").has_value());
  EXPECT_EQ(recorder.refused.size(), 2u);
}

TEST(PathResolverTest, PresenceIsToldOnlyWhenNoLinkWasPassed) {
  TempDir dir;
  dir.Write("real/file.txt", "x");
  std::filesystem::create_directory_symlink(dir.File("real"), dir.File("link"));
  const std::string root = dir.Path().string();
  PathResolver resolver;
  // Absent also covers a missing folder on the way, as in /missing/file.txt. Unknown does not mean
  // missing: /link/file.txt exists, but it was reached through a link.
  struct Case {
    const char* path;
    platform::DiskPresence presence;
  };
  const Case cases[] = {
      {"/REAL/file.txt", platform::DiskPresence::Present},
      {"/real", platform::DiskPresence::Present},
      {"/real/missing.txt", platform::DiskPresence::Absent},
      {"/missing/file.txt", platform::DiskPresence::Absent},
      {"/real/file.txt/below", platform::DiskPresence::Unknown},  // a file is no folder
      {"/link/file.txt", platform::DiskPresence::Unknown},        // the disk is asked
  };
  for (const Case& c : cases) {
    const std::optional<platform::ResolvedDiskPath> found = resolver.Lookup(root + c.path);
    ASSERT_TRUE(found.has_value()) << c.path;
    EXPECT_EQ(found->presence, c.presence) << c.path;
  }
  EXPECT_EQ(resolver.Resolve(root + "/LINK/FILE.TXT"), root + "/link/file.txt");
}

TEST(PathResolverTest, ABatchSeesEveryChangeMadeBeforeItBegan) {
  TempDir dir;
  dir.Write("a.txt", "x");
  const std::string root = dir.Path().string();
  PathResolver resolver;
  EXPECT_EQ(resolver.Lookup(root + "/b.txt")->presence, platform::DiskPresence::Absent);
  dir.Write("b.txt", "x");
  std::filesystem::remove(dir.File("a.txt"));
  // The batch lasts as long as this object, so it needs a name; an unnamed temporary would end at
  // the semicolon. The lookup above read a listing without b.txt, which the new batch must not
  // carry over. A second batch on the same resolver may overlap the first.
  const platform::DiskLookupBatch batch(resolver);
  const platform::DiskLookupBatch nested(resolver);
  EXPECT_EQ(resolver.Lookup(root + "/B.txt")->presence, platform::DiskPresence::Present);
  EXPECT_EQ(resolver.Lookup(root + "/a.txt")->presence, platform::DiskPresence::Absent);
}

TEST(PathResolverTest, ABatchKeepsItsAnswersOnlyWhileItLasts) {
  TempDir dir;
  dir.Write("a.txt", "x");
  const std::string root = dir.Path().string();
  PathResolver resolver;
  {
    const platform::DiskLookupBatch batch(resolver);
    EXPECT_EQ(resolver.Lookup(root + "/a.txt")->presence, platform::DiskPresence::Present);
    EXPECT_EQ(resolver.Lookup(root + "/b.txt")->presence, platform::DiskPresence::Absent);
    dir.Write("b.txt", "x");
    std::filesystem::remove(dir.File("a.txt"));
    // Both answers are out of date on purpose: a.txt is gone and b.txt exists, but the batch keeps
    // what it read. Presence told inside a batch is therefore no promise that opening the file
    // will succeed.
    EXPECT_EQ(resolver.Lookup(root + "/a.txt")->presence, platform::DiskPresence::Present);
    EXPECT_EQ(resolver.Lookup(root + "/b.txt")->presence, platform::DiskPresence::Absent);
  }
  EXPECT_EQ(resolver.Lookup(root + "/a.txt")->presence, platform::DiskPresence::Absent);
  const platform::DiskLookupBatch next(resolver);
  EXPECT_EQ(resolver.Lookup(root + "/b.txt")->presence, platform::DiskPresence::Present);
}

TEST(PathResolverTest, ABatchAnswersUnderTheRootsSetNow) {
  TempDir first;
  TempDir second;
  first.Write("sub/x.txt", "1");
  second.Write("sub/X.TXT", "2");
  PathResolver resolver;
  // The batch begins before roots are set and outlasts both SetRoots calls. The same relative text
  // must then give x.txt and later X.TXT, so an answer kept under the old roots may not be reused.
  const platform::DiskLookupBatch batch(resolver);
  resolver.SetRoots({first.Path().string()});
  EXPECT_EQ(resolver.Resolve("sub\\x.txt"), first.Path().string() + "/sub/x.txt");
  resolver.SetRoots({second.Path().string()});
  EXPECT_EQ(resolver.Resolve("sub\\x.txt"), second.Path().string() + "/sub/X.TXT");
}

TEST(PathResolverTest, ABatchFindsEachNameOfAFolderAlreadyFound) {
  TempDir dir;
  TempDir outside;
  dir.Write("data/sub/first.txt", "x");
  dir.Write("data/sub/Second.TXT", "x");
  dir.Write("data/other.txt", "x");
  outside.Write("secret.txt", "x");
  std::filesystem::create_directory_symlink(outside.Path(), dir.File("data/sub/out"));
  const std::string data = dir.File("data").string();
  PathResolver resolver;
  resolver.SetRoots({data});
  const platform::DiskLookupBatch batch(resolver);
  ASSERT_EQ(resolver.Resolve("SUB\\first.txt"), data + "/sub/first.txt");
  struct Case {
    std::string path;
    std::optional<std::string> resolved;
  };
  // The lookup above made sub a folder the batch has found, and these cases build on it. Knowing
  // the folder must not skip the usual rules: out is still refused as a link leading outside, and
  // .. still climbs, here no higher than the root.
  const Case cases[] = {
      {"SUB\\second.txt", data + "/sub/Second.TXT"},
      {data + "/sub/second.txt", data + "/sub/Second.TXT"},
      {data + "/sub/out", std::nullopt},
      {"SUB\\Missing.txt", data + "/sub/Missing.txt"},
      {"SUB\\..", data},
      {"SUB\\..\\other.txt", data + "/other.txt"},
      {"SUB\\out", std::nullopt},  // a link leading out of the data folder
      {"SUB\\out\\secret.txt", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolver.Resolve(c.path), c.resolved) << c.path;
    // The second call catches an answer that changes once the batch has kept the first one.
    EXPECT_EQ(resolver.Resolve(c.path), c.resolved) << c.path << ", asked again";
  }
  EXPECT_EQ(resolver.Lookup("SUB\\second.txt")->presence, platform::DiskPresence::Present);
  EXPECT_EQ(resolver.Lookup("SUB\\Missing.txt")->presence, platform::DiskPresence::Absent);
}

TEST(PathResolverTest, ABatchAsksTheDiskAgainBeyondALink) {
  TempDir dir;
  dir.Write("real/other.txt", "x");
  std::filesystem::create_directory_symlink(dir.File("real"), dir.File("link"));
  const std::string root = dir.Path().string();
  PathResolver resolver;
  const platform::DiskLookupBatch batch(resolver);
  // Nothing below the link is kept for the batch, unlike names in plain folders. The file written
  // next is therefore seen before the batch ends.
  EXPECT_EQ(resolver.Resolve(root + "/link/NEW.TXT"), root + "/link/NEW.TXT");
  dir.Write("real/new.txt", "x");
  EXPECT_EQ(resolver.Resolve(root + "/link/NEW.TXT"), root + "/link/new.txt");
}

// A caller about to probe several names of one folder asks the batch's
// listing of it instead; only a folder the batch found, and only names the
// listing answers, are told.
TEST(PathResolverTest, ABatchTellsWhichNamesAFolderItFoundHolds) {
  TempDir dir;
  TempDir outside;
  dir.Write("data/sub/First.TXT", "x");
  dir.Write("data/other/x.txt", "x");
  std::filesystem::create_directory_symlink(outside.Path(), dir.File("data/sub/out"));
  const std::string data = dir.File("data").string();
  PathResolver resolver;
  resolver.SetRoots({data});
  using platform::DiskPresence;
  EXPECT_EQ(resolver.PresenceInRecentFolder("sub", "first.txt"), DiskPresence::Unknown)
      << "outside a batch";
  const platform::DiskLookupBatch batch(resolver);
  EXPECT_EQ(resolver.PresenceInRecentFolder("sub", "first.txt"), DiskPresence::Unknown)
      << "a folder the batch has not found";
  // Looking up a missing name is enough: it makes the batch find sub, whose listing then answers
  // for other names.
  ASSERT_TRUE(resolver.Lookup("sub\\missing.txt").has_value());
  struct Case {
    const char* folder;
    const char* name;
    DiskPresence presence;
  };
  // Absent lets a caller skip its own probe, so it is told for a plain name missing from the
  // listing and not for doubtful ones. A link, .. and a name with a separator give Unknown, and so
  // does other, which exists but was not looked up in this batch.
  const Case cases[] = {
      {"sub", "first.txt", DiskPresence::Present},
      {"sub", "missing.csv", DiskPresence::Absent},
      {"sub", "out", DiskPresence::Unknown},  // a link: the disk is asked
      {"sub", "..", DiskPresence::Unknown},
      {"sub", "out\\secret.txt", DiskPresence::Unknown},
      {"other", "x.txt", DiskPresence::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolver.PresenceInRecentFolder(c.folder, c.name), c.presence)
        << c.folder << " " << c.name;
  }
  dir.Write("data/sub/later.txt", "x");
  EXPECT_EQ(resolver.PresenceInRecentFolder("sub", "later.txt"), DiskPresence::Absent)
      << "a batch answers as the disk was when it began";
}

TEST(ListDirectorySortedTest, OrdersWithoutRegardToCase) {
  TempDir dir;
  // The underscore shows which case is compared: '_' is 95, below 'a' at 97 but above 'A' at 65,
  // so _x comes first only when letters count as lower case. A goes before a where the two tie,
  // and b before the longer B2. The folder sub is listed, but not the file inside it.
  for (const char* name : {"b", "A", "a", "C", "_x", "B2"}) dir.Write(name, "");
  dir.Write("sub/inner", "");
  // Letters compare as lower case, as the engine's own comparisons do.
  EXPECT_EQ(platform::ListDirectorySorted(dir.Path().string()),
            (std::vector<std::string>{"_x", "A", "a", "b", "B2", "C", "sub"}));
  EXPECT_TRUE(platform::ListDirectorySorted(dir.File("missing").string()).empty());
}

}  // namespace
