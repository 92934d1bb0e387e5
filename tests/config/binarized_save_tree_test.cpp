/*
 * Checks BinarizedSaveTree by comparing its bytes with those another route gives for the same
 * save. Each case is a routine that writes into a ParamArchive: ThroughTheConfigurationTree runs
 * it on an archive of its own, ThroughTheTree on one that writes into a given tree, both with
 * version 3. The first test compares the two routes and a used tree with new ones, the second
 * loads a result back, and the third nests classes until the tree gives no file. The tree's file
 * is read only after the saving archive has gone out of scope.
 */
#include "config/binarized_save_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

namespace {

using Saving = std::function<void(ParamArchive&)>;

// What a saved object writes, from a case's routine.
class Written final : public SerializeClass {
 public:
  explicit Written(Saving save) : save_(std::move(save)) {}
  // Reports LSOK whatever the routine met, so a member that cannot be written does not turn into
  // an error of the object around it.
  LSError Serialize(ParamArchive& archive) override {
    save_(archive);
    return LSOK;
  }

 private:
  Saving save_;
};

// Gives the expected bytes. The true passed to SaveStream picks the binary form, and Tell() after
// the save is the length written.
std::vector<uint8_t> ThroughTheConfigurationTree(const Saving& save) {
  ParamArchiveSave archive(3);
  save(archive);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out, true));
  const auto* const data = reinterpret_cast<const uint8_t*>(out.GetData());
  return std::vector<uint8_t>(data, data + out.Tell());
}

// The tree must already be held by a Ref in the caller, because the archive takes and releases a
// reference of its own.
std::vector<uint8_t> ThroughTheTree(BinarizedSaveTree& tree, const Saving& save) {
  // Drops what an earlier case left behind, as callers pass the same tree again and again.
  tree.Clear();
  {
    ParamArchiveSave archive(3, Ref<ClassDb>(&tree));
    save(archive);
  }
  const std::span<const uint8_t> file = tree.File();
  // An empty file is how the tree reports a failed save, so it is caught here before any
  // comparison of bytes.
  EXPECT_FALSE(file.empty());
  // The bytes are copied so that the result stays valid when the caller fills the tree again.
  return std::vector<uint8_t>(file.begin(), file.end());
}

// The object lives only for this call, in which save runs on the archive of the new class.
void Nested(ParamArchive& archive, const char* name, const Saving& save) {
  Written object(save);
  archive.SerializeObject(name, object, 0);
}

struct Case {
  const char* what;
  Saving save;
};

