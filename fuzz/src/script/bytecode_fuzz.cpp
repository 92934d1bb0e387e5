// Arbitrary bytes decoded into a small function and run on a script thread
// with a low time limit, then the threads it left are resumed and the
// context torn down. The decoder keeps to what the code generator promises:
// valid opcodes, each instruction's real length, operands of the kinds the
// opcode reads and writes, jump targets on instruction starts, call sites
// and classes from the fixture's tables. Everything else comes from the
// input: opcodes, operand choices, immediates, register masks, indexes.
//
// Deleting is left out: plain references to a deleted instance dangle by the
// language's design, so its runs would only find the fixture's own misuse.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/script/vm/script_context.h"
#include "src/system/static_buffer.h"

namespace bytecode_fuzz {

namespace {

using namespace zrn;

// Builds a small script module, translates the input into code for its main function, and runs
// that on a thread. Operands are grouped by the kind of value they refer to: Fixture fills one
// list per kind, and Decoder picks from the list that the opcode's row in kShapes names, so a
// random byte still gives an operand of the right kind. Call sites are chosen from tables in the
// same way. The fixture has to be complete before decoding, because the picks are taken modulo the
// list sizes, and its pool holds the finished code. Each run gets a new fixture, so script state
// does not pass from one input to the next.
enum Category { kI, kF, kS, kV, kC, kM, kT, kA, kSA, kCategoryCount };

// Instances are tracked so that every one the input creates is released.
class TrackedClass : public Class {
 public:
  TrackedClass(const char* name, ScriptModule* module, uint16_t index)
      : Class(name, module, index, nullptr, sizeof(ManagedInstance)) {
    AddFlags(kTypeManaged);
  }
  Instance* ConstructInstance(void* memory) override {
    Instance* instance = new (memory) ManagedInstance(this);
    live.insert(instance);
    return instance;
  }
  // The pointer leaves the set before the base class destroys the instance, so live holds no
  // instance that is already gone. The fixture's destructor depends on this.
  void DestroyInstance(Instance* instance) override {
    live.erase(instance);
    Class::DestroyInstance(instance);
  }
  std::unordered_set<Instance*> live;
};

void NativeHandler(void** arguments, Variable*) {
  // Counts on in the wrapping arithmetic the machine's own increments use.
  uint32_t value = 0;
  std::memcpy(&value, arguments[0], 4);
  value += 1;
  std::memcpy(arguments[0], &value, 4);
}

// Shared by all runs, so the entry point sets it back to zero each time; the same input then sees
// the same times.
uint64_t gClock = 0;
// Every read finds the limit passed, so a runaway loop stops at its first
// look at the clock.
uint64_t ReadClock(void*) {
  gClock += 1000;
  return gClock;
}

class Code {
 public:
  // Adds the 4-byte instruction word. length is the size of the whole instruction, operands
  // included, and the caller has to add the rest itself, with Put calls or PadTo.
  void Word(uint8_t opcode, uint32_t length, int16_t imm) {
    Put32(EncodeInstruction(opcode, length, imm));
  }
  void Put16(uint16_t value) { Put(&value, 2); }
  void Put32(uint32_t value) { Put(&value, 4); }
  // Stores the address itself, not what it points to.
  void Put64(const void* pointer) { Put(&pointer, 8); }
  // Only ever grows the code: when it already has this size or more, nothing happens.
  void PadTo(uint32_t size) {
    while (bytes_.size() < size) bytes_.push_back(0);
  }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  // The function's code becomes a copy of these bytes in pool, its size known.
  void InstallIn(FunctionRecord& function, IStaticBuffer& pool) const {
    // The pool gets its own copy, so this Code may be a temporary that dies right after the call.
    function.code = pool.AllocCopy(Size(), bytes_.data());
    function.codeBytes = Size();
  }

