// The options, input, menu and preview natives over native objects that
// implement their interfaces: restart needs, applying, indices outside the
// tables, closing a menu once, and the preview's orientation in degrees.

#include <gtest/gtest.h>

#include <vector>

#include "core/math/scalar.h"
#include "bindings/scripting/options_menu_natives.h"
#include "src/script/vm/script_types.h"

namespace game::options_menu_natives_test {
namespace {

// Small native objects, each both a script instance and an implementer of one interface, are
// passed to the natives as their receiver. Call() plays the script machine's part: it hands over
// argument addresses and returns the result slot. The accessors write letters into a shared
// journal, lower case for a test and upper case for an apply, so that the order of calls can be
// compared as a sequence. The other doubles keep plain counters or tables, and the tests read
// those directly after a call.
class Accessor final : public zrn::Instance, public OptionsAccessObject {
 public:
  Accessor(bool restart, std::vector<char>& journal, char name)
      : zrn::Instance(nullptr), restart_(restart), journal_(journal), name_(name) {}
  int32_t GetControlType() const override { return 3; }
  bool NeedRestart() const override { return restart_; }
  void Test() override { journal_.push_back(name_); }
  void Apply() override { journal_.push_back(static_cast<char>(name_ - 'a' + 'A')); }
  void Change() { SetChanged(true); }

 private:
  bool restart_;
  std::vector<char>& journal_;
  char name_;
};

class Options final : public zrn::Instance, public GameOptionsObject {
 public:
  // The null passed to the base leaves the double without a script class; the natives have to
  // reach it through its C++ interface.
  Options() : zrn::Instance(nullptr) {}
  size_t OptionsCount() const override { return accessors.size(); }
  // Unchecked on purpose of the test: an index at or past OptionsCount() would read outside the
  // vector, so the native has to refuse it before calling.
  zrn::Instance* Option(size_t index) const override { return accessors[index]; }
  void WriteSettings() override { journal.push_back('W'); }
  // Not owned. The tests keep the accessors on the stack and fill this list by hand.
  std::vector<Accessor*> accessors;
  // Accessors hold a reference to this vector, so the Options object is declared before them and
  // outlives them.
  std::vector<char> journal;
};

class Input final : public zrn::Instance, public InputObject {
 public:
  Input() : zrn::Instance(nullptr) {}
  // The answer tells which operation the native asked for: 0 gives a quarter of the action number,
  // 1 gives 1.0 and the rest give 0. Action 2 under operation 0 thus reads 0.5.
  float Query(int32_t operation, int32_t action, int32_t, int32_t) override {
    return operation == 0 ? 0.25f * static_cast<float>(action) : (operation == 1 ? 1.0f : 0.0f);
  }
  size_t DisabledActionCount() const override { return disabled.size(); }
  void DisableAction(size_t action) override { disabled[action] = 1; }
  bool IsCustomSchemeEnabled() const override { return true; }
  // Four entries make 0 to 3 the valid actions. DisableAction() indexes without a check, so the
  // native must filter the others.
  std::vector<uint8_t> disabled = std::vector<uint8_t>(4, 0);
};

class Menu final : public zrn::Instance, public UIMenuPanelObject {
 public:
  Menu() : zrn::Instance(nullptr) {}
  bool IsVisible() const override { return true; }
  zrn::Instance* ParentMenu() const override { return nullptr; }
  zrn::Instance* SubMenu() const override { return nullptr; }
  int removals = 0;