// Built once and shared by the tests. The order matters: the load test takes the case at index 3,
// so a new case placed before "classes in classes" would shift it.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"nothing but the version", [](ParamArchive&) {}},
      {"every kind of value",
       [](ParamArchive& archive) {
         int32_t count = -7;
         float speed = 2.5f;
         bool on = true;
         // Minus 2 to the 40th does not fit 32 bits, so a value cut short would show.
         int64_t id = -(int64_t{1} << 40);
         RString name("crate \"old\"");
         archive.SerializeInt("count", count, 0);
         archive.SerializeFloat("speed", speed, 0);
         archive.SerializeBool("on", on, 0);
         archive.SerializeInt64("id", id, 0);
         archive.SerializeString("name", name, 0);
       }},
      {"arrays and frames",
       [](ParamArchive& archive) {
         AutoArray<float> numbers;
         for (float value : {1.0f, -0.5f, 1e30f}) numbers.Add(value);
         AutoArray<RString> texts;
         texts.Add(RString("a"));
         texts.Add(RString(""));
         Vector3 at(1.0f, 2.0f, 3.0f);
         Matrix4 frame;
         frame.SetIdentity();
         frame.SetTranslation(Vector3(4.0f, 5.0f, 6.0f));
         // An array without items still has to be written the same way by both routes.
         AutoArray<float> none;
         archive.SerializeFloatArray("numbers", numbers, 0);
         archive.SerializeStringArray("texts", texts, 0);
         archive.SerializeVector3("at", at, 0);
         archive.SerializeMatrix4("frame", frame, 0);
         archive.SerializeFloatArray("none", none, 0);
       }},
      {"classes in classes, some empty",
       [](ParamArchive& archive) {
         for (const char* name : {"first", "second", "third"}) {
           Nested(archive, name, [](ParamArchive& inner) {
             int32_t value = 1;
             inner.SerializeInt("value", value, 0);
             Nested(inner, "deeper", [](ParamArchive& deepest) {
               RString text("x");
               deepest.SerializeString("text", text, 0);
             });
             // A class without members, placed right after one that has some.
             Nested(inner, "empty", [](ParamArchive&) {});
           });
         }
         int32_t after = 2;
         archive.SerializeInt("after", after, 0);
       }},
      {"members written again",
       [](ParamArchive& archive) {
         int32_t number = 1;
         float real = 1.0f;
         RString text("one");
         archive.SerializeInt("Number", number, 0);
         archive.SerializeFloat("real", real, 0);
         archive.SerializeString("text", text, 0);
         // Written once, with 1, and used further down as the value that a class of the same name
         // runs into.
         archive.SerializeInt("between", number, 0);
         number = 2;
         real = 2.0f;
         text = RString("two");
         // Names compare without regard to case; a float moves to the end.
         archive.SerializeInt("NUMBER", number, 0);
         archive.SerializeFloat("Real", real, 0);
         archive.SerializeString("TEXT", text, 0);
         Nested(archive, "class", [](ParamArchive& inner) {
           int32_t a = 1;
           inner.SerializeInt("a", a, 0);
         });
         // The same class again, then a class over a value, which fails.
         Nested(archive, "Class", [](ParamArchive& inner) {
           int32_t b = 2;
           inner.SerializeInt("b", b, 0);
         });
         Nested(archive, "between", [](ParamArchive& inner) {
           int32_t lost = 3;
           inner.SerializeInt("lost", lost, 0);
         });
         // A value over a class changes nothing.
         archive.SerializeInt("class", number, 0);
         AutoArray<float> numbers;
         numbers.Add(1.0f);
         archive.SerializeFloatArray("numbers", numbers, 0);
         // The second write has two items where the first had one, so the array's length changes
         // along with its contents.
         numbers.Add(2.0f);
         archive.SerializeFloatArray("numbers", numbers, 0);
       }},
      {"many members, written again and deleted",
       [](ParamArchive& archive) {
         const auto names = [](int i) { return "Member" + std::to_string(i); };
         // Round 0 writes all 40 members and round 1 only the even ones again, so Member4 goes
         // from 40 to 41 while Member5 stays 50. The floats come at multiples of 7, and Real0,
         // Real14 and Real28 are written twice.
         for (int round = 0; round < 2; ++round) {
           for (int i = 0; i < 40; i += round + 1) {
             int32_t value = i * 10 + round;
             float real = static_cast<float>(value);
             archive.SerializeInt(names(i).c_str(), value, 0);
             if (i % 7 == 0) archive.SerializeFloat(("Real" + std::to_string(i)).c_str(), real, 0);
           }
         }
         // Deletes 14 members, 0 to 39 in steps of three, under names that differ in case from
         // those written.
         for (int i = 0; i < 40; i += 3) archive.GetCurrentClass()->DeleteMember(("member" + std::to_string(i)).c_str());
         for (int i = 0; i < 12; ++i) {
           ParamArchive child;
           // Passes 0, 4 and 8 force a new class, and the other nine open the name again. A failed
           // ASSERT_TRUE leaves only this routine, so the bytes are still compared afterwards.
           ASSERT_TRUE(archive.OpenSubclass("same", child, i % 4 == 0));
           int32_t value = i;
           child.SerializeInt(names(i).c_str(), value, 0);
           archive.CloseSubclass(child);
         }
         archive.GetCurrentClass()->DeleteMember("SAME");
         int32_t last = 1;
         // Member3 was deleted above, so this adds a name that was there before.
         archive.SerializeInt("member3", last, 0);
       }},
      {"classes forced anew under one name, then opened again",
       [](ParamArchive& archive) {
         // The root finds the newest of them, a class within it the first.
         const auto reopen = [](ParamArchive& into) {
           // Passes 0 and 1 force a class each and passes 2 and 3 open an existing one, so the
           // place of m2 and m3 shows which of the two was found.
           for (int i = 0; i < 4; ++i) {
             ParamArchive child;
             ASSERT_TRUE(into.OpenSubclass("same", child, i < 2));
             int32_t value = i;
             child.SerializeInt(("m" + std::to_string(i)).c_str(), value, 0);
             into.CloseSubclass(child);
           }
         };
         reopen(archive);
         Nested(archive, "outer", reopen);
         archive.GetCurrentClass()->DeleteMember("same");
         // Runs once more after the deletion, so a lookup that still remembered a deleted class
         // would change the bytes.
         reopen(archive);
       }},
      {"a forced new class and a deleted member",
       [](ParamArchive& archive) {
         for (int i = 0; i < 2; ++i) {
           ParamArchive child;
           ASSERT_TRUE(archive.OpenSubclass("twice", child, true));
           int32_t index = i;
           child.SerializeInt("index", index, 0);
           archive.CloseSubclass(child);
         }
         int32_t gone = 1;
         int32_t kept = 2;
         archive.SerializeInt("gone", gone, 0);
         archive.SerializeInt("kept", kept, 0);
         archive.GetCurrentClass()->DeleteMember("GONE");
         // Comes back with the value of kept, 2, after having been deleted under another case.
         archive.SerializeInt("gone", kept, 0);
       }},
  };
  return cases;
}