 private:
  void Put(const void* data, size_t size) {
    const auto* from = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
  }
  std::vector<uint8_t> bytes_;
};

struct Fixture {
  // Declared before module, whose initializer calls into it. As the first member it is also
  // destroyed last, after the operand lists and the sites.
  ScriptContext context{CreateStaticBuffer(1 << 16, false)};
  ScriptModule* module = context.CreateModule("Fuzz", nullptr, 1 << 18);
  TrackedClass* cls = nullptr;
  std::vector<uint16_t> operands[kCategoryCount];
  FunctionRecord* main = nullptr;
  struct Site {
    uint16_t index;
    Category instance;  // kCategoryCount: none
    std::vector<Category> params;
  };
  // Script functions for call and tcall, internal natives for icall; the
  // native calls take either (none is linked).
  std::vector<Site> scriptSites;
  std::vector<Site> internalSites;

  // Makes a module variable and enters it in the operand list of its category. The order of calls
  // matters within a category, since the constructor later takes c0, c1 and m0 by their position
  // in the lists.
  Variable* Global(Category category, VarType* type, uint32_t flags, uint16_t count) {
    Variable* variable = module->NewVariable(type, flags | kVarModule, count, true, "g");
    // Arrays get separate storage from the pool, count times the size of one value, which is then
    // cleared. Vectors are left out, as their count does not make them a static array.
    if (count > 1 && type->Kind() != kKindVector) {
      variable->flags |= kVarStaticArray;
      variable->value.p = module->Pool().Alloc(count * type->ValueSize());
      VarType::ClearValue(*variable, nullptr);
    }
    module->Globals().push_back(variable);
    operands[category].push_back(module->Operands().AddDirect(*variable));
    return variable;
  }
  // For variables the context owns, such as its registers: they become operands but are not added
  // to the module's globals.
  void Bind(Category category, Variable& variable) {
    operands[category].push_back(module->Operands().AddDirect(variable));
  }
  MemberVariable* Member(VarType* type, uint32_t flags, uint16_t count, const char* name) {
    // The downcast holds only because kVarMember is among the flags; the same call without it
    // makes a plain variable.
    auto* member = static_cast<MemberVariable*>(
        module->NewVariable(type, flags | kVarMember, count, false, name));
    if (count > 1) member->flags |= kVarStaticArray;
    cls->AddVariable(member);
    return member;
  }
  // The record goes to the owner class or, without one, to the module's function list. Call sites
  // refer to functions by number, so the order of these calls is part of the setup. Parameters are
  // the first entries of locals.
  FunctionRecord* Function(const char* name, std::vector<Variable*> locals, uint8_t params,
                           uint32_t flags, Class* owner) {
    auto* function = new FunctionRecord();
    function->name = name;
    function->module = module;
    function->flags = flags;
    function->paramCount = params;
    function->locals = std::move(locals);
    function->result = module->NewVariable(context.IntType(), 0, 1, true, name);
    if (owner != nullptr) {
      owner->AddFunction(function);
    } else {
      module->Functions().push_back(function);
    }
    return function;
  }
  Variable* Local(VarType* type, uint16_t count = 1) {
    Variable* local = module->NewVariable(type, kVarLocal, count, true, "l");
    if (count > 1 && type->Kind() != kKindVector) local->flags |= kVarStaticArray;
    return local;
  }

