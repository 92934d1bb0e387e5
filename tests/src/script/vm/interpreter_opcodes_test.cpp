/*
 * Runs short assembled programs through the script interpreter and checks what they leave in
 * globals, in the storage behind them and in reference counts. A test declares variables through
 * `as`, builds a function from program text that names them as operands, and compares the text Run
 * returns with the expected error, where empty text means the thread ended normally. Variables
 * keep their values between runs, so the tests that loop over a table set or restore what a row
 * depends on, and give each row's function its own name. The tests of managed references follow
 * tracker counts as well as values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/src/script/vm/vm_fixture.h"

namespace zrn {
namespace {

// One program of the form `op a b r`; r must hold `expected` once it has run.
struct IntCase {
  const char* op;
  int32_t a;
  int32_t b;
  int32_t expected;
};

TEST_F(VmFixture, IntegerTriplesWrapAndNeverTrap) {
  // Several rows sit where plain C++ int arithmetic is undefined: INT_MAX + 1 wraps to INT_MIN,
  // 65536 * 65536 is 2^32 and keeps its low 32 bits, 0, and INT_MIN / -1 gives INT_MIN with
  // remainder 0. Division truncates toward zero, so 7 / -2 is -3 and -7 % 2 is -1. A shift uses
  // the low five bits of its count: 33 & 31 is 1, so 1 becomes 2.
  const IntCase cases[] = {
      {"addi", INT_MAX, 1, INT_MIN}, {"subi", INT_MIN, 1, INT_MAX},
      {"muli", 65536, 65536, 0},     {"divi", 7, -2, -3},
      {"modi", -7, 2, -1},           {"divi", INT_MIN, -1, INT_MIN},
      {"modi", INT_MIN, -1, 0},      {"lsli", 1, 33, 2},
      {"asri", -8, 1, -4},           {"andi", 12, 10, 8},
      {"ori", 12, 10, 14},           {"eori", 12, 10, 6},
  };
  Variable& a = as.Int("a", 0);
  Variable& b = as.Int("b", 0);
  Variable& r = as.Int("r", 0);
  int n = 0;
  for (const IntCase& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
    // The program text carries only the opcode and variable names, so the operands must be in the
    // globals before Run.
    a.value.i = c.a;
    b.value.i = c.b;
    const std::string code = std::string(c.op) + " a b r\n rts";
    FunctionRecord& f = as.Function(("f" + std::to_string(n++)).c_str(), {}, {}, code.c_str());
    EXPECT_EQ(Run(f), "");
    EXPECT_EQ(r.value.i, c.expected);
  }
}

TEST_F(VmFixture, DivisionByZeroReportsAndStoresNothing) {
  as.Int("i", 5);
  as.Int("zero", 0);
  as.Float("x", 5);
  as.Float("fzero", 0);
  // A NaN divisor must report the same error as 0, where plain IEEE division would quietly give
  // NaN.
  as.Float("nan", std::numeric_limits<float>::quiet_NaN());
  // 77 marks both results as untouched. A stored quotient, or the 1 from the imove after the
  // failing instruction, would replace it.
  Variable& ri = as.Int("ri", 77);
  Variable& rf = as.Float("rf", 77);
  const char* programs[] = {"divi i zero ri", "modi i zero ri", "divf x fzero rf", "divf x nan rf"};
  int n = 0;
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    const std::string code = std::string(program) + "\n imove 1 ri\n rts";
    FunctionRecord& f = as.Function(("d" + std::to_string(n++)).c_str(), {}, {}, code.c_str());
    EXPECT_EQ(Run(f), "Division by zero");
    EXPECT_EQ(ri.value.i, 77) << "the error stops before the next instruction";
    EXPECT_EQ(rf.value.f, 77.0f);
  }
}

TEST_F(VmFixture, FloatConversionsAndClamps) {
  as.Float("x", -2.75f);
  // 3e10 lies above the int32_t maximum of 2147483647. A C++ cast would be undefined here, but the
  // opcode must give INT_MIN.
  as.Float("big", 3e10f);
  as.Float("lo", 1.0f);
  as.Float("hi", 2.0f);
  as.Int("seven", 7);
  Variable& ri = as.Int("ri", 0);
  Variable& big = as.Int("bigi", 0);
  Variable& rf = as.Float("rf", 0);
  // The clamp opcodes take the two bounds first and change the third operand in place: 5 within 1
  // to 2 becomes 2, and -3 within 0 to 4 becomes 0.
  Variable& clamped = as.Float("clamped", 5.0f);
  Variable& clampedInt = as.Int("clampedInt", -3);
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      cfti x ri
      cfti big bigi
      citf seven rf
      clampf lo hi clamped
      clampi 0 4 clampedInt
      rts)");
  EXPECT_EQ(Run(f), "");
  // Conversion truncates toward zero; rounding down would give -3.
  EXPECT_EQ(ri.value.i, -2);
  EXPECT_EQ(big.value.i, INT_MIN);
  EXPECT_EQ(rf.value.f, 7.0f);
  EXPECT_EQ(clamped.value.f, 2.0f);
  EXPECT_EQ(clampedInt.value.i, 0);
}

// A compare instruction, the branch that follows it, and whether that branch must jump.
struct BranchCase {
  const char* compare;
  const char* branch;
  bool taken;
};

TEST_F(VmFixture, ComparesSetFlagsThatBranchesRead) {
  as.Int("one", 1);
  as.Int("min", INT_MIN);
  as.Int("five", 5);
  as.Float("f1", 1.0f);
  as.Float("f2", 2.0f);
  as.Float("nan", std::numeric_limits<float>::quiet_NaN());
  Variable& pooled = as.String("pooled", "abc");
  // `heap` holds the same characters as `pooled` in a text of its own, while `same` holds the very
  // pointer of `pooled`. Equality must therefore hold by content as well as by address.
  Variable& heap = as.Global("heap", context.StringType());
  heap.value.text = context.AllocString(4, "abc");
  Variable& samePointer = as.Global("same", context.StringType());
  samePointer.value.text = pooled.value.text;
  as.String("abd", "abd");
  as.Vector("v1", 1, 2, 3);
  as.Vector("v2", 1, 2, std::numeric_limits<float>::quiet_NaN());
  as.Vector("v3", 1, 2, 4);
  Variable& r = as.Int("r", -1);
  // Read each compare as "second operand against first": `cmpf f2 f1` with blt asks whether 1 < 2.
  // The INT_MIN rows fail if flags come from the sign of a wrapped 32-bit difference, since
  // INT_MIN - 1 wraps to INT_MAX. A NaN operand compares equal, also as one component of a vector.
  // The andi and ori rows show that a result sets the flags against zero: 5 & 1 is 1, so bne
  // jumps; 5 & 2 is 0, so beq jumps.
  const BranchCase cases[] = {
      {"cmpi one min", "blt", true},  // B = INT_MIN below A = 1
      {"cmpi min one", "blt", false},    {"cmpi min one", "bgt", true},
      {"cmpi five five", "beq", true},   {"cmpi one five", "bge", true},
      {"cmpi one five", "ble", false},   {"cmpi five five", "ble", true},
      {"cmpi one five", "bne", true},    {"cmpf nan f1", "beq", true},
      {"cmpf f1 nan", "beq", true},      {"cmpf f2 f1", "blt", true},
      {"cmpf f1 f2", "bgt", true},       {"cmps pooled same", "beq", true},
      {"cmps pooled heap", "beq", true}, {"cmps abd pooled", "blt", true},
      {"cmps pooled abd", "bgt", true},  {"cmpv v1 v2", "beq", true},
      {"cmpv v1 v3", "beq", false},      {"andi five one r", "bne", true},
      {"andi five 2 r", "beq", true},    {"ori min one r", "blt", true},
  };
  int n = 0;
  for (const BranchCase& c : cases) {
    SCOPED_TRACE(std::string(c.compare) + " " + c.branch);
    // Falling through stores 0 and jumping stores 1, so r tells which way the branch went. This
    // also overwrites what the andi and ori rows put in r.
    const std::string code =
        std::string(c.compare) + "\n " + c.branch + " yes\n imove 0 r\n rts\n yes: imove 1 r\n rts";
    FunctionRecord& f = as.Function(("b" + std::to_string(n++)).c_str(), {}, {}, code.c_str());
    // A failed run would leave r as the row before set it, so the check below would mean nothing
    // and the test stops.
    ASSERT_EQ(Run(f), "");
    EXPECT_EQ(r.value.i, c.taken ? 1 : 0);
  }
}

TEST_F(VmFixture, SizeofCountsVectorsAndElements) {
  Variable& vectors = as.Global("vectors", context.VectorType(), 0, 4);
  as.Global("ints", context.IntType(), 0, 5);
  Variable& nv = as.Int("nv", 0);
  Variable& ni = as.Int("ni", 0);
  FunctionRecord& f = as.Function("f", {}, {}, "sizeof vectors nv\n sizeof ints ni\n rts");
  EXPECT_EQ(Run(f), "");
  // For an array of vectors dim1 is 3, the floats in one vector, so sizeof cannot answer from it;
  // it must still report the 4 vectors.
  EXPECT_EQ(vectors.dim1, 3);
  EXPECT_EQ(nv.value.i, 4);
  EXPECT_EQ(ni.value.i, 5);
}

TEST_F(VmFixture, PairAndTripleOpcodesAdvanceSixteenWhateverTheLengthField) {
  as.Int("a", 41);
  as.Int("b", 1);
  Variable& r = as.Int("r", 0);
  // The `len` values go into the instructions' length fields. Stepping by 4 would land inside the
  // move, and by 300 beyond this short program. Reaching 43 takes all three steps: 41 moved, 1
  // added, then the increment.
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      move a r len=4
      addi r b r len=300
      inc r
      rts)");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(r.value.i, 43);
}

TEST_F(VmFixture, VectorOpcodes) {
  as.Vector("x", 1, 2, 3);
  as.Vector("y", 4, 5, 6);
  Variable& sum = as.Global("sum", context.VectorType());
  Variable& cross = as.Global("cross", context.VectorType());
  Variable& scaled = as.Global("scaled", context.VectorType());
  Variable& dot = as.Float("dot", 0);
  Variable& component = as.Float("component", 0);
  as.Float("two", 2);
  // Sources come before the destination. The order of the last two lines matters for `sum`: addv
  // gives (5, 7, 9), ifv reads the 9 at index 2, and itv then replaces the 5 at index 0 with 2.
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      addv x y sum
      crossv x y cross
      scalev x two scaled
      dotv x y dot
      ifv sum component #2
      itv two sum #0
      rts)");
  EXPECT_EQ(Run(f), "");
  const auto v = [](Variable& var) { return static_cast<const float*>(var.value.p); };
  EXPECT_EQ(v(sum)[0], 2.0f);
  EXPECT_EQ(v(sum)[2], 9.0f);
  // The cross product of (1, 2, 3) and (4, 5, 6) is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4), which is
  // (-3, 6, -3). The dot product is 4 + 10 + 18 = 32.
  EXPECT_EQ(v(cross)[0], -3.0f);
  EXPECT_EQ(v(cross)[1], 6.0f);
  EXPECT_EQ(v(cross)[2], -3.0f);
  EXPECT_EQ(v(scaled)[1], 4.0f);
  EXPECT_EQ(dot.value.f, 32.0f);
  EXPECT_EQ(component.value.f, 9.0f);
}

// One instruction, run on freshly reset storage, with the error it must give and the value `got`
// must hold afterwards.
struct ComponentCase {
  const char* code;
  const char* error;
  float got;  // -1: nothing read
};

// A vector's value word points at its three floats, an array of vectors' at
// three per vector; an index past them must neither read nor write the
// storage that lies behind.
TEST_F(VmFixture, VectorComponentIndexesStayInsideTheirVectors) {
  // ftv and itv write a component, ffv and ifv read one. `lone` has indexes 0 to 2; `pair` has 2 *
  // 3 floats, so 5 is its last index and 6 is refused. The forms with an immediate `#n` report no
  // error for an index outside, but must still do nothing: `ifv lone got #5` leaves got at -1.
  const ComponentCase cases[] = {
      {"ftv value lone 2", "", -1},
      {"ffv lone got 2", "", 3},
      {"ftv value lone 3", "Array index out of range", -1},
      {"ftv value lone 5", "Array index out of range", -1},
      {"ftv value lone 8", "Array index out of range", -1},
      {"ffv lone got 3", "Array index out of range", -1},
      {"ffv lone got 8", "Array index out of range", -1},
      {"ftv value lone -1", "Array index out of range", -1},
      {"ftv value pair 5", "", -1},
      {"ffv pair got 5", "", 15},
      {"ftv value pair 6", "Array index out of range", -1},
      {"ffv pair got 17", "Array index out of range", -1},
      {"itv value lone #3", "", -1},
      {"itv value lone #8", "", -1},
      {"ifv lone got #1", "", 2},
      {"ifv lone got #5", "", -1},
      {"itv value pair #5", "", -1},
  };
  Variable& lone = as.Vector("lone", 1, 2, 3);
  Variable& pair = as.Global("pair", context.VectorType(), 0, 2);
  Variable& after = as.Vector("after", 7, 8, 9);
  as.Float("value", 0.5f);
  Variable& got = as.Float("got", -1);
  Variable* const records[] = {&lone, &pair, &after};
  // The addresses are noted before the first row, so that a stray write into a variable's value
  // word, and not just into its floats, is noticed after each run.
  void* const storage[] = {lone.value.p, pair.value.p, after.value.p};
  int number = 0;
  for (const ComponentCase& c : cases) {
    SCOPED_TRACE(c.code);
    auto* xyz = static_cast<float*>(lone.value.p);
    xyz[0] = 1;
    xyz[1] = 2;
    xyz[2] = 3;
    auto* six = static_cast<float*>(pair.value.p);
    // The floats become 10 to 15, which is why `ffv pair got 5` reads 15. Since every row resets
    // them, the check after the loop sees only the last row's write: `itv value pair #5` has to
    // stay last for pair[5] to read 0.5.
    for (int n = 0; n < 6; ++n) six[n] = static_cast<float>(10 + n);
    got.value.f = -1;
    const std::string name = "f" + std::to_string(number++);
    const std::string code = std::string(c.code) + "\n rts";
    FunctionRecord& f = as.Function(module->Pool().Intern(name.c_str()), {}, {}, code.c_str());
    EXPECT_EQ(Run(f), c.error);
    EXPECT_EQ(got.value.f, c.got);
    context.ClearErrorFlag();
    // This stops the test at once, because the reads below and the next row's resets go through
    // these pointers.
    for (int n = 0; n < 3; ++n) ASSERT_EQ(records[n]->value.p, storage[n]);
    const auto* rest = static_cast<const float*>(after.value.p);
    EXPECT_EQ(rest[0], 7.0f);
    EXPECT_EQ(rest[1], 8.0f);
    EXPECT_EQ(rest[2], 9.0f);
  }
  // The in-range cases landed where they belong.
  EXPECT_EQ(static_cast<const float*>(pair.value.p)[5], 0.5f);
}

TEST_F(VmFixture, ArrayElementsCopyByKindAndRefuseIndexesOutside) {
  Variable& ints = as.Global("ints", context.IntType(), 0, 3);
  Variable& texts = as.Global("texts", context.StringType(), 0, 2);
  as.String("hello", "hello");
  Variable& got = as.Int("got", 0);
  Variable& text = as.Global("text", context.StringType());
  // ctv stores into an element and cfv loads from one, with the index last in both. The text
  // element must work through the same opcodes as the int element.
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      ctv 9 ints 2
      cfv ints got 2
      ctv hello texts 1
      cfv texts text 1
      rts)");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(static_cast<int32_t*>(ints.value.p)[2], 9);
  EXPECT_EQ(got.value.i, 9);
  EXPECT_STREQ(text.value.text, "hello");
  EXPECT_STREQ(static_cast<const char**>(texts.value.p)[1], "hello");

  // Index 3 is one past the last of three elements; -1 lies before the first. Loads and stores
  // both check.
  FunctionRecord& outside = as.Function("outside", {}, {}, "cfv ints got 3\n rts");
  EXPECT_EQ(Run(outside), "Array index out of range");
  FunctionRecord& negative = as.Function("negative", {}, {}, "ctv 1 ints -1\n rts");
  EXPECT_EQ(Run(negative), "Array index out of range");
}

TEST_F(VmFixture, MoveaAdoptsWholeArraysAndRefusesToResizeMembers) {
  Class& holder = NewClass("Holder");
  MemberVariable* items = Member(holder, context.IntType(), 0, 3, "items");
  Instance* instance = context.CreateClassInstance(holder, false);
  Ref("obj", holder).value.p = instance;
  Variable& five = as.Global("five", context.IntType(), 0, 5);
  Variable& whole = as.Global("whole", context.IntType(), 0, 2);
  // The member's offset is multiplied by 4 to give its byte position within the instance.
  auto* member =
      static_cast<char*>(ScriptContext::GetVarPtrAtOffset(*instance, items->offset * 4u));
  void* before = nullptr;
  // The cell's 8 bytes are taken as the array pointer, which assumes 64-bit pointers. Copying them
  // avoids any demand on the cell's alignment.
  std::memcpy(&before, member, 8);

  // The source has five elements and the member three, so the move would need a resize. It must
  // fail and leave the member's pointer as it was.
  FunctionRecord& resize = as.Function("resize", {}, {}, "movea five obj.items\n rts");
  EXPECT_EQ(Run(resize), "Attempt to resize instanced array");
  void* after = nullptr;
  std::memcpy(&after, member, 8);
  EXPECT_EQ(after, before);

  FunctionRecord& adopt = as.Function("adopt", {}, {}, "movea five whole\n rts");
  EXPECT_EQ(Run(adopt), "");
  EXPECT_EQ(whole.dim1, 5);
  EXPECT_EQ(whole.value.p, five.value.p);
  // After the move both globals point at the same storage, not at two copies. Clearing this one
  // leaves `five` as the only global naming it at teardown.
  whole.value.p = nullptr;
  instance->Release();
}

// Adds a class whose instances have a WeakPtrBase part, and with it a tracker that managed
// references count on.
struct ManagedFixture : VmFixture {
  // The initializer runs after the VmFixture base is constructed, which the call relies on.
  ManagedTestClass& cls = NewManagedClass("Thing");

  // The cast gives null for an instance without a WeakPtrBase part and the result is used
  // unchecked, so pass only live instances of a managed class.
  WeakPtrTracker* TrackerOf(Instance* instance) {
    return dynamic_cast<WeakPtrBase*>(instance)->Tracker();
  }
};

TEST_F(ManagedFixture, ManagedMovesAndComparesCountTrackers) {
  Instance* first = context.CreateClassInstance(cls, false);
  Instance* second = context.CreateClassInstance(cls, false);
  Variable& plain1 = as.Global("plain1", &cls, kVarOwned);
  Variable& plain2 = as.Global("plain2", &cls, kVarOwned);
  plain1.value.p = first;
  plain2.value.p = second;
  Variable& m1 = Ref("m1", cls);
  Variable& m2 = Ref("m2", cls);
  Variable& back = as.Global("back", &cls, kVarOwned);
  Variable& r = as.Int("r", 0);
  // The m cells hold trackers, the plain ones instance pointers. m2 first takes second's tracker,
  // then movem makes it give that up for first's. movefm turns the tracker back into an instance
  // pointer, and cmpcm compares an instance pointer with a tracker. Either bne skips the imove,
  // leaving r at 0.
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      movetm plain1 m1
      movetm plain2 m2
      movem m1 m2
      movefm m2 back
      cmpm m1 m2
      bne wrong
      cmpcm plain1 m2
      bne wrong
      imove 1 r
  wrong:
      rts)");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(r.value.i, 1);
  EXPECT_EQ(back.value.p, first);
  EXPECT_EQ(m1.value.p, TrackerOf(first));
  EXPECT_EQ(m2.value.p, TrackerOf(first));
  // The instance's own reference plus m1 and m2; second's tracker lost m2's.
  EXPECT_EQ(TrackerOf(first)->Count(), 3);
  EXPECT_EQ(TrackerOf(second)->Count(), 1);

  // The instances die here while m1 and m2 still hold first's tracker, which has to outlive its
  // instance for the next program.
  second->Release();
  first->Release();
  FunctionRecord& dead = as.Function("dead", {}, {}, "movefm m1 back\n rts");
  // A non-null value goes in first, so the null seen after the run can only have come from movefm.
  back.value.p = plain2.value.p;
  EXPECT_EQ(Run(dead), "");
  EXPECT_EQ(back.value.p, nullptr) << "a reference to a dead instance reads null";
  auto* tracker = static_cast<WeakPtrTracker*>(m1.value.p);
  // The instance's own reference went with it: 3 - 1 leaves those of m1 and m2.
  EXPECT_EQ(tracker->Count(), 2);
}

TEST_F(ManagedFixture, ReleaseClearsOneReferenceOrAnArrayOfThem) {
  Variable& refs = Ref("refs", cls, 0, 3);
  refs.flags |= kVarStaticArray;
  Variable& single = Ref("single", cls);
  Instance* instances[3];
  // The array's storage is a row of tracker pointers, one per reference, so the test can fill the
  // cells directly.
  auto* cells = static_cast<WeakPtrTracker**>(refs.value.p);
  for (int n = 0; n < 3; ++n) {
    instances[n] = context.CreateClassInstance(cls, false);
    WeakPtrTracker::Acquire(cells[n], dynamic_cast<WeakPtrBase*>(instances[n]));
  }
  WeakPtrTracker::Acquire(*reinterpret_cast<WeakPtrTracker**>(&single.value.p),
                          dynamic_cast<WeakPtrBase*>(instances[0]));
  // The three are the instance's own reference, cells[0] and `single`.
  EXPECT_EQ(TrackerOf(instances[0])->Count(), 3);
  FunctionRecord& f = as.Function("f", {}, {}, "release refs #3\n release single\n rts");
  EXPECT_EQ(Run(f), "");
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(cells[n], nullptr);
    // Only the instance's own reference is left. For instances[0] that takes both release
    // instructions, since `single` held it too.
    EXPECT_EQ(TrackerOf(instances[n])->Count(), 1);
    instances[n]->Release();
  }
  EXPECT_EQ(single.value.p, nullptr);
}

TEST_F(ManagedFixture, PushedManagedReferenceIsCountedUntilPoppedOrTheThreadEnds) {
  Instance* instance = context.CreateClassInstance(cls, false);
  Variable& ref = Ref("ref", cls);
  WeakPtrTracker::Acquire(*reinterpret_cast<WeakPtrTracker**>(&ref.value.p),
                          dynamic_cast<WeakPtrBase*>(instance));
  WeakPtrTracker* tracker = TrackerOf(instance);
  as.Int("zero", 0);
  as.Int("count", 0);
  FunctionRecord& balanced = as.Function("balanced", {}, {}, "pushc ref #1\n popc ref #1\n rts");
  EXPECT_EQ(Run(balanced), "");
  // The push adds a reference and the pop gives one back, so the count returns to two: the
  // instance's own and that of `ref`.
  EXPECT_EQ(tracker->Count(), 2);
  EXPECT_EQ(ref.value.p, tracker);
  // The division ends the thread with the reference still pushed and no pop to come. Without
  // cleanup at the thread's end the count would stay at 3.
  FunctionRecord& stopped =
      as.Function("stopped", {}, {}, "pushc ref #1\n divi count zero count\n rts");
  EXPECT_EQ(Run(stopped), "Division by zero");
  EXPECT_EQ(tracker->Count(), 2) << "the ended thread gave the pushed reference back";
  instance->Release();
}

TEST_F(VmFixture, OperandsWithoutAddressLeaveTheInstructionWithoutEffect) {
  Class& holder = NewClass("Holder");
  Member(holder, context.IntType(), 0, 1, "x");
  Member(holder, context.IntType(), 0, 2, "pair");
  Ref("missing", holder);  // null instance
  as.Int("a", 3);
  Variable& r = as.Int("r", 0);
  // Each line before the imove names a member through the null reference. None of them may end the
  // thread, not even the pop, so r reaches 1.
  FunctionRecord& f = as.Function("f", {}, {}, R"(
      move a missing.x
      addi a a missing.x
      clampi a missing.x r
      cmpi a missing.x
      inc missing.x
      release missing.x
      push missing.pair #2
      pop missing.pair #2
      pushs missing.x #1
      imove 1 r
      rts)");
  EXPECT_EQ(Run(f), "");
  EXPECT_EQ(r.value.i, 1);
}

TEST_F(VmFixture, PushedBlocksComeBackAndPoppedTextCopiesAreFreed) {
  Variable& i = as.Int("i", 7);
  Variable& s = as.Global("s", context.StringType());
  context.AssignString("heap text", &s.value.text, true);
  Variable& v = as.Vector("v", 1, 2, 3);
  Variable& words = as.Global("words", context.IntType(), 0, 3);
  static_cast<int32_t*>(words.value.p)[2] = 5;
  // Blocks come off in the reverse order of their pushes; the pushp and popp pair runs on top of
  // the block still held for `i`. The three writes in the middle replace 7, 5 and 2.0 with 0, so
  // the values checked below can only have come from the pops.
  FunctionRecord& g = as.Function("g", {}, {}, R"(
      push i #1
      pushs s #1
      pushv v #1
      push words #3
      imove 0 i
      ctv 0 words 2
      itv 0 v #1
      pop words #3
      popv v #1
      pops s #1
      pushp i #1
      popp i #1
      pop i #1
      rts)");
  // Taken after the setup, so that only what the program frees is counted.
  const uint32_t before = FreeListTotal();
  EXPECT_EQ(Run(g), "");
  EXPECT_EQ(i.value.i, 7);
  EXPECT_STREQ(s.value.text, "heap text");
  EXPECT_EQ(static_cast<float*>(v.value.p)[1], 2.0f);
  EXPECT_EQ(static_cast<int32_t*>(words.value.p)[2], 5);
  EXPECT_EQ(FreeListTotal(), before + 1) << "the pushed copy is freed once by its pop";

  FunctionRecord& unpopped = as.Function("unpopped", {}, {}, "pushs s #1\n rts");
  EXPECT_EQ(Run(unpopped), "");
  // A copy that takes the one freed block and returns it leaves the total level; a copy left
  // behind would show as one fewer.
  EXPECT_EQ(FreeListTotal(), before + 1) << "the return gave back the copy it left pushed";
}

TEST_F(VmFixture, MismatchedPopAndOverfullStackStopWithoutTouchingMemory) {
  as.Int("i", 1);
  as.Global("big", context.IntType(), 0, 4000);
  // A block can be popped only by the kind of pop that matches its push. A mismatch gives the same
  // error as an empty stack.
  FunctionRecord& underflow = as.Function("underflow", {}, {}, "push i #1\n pops i #1\n rts");
  EXPECT_EQ(Run(underflow), "Stack underflow");
  FunctionRecord& empty = as.Function("empty", {}, {}, "pop i #1\n rts");
  EXPECT_EQ(Run(empty), "Stack underflow");
  // Each round pushes 4000 ints, 16000 bytes, and pops nothing, so the loop can end only through
  // the error.
  FunctionRecord& overflow = as.Function("overflow", {}, {}, R"(
  again:
      push big #4000
      jump again)");
  EXPECT_EQ(Run(overflow), "Stack overflow");
}

// A text push or pop on a cell that holds no text never takes the cell's
// bits for a text: the push carries empty texts, the pop into such a cell
// is a mismatched block and leaves the cell as it was.
TEST_F(VmFixture, TextPushAndPopOnACellThatHoldsNoTextReadNoBitsAsText) {
  Variable& text = as.String("text", "kept text");
  Variable& words = as.Global("words", context.IntType(), 0, 4);
  // Non-zero patterns in every word, so that a pop writing into the cells shows in the comparison
  // after each run.
  const int32_t bits[4] = {0x13572468, 0x24681357, 0x0BADF00D, 0x600DF00D};
  Class& cls = NewClass("Holder");
  Variable& ref = Ref("ref", cls);
  Instance* instance = context.CreateClassInstance(cls, false);
  ref.value.p = instance;
  struct Case {
    const char* program;
    const char* error;
  };
  const Case cases[] = {
      {"pushs words #1\n pops text #1\n rts", ""},
      {"pushs ref #1\n pops text #1\n rts", ""},
      {"pushs text #1\n pops words #1\n rts", "Stack underflow"},
      {"pushs text #1\n pops ref #1\n rts", "Stack underflow"},
  };
  int n = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.program);
    // The rows that succeed leave `text` empty, so it gets its content back before every row.
    context.AssignString("kept text", &text.value.text, true);
    std::memcpy(words.value.p, bits, sizeof bits);
    FunctionRecord& f = as.Function(("t" + std::to_string(n++)).c_str(), {}, {}, each.program);
    EXPECT_EQ(Run(f), each.error);
    EXPECT_EQ(std::memcmp(words.value.p, bits, sizeof bits), 0);
    EXPECT_EQ(ref.value.p, instance);
    const char* now = text.value.text;
    // A row without an error has popped an empty text, for which null and "" both count. A failed
    // row must leave the old content.
    EXPECT_STREQ(now != nullptr ? now : "", *each.error == 0 ? "" : "kept text");
  }
  // The reference is cleared before its instance is deleted, so the global never points at a dead
  // one.
  ref.value.p = nullptr;
  context.DeleteInstance(instance, false);
}

// A push or pop moves at most what the operand's storage holds, whatever
// count the instruction gives: a block from one instance's member, passed
// through a local of the same type, lands in another instance's member and
// leaves the member after it as it was.
TEST_F(VmFixture, PushAndPopCountsAreBoundedByTheOperandsStorage) {
  struct Case {
    const char* push;
    const char* pop;
    VarType* type;
  };
  const Case cases[] = {
      {"push", "pop", context.IntType()},
      {"push", "pop", context.FloatType()},
      {"pushs", "pops", context.StringType()},
      {"pushv", "popv", context.VectorType()},
  };
  // 0 must move nothing and 1 is exactly what the operand holds. 2 and 0x7FFF ask for more and
  // must act like 1.
  const int16_t counts[] = {0, 1, 2, 0x7FFF};
  int n = 0;
  for (const Case& each : cases) {
    const std::string suffix = std::to_string(n++);
    Class& cls = NewClass(("Holder" + suffix).c_str());
    Member(cls, each.type, 0, 1, "value");
    // Declared after `value` so that a pop writing too much would change it; its 222 in the target
    // is checked after each run.
    Member(cls, context.IntType(), 0, 1, "next");
    Variable& from = Ref(("from" + suffix).c_str(), cls);
    Variable& to = Ref(("to" + suffix).c_str(), cls);
    for (const int16_t count : counts) {
      SCOPED_TRACE(std::string(each.push) + " #" + std::to_string(count));
      Instance* source = context.CreateClassInstance(cls, false);
      Instance* target = context.CreateClassInstance(cls, false);
      from.value.p = source;
      to.value.p = target;
      void* sourceValue = source->FindVarPtr("value");
      if (each.type == context.StringType()) {
        context.AssignString("moved text", static_cast<const char**>(sourceValue), true);
      } else {
        const float components[3] = {1.5f, 2.5f, 3.5f};
        // Only bytes are compared later, so the int member can carry the bits of 1.5f. A vector
        // takes all 12 bytes, the others the first 4.
        std::memcpy(sourceValue, components, each.type == context.VectorType() ? 12u : 4u);
      }
      *static_cast<int32_t*>(source->FindVarPtr("next")) = 111;
      *static_cast<int32_t*>(target->FindVarPtr("next")) = 222;
      const size_t valueBytes = each.type == context.VectorType() ? 12 : 4;
      char before[12];
      // With count 0 the target must still equal this snapshot; otherwise it must equal the
      // source.
      std::memcpy(before, target->FindVarPtr("value"), valueBytes);
      const std::string name = "move" + suffix + "_" + std::to_string(count);
      // For ints and count 2 this reads `push from0.value #2`, `pop local #2`, `push local #2`,
      // `pop to0.value #2`. The value thus passes the bound four times, for members and a local
      // alike.
      const std::string program = std::string(each.push) + " from" + suffix + ".value #" +
                                  std::to_string(count) + "\n " + each.pop + " local #" +
                                  std::to_string(count) + "\n " + each.push + " local #" +
                                  std::to_string(count) + "\n " + each.pop + " to" + suffix +
                                  ".value #" + std::to_string(count) + "\n rts";
      FunctionRecord& move = as.Function(name.c_str(), {}, {{"local", each.type}},
                                         program.c_str(), nullptr, kFuncScript | kFuncReleaseLocals);
      EXPECT_EQ(Run(move), "");
      EXPECT_EQ(*static_cast<int32_t*>(target->FindVarPtr("next")), 222);
      const void* targetValue = target->FindVarPtr("value");
      // Texts are compared by content, as the target may hold its own copy at another address.
      if (each.type == context.StringType()) {
        const char* text = *static_cast<const char* const*>(targetValue);
        EXPECT_STREQ(text != nullptr ? text : "", count == 0 ? "" : "moved text");
      } else {
        EXPECT_EQ(std::memcmp(targetValue, count == 0 ? before : sourceValue, valueBytes), 0);
      }
      context.DeleteInstance(source, false);
      context.DeleteInstance(target, false);
      from.value.p = nullptr;
      to.value.p = nullptr;
    }
  }
}

}  // namespace
}  // namespace zrn
