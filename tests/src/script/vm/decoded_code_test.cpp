/*
 * Checks that code run from its decoded form behaves exactly as code run from its raw words, and
 * that a decoded form is dropped when it no longer fits. A function's codeBytes is the switch:
 * with a size a form can be made, with zero there is none and the words are run. The fixture
 * supplies the variables the listings name and a clock driven by reads. Some tests assemble
 * listings, while others write instruction words directly to reach layouts and operand tables that
 * a listing would not give.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/script/vm/decoded_code.h"
#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace decoded_code_test {

// The clock of the time-limit case: every read is a second later.
uint64_t SecondPerRead(void* user) {
  // Time moves by the number of reads and not by the real clock, so the time limit strikes
  // independently of the machine's speed.
  auto* now = static_cast<uint64_t*>(user);
  *now += 1000;
  return *now;
}

// What the two runs of a program are compared by. The instruction count is included so that a form
// that does the work of several instructions must still count them all.
struct Outcome {
  std::string error;
  uint32_t instructions = 0;
  int32_t result = 0;
};

// An empty error means the program is expected to reach its return.
struct Program {
  const char* name;
  const char* listing;
  const char* error;
};

// Each program runs once from its decoded form and once from its words
// alone (its size unknown): both runs must agree in every respect.
const Program kPrograms[] = {
    {"counted loop of locals", R"(
        imove 0 i
        imove 0 sum
      top:
        cmpi 100 i
        bge done
        muli i 3 t
        modi t 7 t
        addi sum t sum
        inc i
        jump top
      done:
        move sum r
        rts)",
     ""},
    {"member of an instance in the loop", R"(
        imove 0 i
      top:
        cmpi 10 i
        bge done
        addi holder.x i holder.x
        inc i
        jump top
      done:
        move holder.x r
        rts)",
     ""},
    {"jump onto the branch of a compare", R"(
        imove 0 i
        cmpi 5 i
        jump branch
        imove 99 r
      top:
        inc i
        cmpi 3 i
      branch:
        blt top
        move i r
        rts)",
     ""},
    {"division by zero once the count reaches it", R"(
        imove 3 i
      top:
        divi 12 i t
        addi r t r
        dec i
        cmpi 0 i
        bge top
        rts)",
     "Division by zero"},
    {"time limit on the way back", R"(
      top:
        inc r
        cmpi r 0
        bne top
        rts)",
     "Script time limit exceeded"},
    {"floats, vectors and a float branch", R"(
        move 0.5 f
      top:
        addf f 0.25 f
        scalev v f w
        dotv w v g
        cmpf 2.0 f
        blt top
        cfti g r
        rts)",
     ""},
};

struct DecodedCodeFixture : VmFixture {
  uint64_t now = 0;
  Variable* r = nullptr;
  Instance* held = nullptr;
  Class* holderClass = nullptr;
  MemberVariable* x = nullptr;

  // Creates the names the listings use without declaring them as locals: r for the result, holder
  // with its int member x, and the vectors v and w.
  DecodedCodeFixture() {
    r = &as.Int("r", 0);
    holderClass = &NewClass("Holder");
    x = Member(*holderClass, context.IntType(), 0, 1, "x");
    Variable& holder = Ref("holder", *holderClass, kVarOwned);
    held = context.CreateClassInstance(*holderClass, false);
    holder.value.p = held;
    as.Vector("v", 1, 2, 3);
    as.Vector("w", 0, 0, 0);
    context.SetClock(&SecondPerRead, &now);
  }
  // Gives up the fixture's reference to the instance from CreateClassInstance.
  ~DecodedCodeFixture() override { held->Release(); }

  // Runs the function from a known start and reports what it did. Both r and holder.x are set back
  // to 0, because the first run leaves values behind that would make the second differ.
  Outcome RunOnce(FunctionRecord& function, bool sized, uint32_t size) {
    function.codeBytes = sized ? size : 0;
    r->value.i = 0;
    StoreValue(held->GetVarPtr(0), int32_t{0});
    // The context's counter keeps adding up over runs, so the run's own share is the difference.
    const uint32_t before = context.InstructionCount();
    Outcome outcome;
    outcome.error = Run(function);
    outcome.instructions = context.InstructionCount() - before;
    outcome.result = r->value.i;
    return outcome;
  }
};

TEST_F(DecodedCodeFixture, DecodedFormsRunAsTheWordsDo) {
  // Only the program that loops without another way out is meant to reach this limit.
  context.SetScriptTimeLimit(5);
  const std::vector<test::Decl> locals = {{"i", context.IntType()},
                                          {"sum", context.IntType()},
                                          {"t", context.IntType()},
                                          {"f", context.FloatType()},
                                          {"g", context.FloatType()}};
  int n = 0;
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    FunctionRecord& function =
        as.Function(("p" + std::to_string(n++)).c_str(), {}, locals, program.listing);
    // RunOnce overwrites codeBytes, so the real size is saved here for the sized run.
    const uint32_t size = function.codeBytes;
    const DecodedCode* decoded =
        DecodedCode::For(function, module->Operands(), context.CurrentLocalsLocation());
    ASSERT_NE(decoded, nullptr);
    // Without a closed form the sized run would not use the decoded code, and the comparison below
    // would prove nothing.
    ASSERT_TRUE(decoded->Closed());
    const Outcome fromForms = RunOnce(function, true, size);
    const Outcome fromWords = RunOnce(function, false, size);
    EXPECT_EQ(fromForms.error, program.error);
    EXPECT_EQ(fromForms.error, fromWords.error);
    EXPECT_EQ(fromForms.instructions, fromWords.instructions);
    // Compared after an error too: the division program has added 4, 6 and 12 to r by the time i
    // reaches 0, so both runs must stop with 22.
    EXPECT_EQ(fromForms.result, fromWords.result);
  }
}

// Code put together word by word, so a jump may point anywhere.
class Words {
 public:
  // Writes the instruction word and then a word for each further 4 bytes, with a in the first and
  // zeros in the rest. A length of 8 gives two words. A length of 6 also gives two, while the
  // instruction itself still says 6.
  Words& Op(uint8_t opcode, uint32_t length, int16_t imm, uint16_t a = 0) {
    words_.push_back(EncodeInstruction(opcode, length, imm));
    for (uint32_t n = 4; n < length; n += 4) words_.push_back(n == 4 ? a : 0);
    return *this;
  }
  // The words are copied into the pool, so the function's code stays valid after this object is
  // gone.
  void InstallIn(FunctionRecord& function, IStaticBuffer& pool) const {
    const auto bytes = static_cast<uint32_t>(words_.size() * 4);
    function.code = pool.AllocCopy(bytes, words_.data());
    function.codeBytes = bytes;
  }

 private:
  std::vector<uint32_t> words_;
};

// closed is the expected answer: whether each path stays on instruction starts inside the code.
struct Shape {
  const char* name;
  Words words;
  bool closed;
};

TEST_F(DecodedCodeFixture, OnlyCodeWhoseJumpsLandOnInstructionStartsRunsFromItsForms) {
  const uint16_t r = as.Operand("r");
  // Jump distances count words from the jump's own word. In the closed loop, inc fills words 0 and
  // 1 and the jump at word 2 goes back 2, to word 0. With a jump of 2 at word 0 followed by inc in
  // words 1 and 2, the target is inc's operand, so that form is not closed.
  const Shape shapes[] = {
      {"a lone return", Words().Op(kOpRts, 4, 0), true},
      {"a loop closed by a jump back", Words().Op(kOpInc, 8, 0, r).Op(kOpJump, 4, -2), true},
      {"a branch forward onto the return",
       Words().Op(kOpBeq, 4, 3).Op(kOpInc, 8, 0, r).Op(kOpRts, 4, 0), true},
      {"a jump into the middle of an instruction",
       Words().Op(kOpJump, 4, 2).Op(kOpInc, 8, 0, r).Op(kOpRts, 4, 0), false},
      {"a jump past the end", Words().Op(kOpBeq, 4, 3).Op(kOpRts, 4, 0), false},
      {"a jump before the start", Words().Op(kOpRts, 4, 0).Op(kOpJump, 4, -2), false},
      {"a last instruction that falls off the end",
       Words().Op(kOpRts, 4, 0).Op(kOpInc, 8, 0, r), false},
      {"a length that leaves the word grid",
       Words().Op(kOpNop, 6, 0).Op(kOpRts, 4, 0).Op(kOpRts, 4, 0), false},
  };
  int n = 0;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    FunctionRecord& function = as.Declare(("s" + std::to_string(n++)).c_str(), {});
    shape.words.InstallIn(function, module->Pool());
    const DecodedCode* decoded =
        DecodedCode::For(function, module->Operands(), context.CurrentLocalsLocation());
    // A form is made even for code that is not closed. The flag, and not a null result, tells the
    // two apart.
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Closed(), shape.closed);
  }
  FunctionRecord& unsized = as.Declare("unsized", {});
  Words().Op(kOpRts, 4, 0).InstallIn(unsized, module->Pool());
  // InstallIn sets the size, so it is cleared afterwards. With no size there is no end to decode
  // up to, and no form is made.
  unsized.codeBytes = 0;
  EXPECT_EQ(DecodedCode::For(unsized, module->Operands(), context.CurrentLocalsLocation()),
            nullptr);
}

TEST_F(DecodedCodeFixture, NewCodeOrAClearedOperandTableMakesTheFormAnew) {
  // The first run leaves a decoded form for this function, which the redefinition below has to
  // replace.
  FunctionRecord& function = as.Function("f", {}, {}, "imove 1 r\n rts");
  EXPECT_EQ(Run(function), "");
  EXPECT_EQ(r->value.i, 1);
  as.Define(function, "imove 2 r\n inc r\n rts");
  EXPECT_EQ(Run(function), "");
  EXPECT_EQ(r->value.i, 3) << "the form of the first code is not run for the second";

  // The same code and size read through a table cleared and filled anew:
  // its operand index now stands for another variable.
  ScriptModule* fresh = context.CreateModule("Fresh", nullptr, 1 << 16);
  Variable* first = fresh->NewVariable(context.IntType(), kVarModule, 1, true, "first");
  Variable* second = fresh->NewVariable(context.IntType(), kVarModule, 1, true, "second");
  // The code stores this index and not the variable, so what it changes depends on the table at
  // the time of the run.
  const uint16_t index = fresh->Operands().AddDirect(*first);
  auto* written = new FunctionRecord();
  written->name = "w";
  written->module = fresh;
  written->flags = kFuncScript;
  written->result = fresh->NewVariable(context.IntType(), 0, 1, true, "w");
  fresh->AddGlobalFunction(written);
  Words().Op(kOpInc, 8, 0, index).Op(kOpRts, 4, 0).InstallIn(*written, fresh->Pool());
  // Each run gets its own thread and ends it, so nothing of the first run is current in the
  // second.
  auto runWritten = [&] {
    ScriptThread* thread = context.NewThread(false, *fresh);
    fresh->RunFunction(*thread, 1, nullptr, nullptr, nullptr);
    context.EndCurrentThread();
  };
  runWritten();
  fresh->Operands().Clear();
  // The cleared table must hand out the same index again, or the unchanged code would not name the
  // second variable.
  ASSERT_EQ(fresh->Operands().AddDirect(*second), index);
  runWritten();
  // The first variable keeps the 1 from the first run. A 2 here would mean that the old form,
  // still bound to it, had run again.
  EXPECT_EQ(first->value.i, 1);
  EXPECT_EQ(second->value.i, 1) << "the cleared table's new operand is the one written";
  // Comes last because first and second belong to this module and are read just above.
  fresh->ReleaseRef();
}

// A call made the decoded way keeps what it resolved only while the
// callee's code is the code it was made for.
TEST_F(DecodedCodeFixture, ACalleeGivenNewCodeIsCalledWithIt) {
  const uint32_t plain = kFuncScript | kFuncPlainParams;
  FunctionRecord& callee =
      as.Function("callee", {{"n", context.IntType()}}, {}, "addi n 1 r\n rts", nullptr, plain);
  FunctionRecord& caller = as.Function("caller", {}, {}, "call callee 5\n rts", nullptr, plain);
  // The first call resolves the callee and the second can reuse what was kept. Both must give 5 +
  // 1.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Run(caller), "");
    EXPECT_EQ(r->value.i, 6);
  }
  // Only the callee changes, the caller's code stays as it was. The new result is 5 + 2, then one
  // more from inc, so 8.
  as.Define(callee, "addi n 2 r\n inc r\n rts");
  EXPECT_EQ(Run(caller), "");
  EXPECT_EQ(r->value.i, 8) << "the call ran the callee's first code";
  // Run again to check the call after it has been resolved for the new code.
  EXPECT_EQ(Run(caller), "");
  EXPECT_EQ(r->value.i, 8);
}

}  // namespace decoded_code_test
}  // namespace zrn