  Fixture() {
    context.SetClock(&ReadClock, nullptr);
    context.SetScriptTimeLimit(1);
    // The type index is taken from the module before the class is added to it, and each class is
    // added before the next index is asked for.
    cls = new TrackedClass(module->Pool().Intern("Fz"), module, module->NextTypeIndex());
    module->AddType(cls);
    auto* enumLike =
        new Class(module->Pool().Intern("En"), module, module->NextTypeIndex(), nullptr, 16);
    enumLike->AddFlags(33);
    module->AddType(enumLike);
    MemberVariable* x = Member(context.IntType(), 0, 1, "x");
    MemberVariable* f = Member(context.FloatType(), 0, 1, "f");
    MemberVariable* s = Member(context.StringType(), 0, 1, "s");
    MemberVariable* v = Member(context.VectorType(), 0, 1, "v");
    MemberVariable* arr = Member(context.IntType(), 0, 4, "arr");
    MemberVariable* m = Member(cls, 0, 1, "m");

    // The values are there for the edge cases: the smallest int with -1 overflows a division, and
    // 0 divides by zero. The floats below add a zero and a NaN for the same reason.
    const int32_t ints[] = {5, -1, std::numeric_limits<int32_t>::min(), 0, 2, 3};
    for (const int32_t value : ints) Global(kI, context.IntType(), 0, 1)->value.i = value;
    const float floats[] = {1.5f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 500.0f};
    for (const float value : floats) Global(kF, context.FloatType(), 0, 1)->value.f = value;
    Global(kS, context.StringType(), 0, 1)->value.text = module->Pool().Intern("abc");
    // One string is interned in the module's pool, this one is assigned through the context, and
    // the next is left as it was made, so string opcodes meet all three.
    context.AssignString("heap", &Global(kS, context.StringType(), 0, 1)->value.text, true);
    Global(kS, context.StringType(), 0, 1);
    const float components[3] = {1, 2, 3};
    std::memcpy(Global(kV, context.VectorType(), 0, 1)->value.p, components, 12);
    Global(kV, context.VectorType(), 0, 1);
    Variable* c0 = Global(kC, cls, kVarOwned, 1);
    Global(kC, cls, kVarOwned, 1);  // stays null: members through it have no address
    Variable* m0 = Global(kM, cls, 0, 1);
    Global(kM, cls, 0, 1);
    Global(kT, context.TypenameType(), 0, 1)->value.p = context.IntType();
    Global(kT, context.TypenameType(), 0, 1);
    Global(kA, context.IntType(), 0, 4);
    Global(kA, context.IntType(), 0, 6);
    Global(kSA, context.StringType(), 0, 3);
    Bind(kI, context.Register('m', 0));
    Bind(kI, context.Register('m', 1));
    Bind(kF, context.Register('f', 0));
    Bind(kS, context.Register('s', 0));
    Bind(kS, context.Register('s', 1));
    Bind(kV, context.Register('v', 0));
    Bind(kC, context.Register('c', 0));

    // A live instance for c0, with m0 referring to the same one through a weak pointer tracker.
    // The tracker takes the WeakPtrBase part of the instance, hence the dynamic_cast.
    Instance* instance = context.CreateClassInstance(*cls, false);
    c0->value.p = instance;
    WeakPtrTracker::Acquire(*reinterpret_cast<WeakPtrTracker**>(&m0->value.p),
                            dynamic_cast<WeakPtrBase*>(instance));
    // Positions 0 and 1 are the two class globals made above; the context's register was bound
    // after them and is at 2.
    const uint16_t c0Operand = operands[kC][0];
    const uint16_t c1Operand = operands[kC][1];
    OperandTable& table = module->Operands();
    // Members reached through c0 have a live instance behind them. The last two go through c1,
    // which starts as null, so the null path is also among the choices.
    operands[kI].push_back(table.AddMember(c0Operand, x->offset, *x));
    operands[kF].push_back(table.AddMember(c0Operand, f->offset, *f));
    operands[kS].push_back(table.AddMember(c0Operand, s->offset, *s));
    operands[kV].push_back(table.AddMember(c0Operand, v->offset, *v));
    operands[kA].push_back(table.AddMember(c0Operand, arr->offset, *arr));
    operands[kM].push_back(table.AddMember(c0Operand, m->offset, *m));
    operands[kI].push_back(table.AddMember(c1Operand, x->offset, *x));
    operands[kS].push_back(table.AddMember(c1Operand, s->offset, *s));

    // The fuzzed function and its locals.
    std::vector<Variable*> locals = {Local(context.IntType()), Local(context.FloatType()),
                                     Local(context.StringType()), Local(context.VectorType()),
                                     Local(context.IntType(), 3)};
    // The local array stays out of the operands: an array reference to the
    // value stack outliving the frame is the code generator's to prevent.
    const Category localCategories[] = {kI, kF, kS, kV};
    // The index given to AddLocal has to match the position in locals. Stopping at 4 leaves out
    // the array at index 4.
    for (uint16_t n = 0; n < 4; ++n) {
      operands[localCategories[n]].push_back(
          table.AddLocal(context.CurrentLocalsLocation(), n, *locals[n]));
    }
    main = Function("main", locals, 0, kFuncScript | kFuncReleaseLocals, nullptr);

    // g(int a, string b): b = b + b; a = a + a.
    std::vector<Variable*> gLocals = {Local(context.IntType()), Local(context.StringType())};
    // It doubles its string and its int, so a call from fuzzed code allocates and releases a
    // string in a frame of its own.
    FunctionRecord* g = Function("g", gLocals, 2, kFuncScript | kFuncReleaseLocals, nullptr);
    const uint16_t ga = table.AddLocal(context.CurrentLocalsLocation(), 0, *gLocals[0]);
    const uint16_t gb = table.AddLocal(context.CurrentLocalsLocation(), 1, *gLocals[1]);
    Code gCode;
    Emit(gCode, kOpAdds, gb, gb, gb);
    Emit(gCode, kOpAddi, ga, ga, ga);
    gCode.Word(kOpRts, 4, 0);
    gCode.InstallIn(*g, module->Pool());

    // Fz::set(int p): this.x = p; also the class's constructor.
    std::vector<Variable*> setLocals = {Local(context.IntType())};
    FunctionRecord* set = Function("set", setLocals, 1, kFuncScript, cls);
    const uint16_t p = table.AddLocal(context.CurrentLocalsLocation(), 0, *setLocals[0]);
    const uint16_t thisOperand = table.AddDirect(*context.This());
    const uint16_t thisX = table.AddMember(thisOperand, x->offset, *x);
    Code setCode;
    // The move reads p and writes this.x. It has just two operands; the final 0 fills the slot
    // that Emit writes in any case.
    Emit(setCode, kOpMove, p, thisX, 0);
    setCode.Word(kOpRts, 4, 0);
    setCode.InstallIn(*set, module->Pool());
    // set is the first function added to the class, so its index is 0.
    cls->SetConstructor(0);

    std::vector<Variable*> nativeLocals = {Local(context.IntType())};
    FunctionRecord* native = Function("native", nativeLocals, 1, kFuncInternal, nullptr);
    native->code = reinterpret_cast<void*>(&NativeHandler);
    // It gets no code, so a call to it takes the path for a function without a body.
    Function("undefined", {}, 0, kFuncScript, nullptr);

    // Module functions are numbered from 1 in the order they were added: main 1, g 2, native 3,
    // undefined 4. The first site thus lets main call itself. The parameter lists have to match
    // the callee, as g takes an int and a string. Adding a function between these would shift the
    // numbers.
    AddSite(scriptSites, 1, nullptr, 0, kCategoryCount, {});
    AddSite(scriptSites, 2, nullptr, 0, kCategoryCount, {kI, kS});
    AddSite(scriptSites, 1, nullptr, c0Operand, kC, {kI});
    AddSite(scriptSites, 1, nullptr, c1Operand, kC, {kI});
    AddSite(scriptSites, 1, cls, operands[kM][0], kM, {kI});
    AddSite(scriptSites, 4, nullptr, 0, kCategoryCount, {});
    AddSite(internalSites, 3, nullptr, 0, kCategoryCount, {kI});
  }

