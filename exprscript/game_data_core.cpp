/*
 * Provides allocation, copying, text and comparison for the interpreter's built-in value types,
 * and the functions that create their default values. Small datums share one chunk allocator
 * behind a list of recently freed blocks, while the others use recycled blocks chosen by object
 * size. Array operations are handed to the bounded walks over nested arrays. Comparison of wrapper
 * types goes through InnerEqual, which checks types before contents because several IsEqualTo
 * methods cast their argument unchecked.
 */
#include "exprscript/game_data_core.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/memory/fast_alloc.h"
#include "exprscript/core_type_defaults.h"
#include "exprscript/game_state.h"
#include "exprscript/nested_arrays.h"
#include "exprscript/number_text.h"
#include "exprscript/recycled_blocks.h"

// Allocation: one fixed-size block allocator per size class.

namespace {

// The largest of the small types sets the block size, so that one allocator serves them all. A
// type that is to share these blocks belongs in this list.
constexpr size_t kSmallDatumSize = std::max(
    {sizeof(GameDataScalar), sizeof(GameDataBool), sizeof(GameDataIf), sizeof(GameDataInt32),
     sizeof(GameDataInt64), sizeof(GameDataString), sizeof(GameDataWhile), sizeof(GameDataWith)});

// Never destroyed: datums held by other static objects may be dropped
// during exit after this function's statics would have gone.
template <size_t kSize>
RecycledBlocks& DatumAllocator(const char* name) {
  // The statics exist once per kSize, so classes of equal size share an allocator, which keeps the
  // name passed by the first call.
  alignas(RecycledBlocks) static unsigned char storage[sizeof(RecycledBlocks)];
  static RecycledBlocks* const blocks = ::new (storage) RecycledBlocks(kSize, name);
  return *blocks;
}

FastCAlloc& SmallDatumChunks() {
  alignas(FastCAlloc) static unsigned char storage[sizeof(FastCAlloc)];
  static FastCAlloc* const chunks = [] {
    FastCAlloc* const made = ::new (storage) FastCAlloc(kSmallDatumSize, "GameDataSmall");
    // Taken from the allocator and not from kSmallDatumSize, so that the list of freed blocks uses
    // the element size the allocator reports.
    small_datum_blocks::gRecentlyFreed.blockSize = made->ElementSize();
    return made;
  }();
  return *chunks;
}

}  // namespace

// Constant initialization makes the list usable by constructors of static objects in other source
// files, whatever order they run in.
constinit small_datum_blocks::RecentlyFreed small_datum_blocks::gRecentlyFreed;

