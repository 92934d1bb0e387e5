#include "config/code_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_array.h"
#include "config/param_file.h"
#include "config/script_arguments.h"
#include "core/math/vector3.h"

// The expression engine's instruction, as far as these tests need one.
class GameInstruction : public RefCount {
 public:
  explicit GameInstruction(std::string text) : text(std::move(text)) {}
  std::string text;
};

namespace zrn {
class VarType {
 public:
  bool strongClassRef = false;
  bool handler = false;
};
}  // namespace zrn

namespace {

// Compiles each text into one instruction and records the scope's life.
class FakeCompiler final : public ConfigCodeCompiler {
 public:
  class Scope final : public ConfigCodeScope {
   public:
    explicit Scope(FakeCompiler& owner) : owner_(owner) { owner_.events.push_back("open"); }
    ~Scope() override { owner_.events.push_back("close"); }
    void CompileText(const char* text, ConfigCode& code) override {
      owner_.events.push_back(std::string("compile ") + text);
      code.Clear();
      code.Add(Ref<GameInstruction>(new GameInstruction(text)));
    }

   private:
    FakeCompiler& owner_;
  };

  FakeCompiler() : previous_(InstallConfigCodeCompiler(this)) {}
  ~FakeCompiler() override { InstallConfigCodeCompiler(previous_); }
  std::unique_ptr<ConfigCodeScope> OpenScope() override { return std::make_unique<Scope>(*this); }

  std::vector<std::string> events;

 private:
  ConfigCodeCompiler* previous_;
};

TEST(CodeReadersTest, ReadCodeCompilesAPresentMemberInAScopeOfItsOwn) {
  FakeCompiler compiler;
  ParamFile file;
  file.Add("condition", "alive player");
  RString text;
  ConfigCode code;
  ReadCode(file, "CONDITION", text, code);
  EXPECT_STREQ(text.CStr(), "alive player");
  ASSERT_EQ(code.Size(), 1);
  EXPECT_EQ(code[0]->text, "alive player");
  EXPECT_EQ(compiler.events, (std::vector<std::string>{"open", "compile alive player", "close"}));
}

TEST(CodeReadersTest, ReadCodeOfAMissingMemberLeavesBothOutputs) {
  FakeCompiler compiler;
  ParamFile file;
  RString text("kept");
  ConfigCode code;
  code.Add(Ref<GameInstruction>(new GameInstruction("old")));
  ReadCode(file, "condition", text, code);
  EXPECT_STREQ(text.CStr(), "kept");
  ASSERT_EQ(code.Size(), 1);
  EXPECT_EQ(code[0]->text, "old");
  EXPECT_TRUE(compiler.events.empty());
}

TEST(CodeReadersTest, ReadTextListTakesArraysOnly) {
  ParamFile file;
  ParamEntryPtr names = file.AddArray("names");
  names->AddValue("first");
  names->AddValue(2);
  file.Add("plain", "not a list");

  AutoArray<RString> list;
  list.Add(RString("old"));
  ReadTextList(file, "plain", list);
  ReadTextList(file, "missing", list);
  ASSERT_EQ(list.Size(), 1);
  EXPECT_STREQ(list[0].CStr(), "old");

  ReadTextList(file, "names", list);
  ASSERT_EQ(list.Size(), 2);
  EXPECT_STREQ(list[0].CStr(), "first");
  EXPECT_STREQ(list[1].CStr(), "2");
}

TEST(ScriptArgumentsTest, PlayerNameAndArgumentClassNames) {
  const ProfileIdentityRecord saved = ProfileIdentity();
  SetPlayerName("Survivor");
  EXPECT_STREQ(ProfileIdentity().playerName.CStr(), "Survivor");
  EXPECT_TRUE(ProfileIdentity().nameSet);
  ProfileIdentity() = saved;

  std::string name = "Param3<";
  AppendFloatTypeName(name);
  name += ",";
  AppendEntityTypeName(name);
  name += ",";
  AppendStringTypeName(name);
  name += ">";
  EXPECT_EQ(name, "Param3<float,Entity,string>");
}

class FakeHost final : public ScriptMemberHost {
 public:
  FakeHost() : previous_(InstallScriptMemberHost(this)) {}
  ~FakeHost() override { InstallScriptMemberHost(previous_); }
  bool IsStrongClassRef(const zrn::VarType& type) const override { return type.strongClassRef; }
  bool IsHandlerType(const zrn::VarType& type) const override { return type.handler; }
  void SetString(const char* text, const zrn::VarType&, void* storage) override {
    *static_cast<std::string*>(storage) = text;
  }
  void SetWeakReference(void* storage, void* object) override {
    weakStorage = storage;
    weakObject = object;
  }

  void* weakStorage = nullptr;
  void* weakObject = nullptr;

 private:
  ScriptMemberHost* previous_;
};

TEST(ScriptArgumentsTest, MemberSettersStoreValuesThroughTheHostWhereNeeded) {
  const zrn::VarType plain;
  float number = 0;
  SetFloatMember(&number, plain, 2.5f);
  EXPECT_EQ(number, 2.5f);
  float vector[3] = {};
  SetVectorMember(vector, plain, Vector3(1, 2, 3));
  EXPECT_EQ(vector[2], 3.0f);

  std::string text = "unchanged";
  SetStringMember(&text, plain, "no host");
  EXPECT_EQ(text, "unchanged");

  FakeHost host;
  SetStringMember(&text, plain, "hello");
  EXPECT_EQ(text, "hello");

  int object = 0;
  struct Case {
    bool strong;
    bool handler;
    bool weak;
  };
  for (const Case& c :
       {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
    zrn::VarType type;
    type.strongClassRef = c.strong;
    type.handler = c.handler;
    void* member = nullptr;
    host.weakStorage = nullptr;
    SetObjectMember(&member, type, &object);
    EXPECT_EQ(host.weakStorage == &member, c.weak);
    EXPECT_EQ(member == &object, !c.weak);
  }
}

}  // namespace