  ~Fixture() {
    // Works on a copy, because a release that destroys an instance erases it from live and would
    // upset a loop over the set itself. The test before each release skips instances that went
    // away with an earlier one. The context is still alive here, as members are destroyed after
    // this body.
    const std::vector<Instance*> remaining(cls->live.begin(), cls->live.end());
    for (Instance* instance : remaining) {
      if (cls->live.contains(instance)) instance->Release();
    }
  }

  void AddSite(std::vector<Site>& list, uint16_t number, Class* owner, uint16_t instanceOperand,
               Category instance, std::vector<Category> params) {
    CallSiteRecord site;
    site.module = module;
    site.function = number;
    site.cls = owner;
    // Stored one higher than the operand's index, so that 0 can mean no instance: operand 0 is
    // stored as 1.
    site.instanceOperand =
        instance == kCategoryCount ? 0 : static_cast<uint16_t>(instanceOperand + 1);
    const int32_t index = module->AddCallSite(site);
    // The index is kept with the parameter kinds, so the decoder can write the call's immediate
    // and pick a fitting operand for each argument.
    list.push_back({static_cast<uint16_t>(index), instance, std::move(params)});
  }

  // Always adds 16 bytes: the word, then three operand slots of 4 bytes, each a 16-bit index
  // followed by 16 zero bits.
  static void Emit(Code& code, uint8_t opcode, uint16_t a, uint16_t b, uint16_t c) {
    code.Word(opcode, 16, 0);
    code.Put16(a);
    code.Put16(0);
    code.Put16(b);
    code.Put16(0);
    code.Put16(c);
    code.Put16(0);
  }
};

// Operand kinds per opcode: A, B, C (kCategoryCount: not read).
struct Shape {
  uint8_t opcode;
  Category a;
  Category b;
  Category c;
};

constexpr Category kNone = kCategoryCount;
// An opcode that takes several kinds has a row for each, such as kOpPush for ints and for arrays.
// Unused operands must come last, since Decoder::Emit stops at the first kNone. There are 98 rows
// and the first byte of a record is taken modulo that, so byte 100 gives row 2, kOpWait. Adding or
// moving a row changes what existing inputs decode to.
constexpr Shape kShapes[] = {
    {kOpNop, kNone, kNone, kNone},
    {kOpError1, kNone, kNone, kNone},
    {kOpWait, kF, kNone, kNone},
    {kOpTcall, kNone, kNone, kNone},
    {kOpNcall, kNone, kNone, kNone},
    {kOpNcalli, kNone, kNone, kNone},
    {kOpCall, kNone, kNone, kNone},
    {kOpIcall, kNone, kNone, kNone},
    {kOpRts, kNone, kNone, kNone},
    {kOpNew, kC, kNone, kNone},
    {kOpDebug, kNone, kNone, kNone},
    {kOpImove, kI, kNone, kNone},
    {kOpError12, kNone, kNone, kNone},
    {kOpJump, kNone, kNone, kNone},
    {kOpBge, kNone, kNone, kNone},
    {kOpBgt, kNone, kNone, kNone},
    {kOpBle, kNone, kNone, kNone},
    {kOpBlt, kNone, kNone, kNone},
    {kOpBeq, kNone, kNone, kNone},
    {kOpBne, kNone, kNone, kNone},
    {kOpSkip8, kI, kNone, kNone},
    {kOpRelease, kM, kNone, kNone},
    {kOpInc, kI, kNone, kNone},
    {kOpDec, kI, kNone, kNone},
    {kOpPush, kI, kNone, kNone},
    {kOpPush, kA, kNone, kNone},
    {kOpPushc, kM, kNone, kNone},
    {kOpPushp, kI, kNone, kNone},
    {kOpPushs, kS, kNone, kNone},
    {kOpPushs, kSA, kNone, kNone},
    {kOpPushv, kV, kNone, kNone},
    {kOpPushr, kT, kNone, kNone},
    {kOpPop, kI, kNone, kNone},
    {kOpPop, kF, kNone, kNone},
    {kOpPop, kA, kNone, kNone},
    {kOpPopc, kM, kNone, kNone},
    {kOpPopp, kI, kNone, kNone},
    {kOpPops, kS, kNone, kNone},
    {kOpPops, kSA, kNone, kNone},
    {kOpPopv, kV, kNone, kNone},
    {kOpPopr, kT, kNone, kNone},
    {kOpPairNone, kI, kI, kNone},
    {kOpMove, kI, kI, kNone},
    {kOpMove, kF, kI, kNone},
    {kOpMovec, kC, kC, kNone},
    {kOpMovec, kT, kT, kNone},
    {kOpMoves, kS, kS, kNone},
    {kOpMovev, kV, kV, kNone},
    {kOpMovea, kA, kA, kNone},
    {kOpMovem, kM, kM, kNone},
    {kOpMovefm, kM, kC, kNone},
    {kOpMovetm, kC, kM, kNone},
    {kOpCitf, kI, kF, kNone},
    {kOpCfti, kF, kI, kNone},
    {kOpIfv, kV, kF, kNone},
    {kOpItv, kF, kV, kNone},
    {kOpNoti, kI, kI, kNone},
    {kOpCmpi, kI, kI, kNone},
    {kOpCmpc, kC, kC, kNone},
    {kOpCmpc, kT, kT, kNone},
    {kOpCmpm, kM, kM, kNone},
    {kOpCmpcm, kC, kM, kNone},
    {kOpCmpmc, kM, kC, kNone},
    {kOpCmpf, kF, kF, kNone},
    {kOpCmpv, kV, kV, kNone},
    {kOpCmps, kS, kS, kNone},
    {kOpSizeof, kA, kI, kNone},
    {kOpSizeof, kV, kI, kNone},
    {kOpPairNone60, kI, kI, kNone},
    {kOpClampf, kF, kF, kF},
    {kOpClampi, kI, kI, kI},
    {kOpFfv, kV, kF, kI},
    {kOpFtv, kF, kV, kI},
    {kOpCfv, kA, kI, kI},
    {kOpCfv, kSA, kS, kI},
    {kOpCtv, kI, kA, kI},
    {kOpCtv, kS, kSA, kI},
    {kOpModi, kI, kI, kI},
    {kOpAddi, kI, kI, kI},
    {kOpAddf, kF, kF, kF},
    {kOpAddv, kV, kV, kV},
    {kOpAdds, kS, kS, kS},
    {kOpAndi, kI, kI, kI},
    {kOpOri, kI, kI, kI},
    {kOpEori, kI, kI, kI},
    {kOpLsli, kI, kI, kI},
    {kOpAsri, kI, kI, kI},
    {kOpSubi, kI, kI, kI},
    {kOpSubf, kF, kF, kF},
    {kOpSubv, kV, kV, kV},
    {kOpMuli, kI, kI, kI},
    {kOpMulf, kF, kF, kF},
    {kOpCrossv, kV, kV, kV},
    {kOpScalev, kV, kF, kV},
    {kOpDotv, kV, kV, kF},
    {kOpDivi, kI, kI, kI},
    {kOpDivf, kF, kF, kF},
    {kOpLast, kI, kI, kI},
};
constexpr size_t kShapeCount = sizeof(kShapes) / sizeof(kShapes[0]);
constexpr size_t kMaxInstructions = 64;
constexpr size_t kRecordBytes = 8;

class Decoder {
 public:
  Decoder(Fixture& fixture, const uint8_t* data, size_t size)
      : fixture_(fixture), data_(data), size_(size) {}

