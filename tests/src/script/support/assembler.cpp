/*
 * Turns a text listing into encoded instruction words and records the variables, functions and
 * call sites it names. Names map to 16-bit operand or call site indexes, and numbers, registers
 * and members get their operands on first use, so assembling also adds entries to the module's
 * tables. A function must be declared before a listing that calls it by name is assembled, and a
 * named site made before a listing that uses it; the called function's code can follow later.
 * Assembly takes two passes, the first fixing sizes and label offsets, the second writing bytes.
 * Errors detected here are thrown as std::invalid_argument.
 */
#include "tests/src/script/support/assembler.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "src/system/static_buffer.h"

namespace zrn::test {
namespace listing {

// The form fixes the byte size in the first pass of Assemble and the operand positions in the
// second, so a new form needs a case in both switches.
enum class Form { kPlain, kWait, kJump, kShort, kPair, kTriple, kImove, kCall, kNew };

struct Mnemonic {
  const char* name;
  uint8_t opcode;
  Form form;
};

// Names stand here without a suffix: Assemble cuts "call.mf" into "call" and "mf" before the
// lookup.
constexpr Mnemonic kMnemonics[] = {
    {"nop", kOpNop, Form::kPlain},        {"wait", kOpWait, Form::kWait},
    {"tcall", kOpTcall, Form::kCall},     {"ncall", kOpNcall, Form::kCall},
    {"ncalli", kOpNcalli, Form::kCall},   {"call", kOpCall, Form::kCall},
    {"icall", kOpIcall, Form::kCall},     {"rts", kOpRts, Form::kPlain},
    {"new", kOpNew, Form::kNew},          {"debug", kOpDebug, Form::kPlain},
    {"imove", kOpImove, Form::kImove},    {"jump", kOpJump, Form::kJump},
    {"bge", kOpBge, Form::kJump},         {"bgt", kOpBgt, Form::kJump},
    {"ble", kOpBle, Form::kJump},         {"blt", kOpBlt, Form::kJump},
    {"beq", kOpBeq, Form::kJump},         {"bne", kOpBne, Form::kJump},
    {"delete", kOpDelete, Form::kShort},  {"release", kOpRelease, Form::kShort},
    {"inc", kOpInc, Form::kShort},        {"dec", kOpDec, Form::kShort},
    {"push", kOpPush, Form::kShort},      {"pushc", kOpPushc, Form::kShort},
    {"pushp", kOpPushp, Form::kShort},    {"pushs", kOpPushs, Form::kShort},
    {"pushv", kOpPushv, Form::kShort},    {"pushr", kOpPushr, Form::kShort},
    {"pop", kOpPop, Form::kShort},        {"popc", kOpPopc, Form::kShort},
    {"popp", kOpPopp, Form::kShort},      {"pops", kOpPops, Form::kShort},
    {"popv", kOpPopv, Form::kShort},      {"popr", kOpPopr, Form::kShort},
    {"move", kOpMove, Form::kPair},       {"movec", kOpMovec, Form::kPair},
    {"moves", kOpMoves, Form::kPair},     {"movev", kOpMovev, Form::kPair},
    {"movea", kOpMovea, Form::kPair},     {"movem", kOpMovem, Form::kPair},
    {"movefm", kOpMovefm, Form::kPair},   {"movetm", kOpMovetm, Form::kPair},
    {"citf", kOpCitf, Form::kPair},       {"cfti", kOpCfti, Form::kPair},
    {"ifv", kOpIfv, Form::kPair},         {"itv", kOpItv, Form::kPair},
    {"noti", kOpNoti, Form::kPair},       {"cmpi", kOpCmpi, Form::kPair},
    {"cmpc", kOpCmpc, Form::kPair},       {"cmpm", kOpCmpm, Form::kPair},
    {"cmpcm", kOpCmpcm, Form::kPair},     {"cmpmc", kOpCmpmc, Form::kPair},
    {"cmpf", kOpCmpf, Form::kPair},       {"cmpv", kOpCmpv, Form::kPair},
    {"cmps", kOpCmps, Form::kPair},       {"sizeof", kOpSizeof, Form::kPair},
    {"clampf", kOpClampf, Form::kTriple}, {"clampi", kOpClampi, Form::kTriple},
    {"ffv", kOpFfv, Form::kTriple},       {"ftv", kOpFtv, Form::kTriple},
    {"cfv", kOpCfv, Form::kTriple},       {"ctv", kOpCtv, Form::kTriple},
    {"modi", kOpModi, Form::kTriple},     {"addi", kOpAddi, Form::kTriple},
    {"addf", kOpAddf, Form::kTriple},     {"addv", kOpAddv, Form::kTriple},
    {"adds", kOpAdds, Form::kTriple},     {"andi", kOpAndi, Form::kTriple},
    {"ori", kOpOri, Form::kTriple},       {"eori", kOpEori, Form::kTriple},
    {"lsli", kOpLsli, Form::kTriple},     {"asri", kOpAsri, Form::kTriple},
    {"subi", kOpSubi, Form::kTriple},     {"subf", kOpSubf, Form::kTriple},
    {"subv", kOpSubv, Form::kTriple},     {"muli", kOpMuli, Form::kTriple},
    {"mulf", kOpMulf, Form::kTriple},     {"crossv", kOpCrossv, Form::kTriple},
    {"scalev", kOpScalev, Form::kTriple}, {"dotv", kOpDotv, Form::kTriple},
    {"divi", kOpDivi, Form::kTriple},     {"divf", kOpDivf, Form::kTriple},
};

}  // namespace listing

namespace {
using listing::Form;
using listing::kMnemonics;
using listing::Mnemonic;

[[noreturn]] void Fail(const std::string& what) {
  throw std::invalid_argument("assembler: " + what);
}

// Compares names exactly, so case matters. The reference points into a table with static storage,
// which lets a Line keep its address.
const Mnemonic& Find(const std::string& name) {
  for (const Mnemonic& mnemonic : kMnemonics) {
    if (name == mnemonic.name) return mnemonic;
  }
  Fail("unknown mnemonic '" + name + "'");
}

// Looks only at the start of the token: a digit, or a minus with something after it. ".5" does not
// count, so a fraction is written "0.5".
bool IsNumber(const std::string& token) {
  return !token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) != 0 ||
                            (token[0] == '-' && token.size() > 1));
}