 protected:
  // Counts requests without removing anything, so the menu stays usable for a second close.
  void QueueRemoval() override { ++removals; }
};

class Preview final : public zrn::Instance, public PreviewWidgetReadout {
 public:
  Preview() : zrn::Instance(nullptr) {}
  bool Closeup() const override { return false; }
  const Matrix3& ModelOrientation() const override { return orientation; }
  Vector3 ModelPosition() const override { return {1, 2, 3}; }
  Matrix3 orientation;
};

// Arguments are pointers to the caller's variables, which must live until the call returns. An
// empty list is passed as null, and the result starts at zero, so a native that writes nothing
// reads as 0.
zrn::Variable Call(void (*native)(zrn::Instance*, void**, zrn::Variable*), zrn::Instance* self,
                   std::vector<void*> arguments = {}) {
  zrn::Variable result;
  result.value.raw = 0;
  native(self, arguments.empty() ? nullptr : arguments.data(), &result);
  return result;
}

TEST(GameOptionsNatives, RestartIsNeededOnlyForAChangedAccessorThatNeedsIt) {
  Options options;
  Accessor plain(false, options.journal, 'a');
  Accessor restarting(true, options.journal, 'b');
  options.accessors = {&plain, &restarting};
  // The changed accessor needs no restart and the one needing a restart is unchanged, so neither
  // meets both conditions and the answer is 0.
  plain.Change();
  EXPECT_EQ(Call(&NativeGameOptionsNeedRestart, &options).value.i, 0) << "the restarting one is unchanged";
  restarting.Change();
  EXPECT_EQ(Call(&NativeGameOptionsNeedRestart, &options).value.i, 1);

  Call(&NativeGameOptionsApply, &options);
  // Testing and applying alternate per accessor, giving a, A, b, B instead of a, b, A, B, and the
  // single W comes after the last apply.
  EXPECT_EQ(options.journal, (std::vector<char>{'a', 'A', 'b', 'B', 'W'})) << "each tests, then applies; then saved";
  options.journal.clear();
  Call(&NativeGameOptionsTest, &options);
  EXPECT_EQ(options.journal, (std::vector<char>{'a', 'b'}));
  EXPECT_EQ(Call(&NativeGameOptionsGetOptionsCount, &options).value.i, 2);
}

TEST(GameOptionsNatives, AnIndexOutsideTheAccessorsAnswersNull) {
  Options options;
  std::vector<char> journal;
  Accessor only(false, journal, 'a');
  options.accessors = {&only};
  // The cases are below zero, equal to the count of one, and far beyond it.
  for (int32_t index : {-1, 1, 1 << 30}) {
    void* arguments[] = {&index};
    zrn::Variable result;
    // Preset to a valid accessor, so the null expected below has to be written by the native and
    // cannot be a leftover.
    result.value.p = &only;
    NativeGameOptionsGetOption(&options, arguments, &result);
    EXPECT_EQ(result.value.p, nullptr) << index;
  }
  int32_t index = 0;
  // The cast matters because Accessor has two bases: the slot holds the address of the
  // zrn::Instance part, and value.p is an untyped pointer.
  EXPECT_EQ(Call(&NativeGameOptionsGetOption, &options, {&index}).value.p, static_cast<zrn::Instance*>(&only));
  EXPECT_EQ(Call(&NativeOptionsGetControlType, &only).value.i, 3);
  EXPECT_EQ(Call(&NativeOptionsSetChangeImmediately, &only).value.i, 1) << "the base's answer";
}

TEST(InputNatives, DisablingAnActionOutsideTheTableChangesNothing) {
  Input input;
  for (int32_t action : {-1, 4, 1000}) {
    Call(&NativeInputDisableAction, &input, {&action});
  }
  EXPECT_EQ(input.disabled, (std::vector<uint8_t>{0, 0, 0, 0}));
  int32_t action = 3;
  Call(&NativeInputDisableAction, &input, {&action});
  EXPECT_EQ(input.disabled, (std::vector<uint8_t>{0, 0, 0, 1}));

  int32_t first = 0;
  int32_t second = 0;
  action = 2;
  EXPECT_FLOAT_EQ(Call(&NativeInputGetAction, &input, {&action, &first, &second}).value.f, 0.5f);
  EXPECT_EQ(Call(&NativeInputGetActionDown, &input, {&action, &first, &second}).value.i, 1);
  EXPECT_EQ(Call(&NativeInputGetActionUp, &input, {&action, &first, &second}).value.i, 0);
}

TEST(MenuNatives, ClosingTwiceQueuesOneRemoval) {
  Menu menu;
  Call(&NativeMenuClose, &menu);
  Call(&NativeMenuClose, &menu);
  // The second close must be stopped before QueueRemoval(), since this double would count it
  // again.
  EXPECT_EQ(menu.removals, 1);
  EXPECT_TRUE(menu.IsClosing());
  EXPECT_EQ(Call(&NativeMenuCanCloseOnEscape, &menu).value.i, 1);
}

TEST(PreviewNatives, AQuarterTurnReadsBackAsYawNinety) {
  Preview preview;
  preview.orientation.SetFromYawPitchRoll(kPi / 2, 0, 0);
  float degrees[3] = {};
  zrn::Variable result;
  // The result slot points at the caller's three floats, and the native writes the angles through
  // it. The orientation is set in radians, so kPi / 2 has to come back as 90 in the first element.
  result.value.p = degrees;
  NativePreviewGetModelOrientation(&preview, nullptr, &result);
  EXPECT_NEAR(degrees[0], 90.0f, 1e-3f);
  EXPECT_NEAR(degrees[1], 0.0f, 1e-3f);
  EXPECT_NEAR(degrees[2], 0.0f, 1e-3f);
}

TEST(OptionsMenuNatives, AReceiverWithoutTheInterfaceAnswersNeutral) {
  zrn::Instance plain(nullptr);
  zrn::Variable result;
  result.type = zrn::MakeTypeWord(zrn::kKindInt, 0);
  result.value.i = 77;
  NativeGameOptionsGetOptionsCount(&plain, nullptr, &result);
  EXPECT_EQ(result.value.i, 0);
  // Set back to 77 because the previous native left 0, which would let this check pass even if
  // nothing were written.
  result.value.i = 77;
  NativeInputIsCustomSchemeEnabled(&plain, nullptr, &result);
  EXPECT_EQ(result.value.i, 0);
  // There is no result to compare; the point is that the call returns for a receiver without a
  // menu interface.
  NativeMenuClose(&plain, nullptr, &result);
}

}  // namespace
}  // namespace game::options_menu_natives_test