  // Each 8-byte record becomes one instruction, up to 64 of them; bytes that do not fill a record
  // are ignored. With 20 bytes there are two instructions and 4 bytes unused. An input under 8
  // bytes leaves just the closing rts.
  Code Decode() {
    const size_t count = std::min(kMaxInstructions, size_ / kRecordBytes);
    // Sizes first, so jumps can land on instruction starts.
    std::vector<uint32_t> offsets;
    uint32_t offset = 0;
    for (size_t n = 0; n < count; ++n) {
      offsets.push_back(offset);
      offset += SizeOf(data_ + n * kRecordBytes);
    }
    // This makes one more offset than there are records, so a jump can also go to the end, and
    // offsets[n + 1] below exists for the last record.
    offsets.push_back(offset);  // the closing rts
    Code code;
    for (size_t n = 0; n < count; ++n) {
      Emit(code, data_ + n * kRecordBytes, offsets, offsets[n]);
      // Emit may write less than SizeOf promised. The zeros bring the code up to the next offset,
      // without which later instructions would not start where jumps expect them.
      code.PadTo(offsets[n + 1]);
    }
    code.Word(kOpRts, 4, 0);
    return code;
  }

 private:
  const Shape& ShapeOf(const uint8_t* record) const { return kShapes[record[0] % kShapeCount]; }
  const Fixture::Site& SiteOf(const uint8_t* record) const {
    const std::vector<Fixture::Site>& list =
        ShapeOf(record).opcode == kOpIcall ? fixture_.internalSites : fixture_.scriptSites;
    return list[record[1] % list.size()];
  }
  uint16_t Pick(Category category, uint8_t choice) const {
    const std::vector<uint16_t>& list = fixture_.operands[category];
    // Every list must have an entry, or this would divide by zero; the fixture fills all nine
    // categories.
    return list[choice % list.size()];
  }
  static uint32_t RoundUp4(uint32_t size) { return (size + 3u) & ~3u; }