void* small_datum_blocks::AllocateFromAllocator(size_t size) {
  FastCAlloc& chunks = SmallDatumChunks();
  // A class derived elsewhere may be larger than the blocks.
  if (size > chunks.ElementSize()) return ::operator new(size);
  void* const block = chunks.Alloc();
  // operator new must not return null, so exhaustion is reported by an exception.
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void small_datum_blocks::FreeToAllocator(void* block, size_t size) {
  FastCAlloc& chunks = SmallDatumChunks();
  // Must mirror the test in AllocateFromAllocator: the size alone tells whether the block came
  // from the heap or from the chunks.
  if (size > chunks.ElementSize()) {
    ::operator delete(block);
  } else {
    chunks.Free(block);
  }
}

// Defines the matching operator new and delete of a class, so that both name the same allocator.
// The allocator expression is evaluated at each call, but its statics are built once.
#define VORN_DATUM_ALLOCATION(Class, allocator)       \
  void* Class::operator new(size_t size) {            \
    return (allocator).Allocate(size);                \
  }                                                   \
  void Class::operator delete(void* p, size_t size) { \
    (allocator).Free(p, size);                        \
  }

VORN_DATUM_ALLOCATION(GameDataArray, DatumAllocator<sizeof(GameDataArray)>("GameDataArray"))
VORN_DATUM_ALLOCATION(GameDataNil, DatumAllocator<sizeof(GameDataNil)>("GameDataNil"))
VORN_DATUM_ALLOCATION(GameDataNothing, DatumAllocator<sizeof(GameDataNothing)>("GameDataNothing"))
VORN_DATUM_ALLOCATION(GameDataSwitch, DatumAllocator<sizeof(GameDataSwitch)>("GameDataSwitch"))
VORN_DATUM_ALLOCATION(GameDataForClass, DatumAllocator<sizeof(GameDataForClass)>("GameDataFor"))
VORN_DATUM_ALLOCATION(GameDataException,
                      DatumAllocator<sizeof(GameDataException)>("GameDataException"))

#undef VORN_DATUM_ALLOCATION

// Scalars and integers.

// Truncated toward zero; values outside the integer's range saturate and NaN
// gives 0, where a plain cast would be undefined.
int32_t GameDataScalar::GetInt32() const {
  // NaN is the one value that differs from itself.
  if (value_ != value_) return 0;
  // 2147483520 is the largest float below 2^31. Writing 2147483647 would round up to 2^31 and
  // overflow the cast. So 3e9 gives 2147483520 and -2.7 gives -2.
  return static_cast<int32_t>(std::clamp(value_, -2147483648.0f, 2147483520.0f));
}

int64_t GameDataScalar::GetInt64() const {
  if (value_ != value_) return 0;
  // The upper bound is 2^63 - 2^39, again the largest float below the limit of the integer type.
  return static_cast<int64_t>(std::clamp(value_, -9223372036854775808.0f, 9223371487098961920.0f));
}
Ref<GameData> GameDataScalar::Clone() const {
  return new GameDataScalar(value_);
}
bool GameDataScalar::IsEqualTo(const GameData& other) const {
  // An exact comparison without tolerance; a NaN scalar is unequal even to another NaN.
  return other.GetScalar() == value_;
}

RString GameDataScalar::GetText() const {
  char text[48];
  FormatScalar(value_, text, sizeof(text));
  return text;
}

Ref<GameData> GameDataBool::Clone() const {
  return new GameDataBool(value_);
}
Ref<GameData> GameDataIf::Clone() const {
  return new GameDataIf(GetBool());
}
Ref<GameData> GameDataInt32::Clone() const {
  return new GameDataInt32(value_);
}
Ref<GameData> GameDataInt64::Clone() const {
  return new GameDataInt64(value_);
}

RString GameDataInt32::GetText() const {
  // The longest text, -2147483648, takes 11 characters and a terminator.
  char text[16];
  std::snprintf(text, sizeof(text), "%" PRId32, value_);
  return text;
}

RString GameDataInt64::GetText() const {
  // The longest text, -9223372036854775808, takes 20 characters and a terminator.
  char text[24];
  std::snprintf(text, sizeof(text), "%" PRId64, value_);
  return text;
}

// Strings.

Ref<GameData> GameDataString::Clone() const {
  return new GameDataString(text_);
}

RString GameDataString::GetText() const {
  std::string text = "\"";
  text += text_.CStr();
  text += '"';
  return text.c_str();
}

bool GameDataString::IsEqualTo(const GameData& other) const {
  return other.GetString() == text_;
}

// Arrays.

// The walks over nested arrays stop at their bounds: the copy is then none
// (its holder puts nil in its place), the text empty and the arrays unequal.

Ref<GameData> GameDataArray::Clone() const {
  Ref<GameData> copy;
  CopyArray(elements_, copy);
  return copy;
}

RString GameDataArray::GetText() const {
  std::string text;
  // Text already appended before the walk stopped is discarded, so a caller never sees half an
  // array.
  if (AppendArrayText(elements_, text) != EvalOK) return RString();
  return text.c_str();
}

bool GameDataArray::IsEqualTo(const GameData& other) const {
  // Starts false so that a walk which stops early cannot report equality.
  bool equal = false;
  CompareArrays(elements_, other.GetArray(), equal);
  return equal;
}

const IDebugValue* GameDataArray::GetItem(int index) const {
  if (index < 0 || index >= elements_.Size()) return nullptr;
  const GameData* const data = elements_[index].GetData();
  if (data == nullptr) return nullptr;
  // The returned item carries its own reference, which the caller has to release.
  data->AddRef();
  return data;
}

// Nil.

Ref<GameData> GameDataNil::Clone() const {
  return new GameDataNil(type_);
}

RString GameDataNil::GetText() const {
  // The two combined types are tested before the loop, which would otherwise spell them out member
  // by member.
  if (type_.IsAny()) return "any";
  if (type_ == GameNumeric) return "numeric";
  struct Word {
    const GameType* type;
    const char* word;
  };
  // Holds addresses of the type objects, not copies, so it does not depend on when those objects
  // are constructed.
  static const Word kWords[] = {
      {&GameInt32, "int32"}, {&GameInt64, "int64"},   {&GameScalar, "scalar"},  {&GameBool, "bool"},
      {&GameArray, "array"}, {&GameString, "string"}, {&GameNothing, "nothing"}};
  std::string text;
  for (int i = 0; i < type_.MemberCount(); ++i) {
    const GameTypeInfo* const member = type_.Member(i);
    // Members are joined with single spaces: a type made of array and string, in that member
    // order, gives "array string".
    if (!text.empty()) text += ' ';
    const Word* const word =
        std::find_if(std::begin(kWords), std::end(kWords),
                     [member](const Word& w) { return w.type->Single() == member; });
    if (word != std::end(kWords)) {
      text += word->word;
    } else {
      char identity[32];
      // A type without a word here is identified by the address of its type info, so this text can
      // differ between runs.
      std::snprintf(identity, sizeof(identity), "0x%p", static_cast<const void*>(member));
      text += identity;
    }
  }
  return text.c_str();
}

Ref<GameData> GameDataNothing::Clone() const {
  return new GameDataNothing();
}

// While and with: equal when their inner datums are.

namespace {

bool InnerEqual(const GameData* a, const GameData* b) {
  // Two missing datums are not equal, so two while values without a condition compare unequal. A
  // datum is equal to itself without a look at its contents.
  if (a == b) return a != nullptr;
  if (a == nullptr || b == nullptr) return false;
  // The type test must come first, because IsEqualTo of some types casts the other datum without
  // checking.
  return a->GetType() == b->GetType() && a->IsEqualTo(*b);
}

}  // namespace

RString GameDataWhile::GetString() const {
  // A default while value has no condition, and its text is then empty.
  return condition_ ? condition_->GetString() : RString();
}
Ref<GameData> GameDataWhile::Clone() const {
  // The copy refers to the same condition datum; the condition itself is not cloned.
  return new GameDataWhile(condition_);
}
RString GameDataWhile::GetText() const {
  return condition_ ? condition_->GetText() : RString();
}

bool GameDataWhile::IsEqualTo(const GameData& other) const {
  // The cast relies on the caller having matched the types, as InnerEqual does.
  return InnerEqual(condition_.Get(), static_cast<const GameDataWhile&>(other).condition_.Get());
}

Ref<GameData> GameDataWith::Clone() const {
  // Shares the namespace, so changes made through the copy are seen through the original.
  return new GameDataWith(space_);
}

bool GameDataWith::IsEqualTo(const GameData& other) const {
  return InnerEqual(space_.Get(), static_cast<const GameDataWith&>(other).space_.Get());
}

// Switch, for and exception: their common parts.

GameDataSwitch::GameDataSwitch()
    : tested(new GameDataNil(GameAny)),
      selected(new GameDataNil(GameAny)),
      fallback(new GameDataNil(GameAny)) {}

RString GameDataSwitch::GetText() const {
  return UnwrapSwitches(tested).GetText();
}

Ref<GameData> GameDataSwitch::Clone() const {
  Ref<GameDataSwitch> copy = new GameDataSwitch();
  // Fields are copied one by one, so a field added to the class must be added here too or clones
  // will lose it.
  copy->state = state;
  copy->tested = tested;
  copy->selected = selected;
  copy->fallback = fallback;
  return copy;
}

Ref<GameData> GameDataForClass::Clone() const {
  Ref<GameDataForClass> copy = new GameDataForClass();
  // As with switch, new fields have to be listed here by hand. The values set by both forms of the
  // loop, counted and condition-driven, are carried over.
  copy->variable = variable;
  copy->from = from;
  copy->to = to;
  copy->step = step;
  copy->init = init;
  copy->condition = condition;
  copy->next = next;
  return copy;
}

// Both start as nil of type any, so they hold a datum before anything is thrown.
GameDataException::GameDataException()
    : thrown(new GameDataNil(GameAny)), handler(new GameDataNil(GameAny)) {}

// Default values of the core types.

GameData* CreateDefaultInt32(ParamArchive*) {
  // Most creators ignore the archive and return a neutral value that loading can then fill in.
  return new GameDataInt32(0);
}
GameData* CreateDefaultInt64(ParamArchive*) {
  return new GameDataInt64(0);
}
GameData* CreateDefaultScalar(ParamArchive*) {
  return new GameDataScalar(0.0f);
}
GameData* CreateDefaultBool(ParamArchive*) {
  return new GameDataBool(false);
}
GameData* CreateDefaultArray(ParamArchive*) {
  return new GameDataArray();
}
GameData* CreateDefaultString(ParamArchive*) {
  return new GameDataString();
}
GameData* CreateDefaultNothing(ParamArchive*) {
  return new GameDataNothing();
}

GameData* CreateDefaultAny(ParamArchive*) {
  // Any describes a set of types and has no datum of its own, so callers get null here and must
  // handle it.
  ErrF("Instance of any should never be created");
  return nullptr;
}

// Namespaces are never made fresh: loading a namespace value reads its
// saved name and shares the namespace of that name registered with the
// archive's interpreter (none when it has no such namespace).
GameData* CreateDefaultNamespace(ParamArchive* archive) {
  if (archive == nullptr) return nullptr;
  RString name;
  // If the name cannot be read there is nothing to look up, and the result is null.
  if (archive->SerializeString("name", name, 0) != LSOK) return nullptr;
  // Unlike the other creators this returns an existing shared object, so the caller must hold it
  // by reference count and not delete it directly.
  return ArchiveGameState(*archive).FindNamespace(name.CStr());
}

GameData* CreateDefaultIf(ParamArchive*) {
  return new GameDataIf(false);
}
GameData* CreateDefaultWhile(ParamArchive*) {
  return new GameDataWhile();
}
GameData* CreateDefaultFor(ParamArchive*) {
  return new GameDataForClass();
}
GameData* CreateDefaultSwitch(ParamArchive*) {
  return new GameDataSwitch();
}
GameData* CreateDefaultException(ParamArchive*) {
  return new GameDataException();
}
GameData* CreateDefaultWith(ParamArchive*) {
  // Made without a namespace, so by InnerEqual it is unequal to another default with value.
  return new GameDataWith();
}