TEST(BinarizedSaveTree, WritesTheBytesTheConfigurationTreeWritesOfTheSameSave) {
  // One tree serves all cases, so from the second on each also runs on a tree that has been used.
  Ref<BinarizedSaveTree> tree(new BinarizedSaveTree);
  for (const Case& c : Cases()) {
    EXPECT_EQ(ThroughTheTree(*tree, c.save), ThroughTheConfigurationTree(c.save)) << c.what;
  }
  // A tree used before writes what a new one writes.
  for (auto c = Cases().rbegin(); c != Cases().rend(); ++c) {
    // Going backwards puts each case but the last after a different one than in the loop above,
    // against a tree that has held nothing.
    Ref<BinarizedSaveTree> fresh(new BinarizedSaveTree);
    EXPECT_EQ(ThroughTheTree(*tree, c->save), ThroughTheTree(*fresh, c->save)) << c->what << ", used again";
  }
}

TEST(BinarizedSaveTree, WhatItWritesLoadsBackThroughTheArchive) {
  Ref<BinarizedSaveTree> tree(new BinarizedSaveTree);
  const std::vector<uint8_t> bytes = ThroughTheTree(*tree, Cases()[3].save);
  // The stream reads from bytes, which therefore stays alive to the end of the test.
  QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
  ParamArchiveLoad archive;
  ASSERT_TRUE(archive.LoadStream(in, true));
  EXPECT_EQ(archive.GetArVersion(), 3);
  ParamArchive second;
  // The middle one of three classes with equal contents, so the reader has to get past "first" to
  // reach it.
  ASSERT_TRUE(archive.OpenSubclass("second", second));
  ParamArchive deeper;
  ASSERT_TRUE(second.OpenSubclass("deeper", deeper));
  RString text;
  EXPECT_EQ(deeper.SerializeString("text", text, 0), LSOK);
  EXPECT_STREQ(text.CStr(), "x");
  int32_t after = 0;
  // This member was saved after the three classes, and it is read from the root while the
  // subclasses are still open.
  EXPECT_EQ(archive.SerializeInt("after", after, 0), LSOK);
  EXPECT_EQ(after, 2);
}

TEST(BinarizedSaveTree, ClassesNestedTooDeepAreNotWritten) {
  Ref<BinarizedSaveTree> tree(new BinarizedSaveTree);
  // A std::function, since the lambda has to call itself by name. Each call opens one class within
  // the last, so a depth of 300 gives 300 nested classes.
  std::function<void(ParamArchive&, int)> nest = [&](ParamArchive& archive, int depth) {
    if (depth == 0) return;
    Nested(archive, "inner", [&](ParamArchive& inner) { nest(inner, depth - 1); });
  };
  tree->Clear();
  {
    ParamArchiveSave archive(3, Ref<ClassDb>(tree.Get()));
    nest(archive, 300);
  }
  // A tree nested too deep gives no bytes at all, not a file cut off at some level.
  EXPECT_TRUE(tree->File().empty());
  QOStrStream text;
  EXPECT_FALSE(tree->SaveStream(text, false)) << "the text form is not the tree's";
}

}  // namespace