  // Has to agree with Emit, which must not write more than this. All results are multiples of 4,
  // because jump distances are counted in 4-byte words.
  uint32_t SizeOf(const uint8_t* record) const {
    const Shape& shape = ShapeOf(record);
    switch (shape.opcode) {
      case kOpTcall:
      case kOpNcall:
      case kOpNcalli:
      case kOpIcall:
        // The word plus 2 bytes per argument: one argument makes 6, rounded up to 8, and two make
        // exactly 8. kOpCall below has 4 more bytes for its mask.
        return RoundUp4(4 + 2 * static_cast<uint32_t>(SiteOf(record).params.size()));
      case kOpCall:
        return RoundUp4(8 + 2 * static_cast<uint32_t>(SiteOf(record).params.size()));
      case kOpNew:
        // Emit writes 34 bytes for this one, and the padding adds the last 2.
        return 36;
      case kOpImove:
        return 12;
      case kOpWait:
        return 8;
      default:
        // Relies on the numeric order of the opcodes: from kOpPairNone on they have room for three
        // operand slots, from kOpSkip8 on for one, and below that for none.
        if (shape.opcode >= kOpPairNone) return 16;
        if (shape.opcode >= kOpSkip8) return 8;
        return 4;
    }
  }

  void Emit(Code& code, const uint8_t* record, const std::vector<uint32_t>& offsets,
            uint32_t here) {
    const Shape& shape = ShapeOf(record);
    const uint32_t length = SizeOf(record);
    // Bytes 4 and 5 of the record, low byte first. The cases below that return early build their
    // immediate from other data.
    auto imm = static_cast<int16_t>(record[4] | record[5] << 8);
    switch (shape.opcode) {
      case kOpJump:
      case kOpBge:
      case kOpBgt:
      case kOpBle:
      case kOpBlt:
      case kOpBeq:
      case kOpBne: {
        // The distance is counted in words from the start of the jump itself: from 24 to 8 it is
        // (8 - 24) / 4 = -4. Code of 64 instructions with at most 36 bytes each stays within 576
        // words, so it fits the 16-bit immediate. A distance of 0 jumps to itself, and the time
        // limit ends such a loop.
        const uint32_t target = offsets[record[1] % offsets.size()];
        code.Word(
            shape.opcode, length,
            static_cast<int16_t>((static_cast<int32_t>(target) - static_cast<int32_t>(here)) / 4));
        return;
      }
      case kOpTcall:
      case kOpNcall:
      case kOpNcalli:
      case kOpCall:
      case kOpIcall: {
        const Fixture::Site& site = SiteOf(record);
        uint16_t bits = site.index;
        // The flags share the immediate with the site's index. Bit 0 of record[2] makes an icall
        // frameless, and the same byte also picks its first argument below.
        if (site.instance == kM) bits |= kImmManaged;
        if (shape.opcode == kOpIcall && (record[2] & 1) != 0) bits |= kImmFrameless;
        code.Word(shape.opcode, length, static_cast<int16_t>(bits));
        if (shape.opcode == kOpCall)
          code.Put32((record[4] | record[5] << 8 | record[6] << 16) & 0xFFFFFu);
        for (size_t n = 0; n < site.params.size(); ++n)
          code.Put16(Pick(site.params[n], record[2 + n]));
        return;
      }
      case kOpNew: {
        // Any type in the module's list can be picked, not just the tracked class.
        code.Word(shape.opcode, length,
                  static_cast<int16_t>(record[1] % fixture_.module->Types().size()));
        code.Put32(0);
        code.Put64(fixture_.module);
        code.Put16(Pick(kC, record[2]));
        code.Put16(0);
        code.Put32(0);
        code.Put32((record[4] | record[5] << 8 | record[6] << 16) & 0xFFFFFu);
        code.Put32(0);
        code.Put16(Pick(kI, record[3]));
        return;
      }
      case kOpImove:
        code.Word(shape.opcode, length, 0);
        code.Put32(
            static_cast<uint32_t>(record[4] | record[5] << 8 | record[6] << 16 | record[7] << 24));
        code.Put16(Pick(kI, record[1]));
        return;
      case kOpWait:
        code.Word(shape.opcode, length, 0);
        // When bit 0 of record[2] is clear, 0 is written in place of a picked operand.
        code.Put16((record[2] & 1) != 0 ? Pick(kF, record[1]) : 0);
        return;
      case kOpPushc:
      case kOpPopc:
      case kOpPushr:
      case kOpPopr:
        // These opcodes and kOpRelease get a fixed immediate instead of the input's. Their
        // operands come from kM and kT, whose entries are all single values and not arrays.
        imm = 1;
        break;
      case kOpRelease:
        imm = 0;
        break;
      default:
        break;
    }
    code.Word(shape.opcode, length, imm);
    const Category categories[3] = {shape.a, shape.b, shape.c};
    for (int n = 0; n < 3; ++n) {
      if (categories[n] == kNone) break;
      // Record bytes 1 to 3 choose the operands. Bytes 4 and 5 are the immediate, so the two
      // choices do not affect each other.
      code.Put16(Pick(categories[n], record[1 + n]));
      code.Put16(0);
    }
  }

  Fixture& fixture_;
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(bytecode_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool silenced = (SetLogsSilenced(true), true);
  (void)silenced;
  gClock = 0;
  // Made after the clock is reset, since its constructor hands ReadClock to the context.
  auto fixture = std::make_unique<Fixture>();
  Decoder(*fixture, data, size).Decode().InstallIn(*fixture->main, fixture->module->Pool());
  // Odd-sized inputs run as code of unknown size does: from its words alone.
  if (size % 2 != 0) fixture->main->codeBytes = 0;
  ScriptContext& context = fixture->context;
  ScriptThread* thread = context.NewThread(false, *fixture->module);
  // Function 1 is main, the first one the fixture added. Threads still waiting after it get three
  // more passes, and leaving this function then destroys the fixture with whatever is left.
  fixture->module->RunFunction(*thread, 1, nullptr, nullptr, nullptr);
  context.EndCurrentThread();
  for (int pass = 0; pass < 3; ++pass) context.ProcessThreads(250.0f, nullptr);
  return 0;
}

}  // namespace bytecode_fuzz