// Reads pairs of a bank letter and one digit, with the banks four bits apart in the order of the
// letters. "m2s1" gives 2 << 0 for m and 1 << 12 for s, together 0x1002. Banks left out stay 0.
uint32_t ParseMask(const std::string& text) {
  uint32_t mask = 0;
  for (size_t n = 0; n + 1 < text.size(); n += 2) {
    const char* banks = "mfcsv";
    const char* bank = std::strchr(banks, text[n]);
    if (bank == nullptr) Fail("bad register mask '" + text + "'");
    mask |= static_cast<uint32_t>(text[n + 1] - '0') << ((bank - banks) * 4);
  }
  return mask;
}

// Adding 3 before the low two bits are cleared moves 14 to 16 and leaves 16 as it is.
uint32_t RoundUp4(uint32_t size) {
  return (size + 3u) & ~3u;
}

}  // namespace

// One parsed instruction, carried from the first pass to the second so that labels further down
// are known before any byte is written.
struct Assembler::Line {
  const Mnemonic* mnemonic = nullptr;
  std::string suffix;
  std::vector<std::string> operands;
  int32_t imm = 0;
  bool hasImm = false;
  // Negative means that the listing gave no "len=", and the computed size goes into the length
  // field.
  int32_t length = -1;
  uint32_t mask = 0;
  // Byte position from the start of the function, a multiple of 4 because each size is one.
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Keeps references only, so context and module must outlive the assembler.
Assembler::Assembler(ScriptContext& context, ScriptModule& module)
    : context_(context), module_(module) {}

// An array of a type other than vector also gets count * ValueSize() bytes from the module pool:
// four elements of a 4-byte type take 16.
Variable& Assembler::Global(const char* name, VarType* type, uint32_t flags, uint16_t count) {
  Variable* variable =
      module_.NewVariable(type, flags | kVarModule, count, true, module_.Pool().Intern(name));
  if (count > 1 && type->Kind() != kKindVector) {
    variable->flags |= kVarStaticArray;
    variable->value.p = module_.Pool().Alloc(count * type->ValueSize());
    // ClearValue gets just the record, so the array flag and storage pointer have to be in place
    // first.
    VarType::ClearValue(*variable, nullptr);
  }
  module_.Globals().push_back(variable);
  Bind(name, *variable);
  return *variable;
}

Variable& Assembler::Int(const char* name, int32_t value) {
  Variable& variable = Global(name, context_.IntType());
  variable.value.i = value;
  return variable;
}

Variable& Assembler::Float(const char* name, float value) {
  Variable& variable = Global(name, context_.FloatType());
  variable.value.f = value;
  return variable;
}

Variable& Assembler::String(const char* name, const char* text) {
  Variable& variable = Global(name, context_.StringType());
  variable.value.text = module_.Pool().Intern(text);
  return variable;
}

// The components are copied into the storage that value.p already points to after Global.
Variable& Assembler::Vector(const char* name, float x, float y, float z) {
  Variable& variable = Global(name, context_.VectorType());
  const float components[3] = {x, y, z};
  std::memcpy(variable.value.p, components, sizeof(components));
  return variable;
}

// Adds a new direct operand on each call, even for a record bound before; a name bound twice
// stands for the later one.
uint16_t Assembler::Bind(const char* name, Variable& variable) {
  const uint16_t index = module_.Operands().AddDirect(variable);
  globals_[name] = index;
  return index;
}

// Parameters come first among the function's locals, then the other locals, and a variable's
// position there is its slot: with parameters a and b and a local c, c has slot 2. The result
// record is an int whatever the function does.
FunctionRecord& Assembler::Declare(const char* name, const std::vector<Decl>& params,
                                   const std::vector<Decl>& locals, Class* cls, uint32_t flags) {
  auto* function = new FunctionRecord();
  function->name = module_.Pool().Intern(name);
  function->module = &module_;
  function->flags = flags;
  function->paramCount = static_cast<uint8_t>(params.size());
  function->result = module_.NewVariable(context_.IntType(), 0, 1, true, function->name);
  std::vector<Decl> all = params;
  all.insert(all.end(), locals.begin(), locals.end());
  for (const Decl& decl : all) {
    Variable* local = module_.NewVariable(decl.type, decl.flags | kVarLocal, decl.count, true,
                                          module_.Pool().Intern(decl.name));
    if (decl.count > 1 && decl.type->Kind() != kKindVector) local->flags |= kVarStaticArray;
    function->locals.push_back(local);
  }
  if (cls != nullptr) {
    cls->AddFunction(function);
  } else {
    module_.AddGlobalFunction(function);
  }
  // A null owner marks a module function. Number reads this entry with at(), so it has to exist
  // for module functions too.
  owners_[function] = cls;
  functions_[name] = function;
  // The locals were added in the order of all, so n picks both a declaration and its record. The
  // key includes the function, which lets two functions use the same local name.
  for (size_t n = 0; n < function->locals.size(); ++n) {
    locals_[{function, all[n].name}] = module_.Operands().AddLocal(
        context_.CurrentLocalsLocation(), static_cast<uint16_t>(n), *function->locals[n]);
  }
  return *function;
}

// A listing of 12 code bytes gives four words, of which codeBytes counts the first three.
void Assembler::Define(FunctionRecord& function, const char* listing) {
  const std::vector<uint32_t> words = Assemble(function, listing);
  function.code =
      module_.Pool().AllocCopy(static_cast<uint32_t>(words.size() * 4), words.data());
  if (function.code == nullptr) Fail("module pool is full");
  // The last word is a zero guard after the listing's code, no part of it.
  function.codeBytes = static_cast<uint32_t>((words.size() - 1) * 4);
}

FunctionRecord& Assembler::Function(const char* name, const std::vector<Decl>& params,
                                    const std::vector<Decl>& locals, const char* listing,
                                    Class* cls, uint32_t flags) {
  FunctionRecord& function = Declare(name, params, locals, cls, flags);
  Define(function, listing);
  return function;
}

// A function that was not declared through this assembler has no owner entry, and at() then throws
// std::out_of_range.
uint32_t Assembler::Number(const FunctionRecord& function) const {
  const Class* cls = owners_.at(&function);
  const std::vector<FunctionRecord*>& list =
      cls != nullptr ? cls->Functions() : module_.Functions();
  for (size_t n = 0; n < list.size(); ++n) {
    if (list[n] == &function) return static_cast<uint32_t>(n + 1);
  }
  Fail(std::string("function not found: ") + function.name);
}

// Lets a test choose class and instance itself, where SiteFor derives them from the target. The
// function number still comes from the function's owner, even when cls is another class.
void Assembler::Site(const char* name, FunctionRecord& function, Class* cls, const char* instance) {
  CallSiteRecord site;
  site.module = cls != nullptr ? cls->Module() : function.module;
  site.function = static_cast<uint16_t>(Number(function));
  site.cls = cls;
  // The instance is looked up without a scope, so a function's locals cannot be named here. The
  // index is stored plus one: operand 0 becomes 1.
  if (instance != nullptr) site.instanceOperand = static_cast<uint16_t>(Operand(instance) + 1);
  const int32_t index = module_.AddCallSite(site);
  if (index < 0) Fail("too many call sites");
  sites_[name] = static_cast<uint16_t>(index);
}

// The "=" in the key keeps literals apart from named variables, and the lookup lets equal tokens
// share one record. The key is the text, so "16" and "0x10" give two records of the same value.
uint16_t Assembler::Constant(const std::string& token) {
  const std::string key = "=" + token;
  const auto found = globals_.find(key);
  if (found != globals_.end()) return found->second;
  const bool isFloat = token.find('.') != std::string::npos;
  Variable* constant =
      module_.NewVariable(isFloat ? context_.FloatType() : context_.IntType(), kVarConst, 1, true,
                          module_.Pool().Intern(token.c_str()));
  if (isFloat) {
    constant->value.f = std::strtof(token.c_str(), nullptr);
  } else {
    // Base 0 accepts hexadecimal and octal prefixes, and the 64-bit parse lets "0xffffffff"
    // through to become -1 in 32 bits.
    constant->value.i = static_cast<int32_t>(std::strtoll(token.c_str(), nullptr, 0));
  }
  return Bind(key.c_str(), *constant);
}

// Tries the scope's locals, bound names, numbers, registers, "this", "super" and last
// "holder.member", so a local hides a global of the same name. Numbers come before the dot is
// looked at, or "1.5" would be taken for a member of "1". What gets created is remembered, so a
// second use finds the same index.
uint16_t Assembler::Operand(const std::string& name, const FunctionRecord* scope) {
  if (scope != nullptr) {
    const auto local = locals_.find({scope, name});
    if (local != locals_.end()) return local->second;
  }
  const auto global = globals_.find(name);
  if (global != globals_.end()) return global->second;
  if (IsNumber(name)) return Constant(name);
  // "@m03" gives bank letter m and number 3, as atoi reads the digits as decimal.
  if (name[0] == '@' && name.size() == 4) {
    return Bind(name.c_str(), context_.Register(name[1], std::atoi(name.c_str() + 2)));
  }
  if (name == "this") return Bind("this", *context_.This());
  if (name == "super") return Bind("super", *context_.Super());
  // Splitting at the last dot resolves chains from the left: "a.b.c" first needs the operand
  // "a.b", found by the same method, and then its member c.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) Fail("unknown operand '" + name + "'");
  const uint16_t holder = Operand(name.substr(0, dot), scope);
  const Variable* holderRecord = module_.Operands()[holder].declared;
  auto* cls = dynamic_cast<Class*>(VarType::GetTypeInfo(*holderRecord));
  // The record behind "this" is bound once for the whole assembler, so inside a method the class
  // comes from the function's owner instead.
  if (name.substr(0, dot) == "this" && scope != nullptr && owners_[scope] != nullptr) {
    cls = owners_[scope];
  }
  MemberVariable* member = cls != nullptr ? cls->FindVariable(name.substr(dot + 1)) : nullptr;
  if (member == nullptr) Fail("unknown member '" + name + "'");
  const uint16_t index = module_.Operands().AddMember(holder, member->offset, *member);
  // With a scope, the member is remembered for that function only, because "this.x" can mean
  // another offset in a method of another class.
  if (scope != nullptr) {
    locals_[{scope, name}] = index;
  } else {
    globals_[name] = index;
  }
  return index;
}

// "@name" reuses a site made by Site; the other two spellings add a new site on each use, even for
// the same target.
uint16_t Assembler::SiteFor(const std::string& target, const FunctionRecord* scope,
                            Class* explicitClass) {
  if (target[0] == '@') {
    const auto found = sites_.find(target.substr(1));
    if (found == sites_.end()) Fail("unknown call site '" + target + "'");
    return found->second;
  }
  CallSiteRecord site;
  const size_t colon = target.find(':');
  if (colon != std::string::npos) {
    const uint16_t holder = Operand(target.substr(0, colon), scope);
    auto* cls = dynamic_cast<Class*>(VarType::GetTypeInfo(*module_.Operands()[holder].declared));
    // For "this" the function's owner replaces the declared class; a module function has none, and
    // the next line throws.
    if (target.substr(0, colon) == "this" && scope != nullptr) cls = owners_[scope];
    if (cls == nullptr) Fail("no class for '" + target + "'");
    const int32_t index = cls->FindFunctionIndex(target.substr(colon + 1));
    if (index < 0) Fail("unknown method '" + target + "'");
    site.module = cls->Module();
    // FindFunctionIndex counts from 0, while sites number functions from 1.
    site.function = static_cast<uint16_t>(index + 1);
    site.cls = explicitClass;
    site.instanceOperand = static_cast<uint16_t>(holder + 1);
  } else {
    const auto found = functions_.find(target);
    if (found == functions_.end()) Fail("unknown function '" + target + "'");
    site.module = found->second->module;
    site.function = static_cast<uint16_t>(Number(*found->second));
    site.cls = owners_[found->second];
  }
  const int32_t index = module_.AddCallSite(site);
  if (index < 0) Fail("too many call sites");
  return static_cast<uint16_t>(index);
}

// The second pass needs the offsets of all labels, since a jump may lead forward. Blank and
// comment lines take no space, and an empty listing yields a single zero word. An instruction with
// too few operands makes at() throw std::out_of_range.
std::vector<uint32_t> Assembler::Assemble(const FunctionRecord& function, const char* listing) {
  std::vector<Line> lines;
  std::map<std::string, uint32_t> labels;
  std::istringstream input(listing);
  std::string text;
  uint32_t offset = 0;
  while (std::getline(input, text)) {
    const size_t comment = text.find(';');
    if (comment != std::string::npos) text.resize(comment);
    // Commas become blanks, so "move a, b" reads like "move a b".
    for (char& c : text) {
      if (c == ',') c = ' ';
    }
    std::istringstream words(text);
    std::string word;
    if (!(words >> word)) continue;
    // A label takes the offset of the next instruction and may share its line; at the end of the
    // listing it marks the zero word.
    if (word.back() == ':') {
      labels[word.substr(0, word.size() - 1)] = offset;
      if (!(words >> word)) continue;
    }
    Line line;
    const size_t dot = word.find('.');
    line.suffix = dot == std::string::npos ? "" : word.substr(dot + 1);
    line.mnemonic = &Find(word.substr(0, dot));
    while (words >> word) {
      if (word[0] == '#') {
        line.imm = static_cast<int32_t>(std::strtol(word.c_str() + 1, nullptr, 0));
        line.hasImm = true;
      } else if (word.rfind("len=", 0) == 0) {
        line.length = std::atoi(word.c_str() + 4);
      } else if (word.rfind("regs=", 0) == 0) {
        line.mask = ParseMask(word.substr(5));
      } else {
        line.operands.push_back(word);
      }
    }
    // The first operand is the call target or the class to create, not an argument. The test for
    // empty keeps the unsigned size from wrapping below 0.
    const auto argumentCount =
        static_cast<uint32_t>(line.operands.empty() ? 0 : line.operands.size() - 1);
    switch (line.mnemonic->form) {
      case Form::kPlain:
      case Form::kJump:
        line.size = 4;
        break;
      case Form::kWait:
      case Form::kShort:
        line.size = 8;
        break;
      case Form::kPair:
      case Form::kTriple:
        line.size = 16;
        break;
      case Form::kImove:
        line.size = 12;
        break;
      case Form::kCall:
        // Only kOpCall has a mask word before its arguments: with three arguments it takes 8 + 6 =
        // 14 bytes, rounded to 16, while tcall with one takes 4 + 2 = 6, rounded to 8.
        line.size = RoundUp4((line.mnemonic->opcode == kOpCall ? 8 : 4) + 2 * argumentCount);
        break;
      case Form::kNew:
        // The destination is no argument either: "new C d a b" has an argumentCount of 3 but two
        // arguments, so it takes 32 + 4 = 36 bytes.
        line.size = RoundUp4(32 + 2 * (argumentCount > 0 ? argumentCount - 1 : 0));
        break;
    }
    line.offset = offset;
    offset += line.size;
    lines.push_back(line);
  }

  std::vector<uint32_t> words(offset / 4 + 1, 0);
  // This points into words, which must not grow from here on. Bytes that no case writes keep their
  // initial zero.
  auto* bytes = reinterpret_cast<uint8_t*>(words.data());
  auto put16 = [&](uint32_t at, uint16_t value) { std::memcpy(bytes + at, &value, 2); };
  auto operand = [&](const std::string& name) { return Operand(name, &function); };
  for (const Line& line : lines) {
    const uint8_t opcode = line.mnemonic->opcode;
    int32_t imm = line.imm;
    const uint32_t at = line.offset;
    const std::vector<std::string>& ops = line.operands;
    switch (line.mnemonic->form) {
      case Form::kPlain:
        break;
      case Form::kWait:
        // The operand is optional; without one the second word stays 0.
        if (!ops.empty()) put16(at + 4, operand(ops[0]));
        break;
      case Form::kJump: {
        const auto found = labels.find(ops.at(0));
        if (found == labels.end()) Fail("unknown label '" + ops.at(0) + "'");
        // The distance is counted in words from the jump itself: from offset 20 back to 8 gives
        // -3. Both offsets are made signed first, or a backward distance would wrap. The result
        // replaces any "#n" on the line.
        imm = (static_cast<int32_t>(found->second) - static_cast<int32_t>(at)) / 4;
        break;
      }
      // In the short, pair and triple forms each operand index has a word of its own and fills its
      // first two bytes.
      case Form::kShort:
        put16(at + 4, operand(ops.at(0)));
        break;
      case Form::kPair:
        put16(at + 4, operand(ops.at(0)));
        put16(at + 8, operand(ops.at(1)));
        break;
      case Form::kTriple:
        put16(at + 4, operand(ops.at(0)));
        put16(at + 8, operand(ops.at(1)));
        put16(at + 12, operand(ops.at(2)));
        break;
      case Form::kImove: {
        const std::string& value = ops.at(0);
        uint32_t bits = 0;
        // A dot selects float bits, so "1.0" stores 0x3f800000 and "1" stores 1. The value lies in
        // the instruction itself and makes no constant record.
        if (value.find('.') != std::string::npos) {
          const float number = std::strtof(value.c_str(), nullptr);
          std::memcpy(&bits, &number, 4);
        } else {
          bits = static_cast<uint32_t>(std::strtoll(value.c_str(), nullptr, 0));
        }
        std::memcpy(bytes + at + 4, &bits, 4);
        put16(at + 8, operand(ops.at(1)));
        break;
      }
      case Form::kCall: {
        imm = SiteFor(ops.at(0), &function, nullptr);
        // The suffix letters add flags to the immediate that already holds the site index;
        // "call.mf" sets both.
        if (line.suffix.find('m') != std::string::npos) imm |= kImmManaged;
        if (line.suffix.find('f') != std::string::npos) imm |= kImmFrameless;
        uint32_t first = at + 4;
        if (opcode == kOpCall) {
          std::memcpy(bytes + at + 4, &line.mask, 4);
          first = at + 8;
        }
        // Arguments are packed two bytes apart: in "call f a b", a goes to byte 8 and b to byte
        // 10; in a tcall they go to 4 and 6.
        for (size_t n = 1; n < ops.size(); ++n)
          put16(first + 2 * static_cast<uint32_t>(n - 1), operand(ops[n]));
        break;
      }
      case Form::kNew: {
        VarType* type = module_.FindType(ops.at(0));
        if (type == nullptr) Fail("unknown class '" + ops.at(0) + "'");
        imm = TypeWordIndex(type->TypeWord());
        ScriptModule* owner = type->Module();
        // The owning module is embedded as a raw 8-byte pointer, so the code holds only within
        // this process and while that module lives.
        std::memcpy(bytes + at + 8, &owner, 8);
        put16(at + 16, operand(ops.at(1)));
        std::memcpy(bytes + at + 24, &line.mask, 4);
        for (size_t n = 2; n < ops.size(); ++n)
          put16(at + 32 + 2 * static_cast<uint32_t>(n - 2), operand(ops[n]));
        break;
      }
    }
    // A "len=" changes only the length field. The instruction keeps its computed space, so a
    // listing can state a length that disagrees with the layout.
    const uint32_t length = line.length >= 0 ? static_cast<uint32_t>(line.length) : line.size;
    words[at / 4] = EncodeInstruction(opcode, length, static_cast<int16_t>(imm));
  }
  return words;
}

}  // namespace zrn::test
