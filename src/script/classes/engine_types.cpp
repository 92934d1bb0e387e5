#include "src/script/classes/engine_types.h"

#include <atomic>
#include <cfloat>
#include <span>

#include "src/script/classes/scripted_olink.h"
#include "src/script/host/quillon_script_context.h"

namespace zrn {
namespace {

struct EnumValue {
  const char* name;
  int32_t value;
};

constexpr EnumValue kMouseState[] = {{"LEFT", 0}, {"RIGHT", 1}, {"MIDDLE", 2}, {"X", 3}, {"Y", 4}};

constexpr EnumValue kTraceFlags[] = {{"BONES", 2},
                                     {"ENTS", 16},
                                     {"LINE", 32},
                                     {"WORLD", 64},
                                     {"ONLY_PHYSICS", 128},
                                     {"WATER", 256},
                                     {"PASSTRANSLUCENT", 512},
                                     {"RAGDOLLS", 1024},
                                     {"VISTEST", 8},
                                     {"NOTRACE", 2048},
                                     {"TRANSPARENT_OCCLUDERS", 4096}};

constexpr EnumValue kEntityFlags[] = {
    {"VISIBLE", 1},   {"SOLID", 2},         {"ACTIVE", 512},
    {"TRIGGER", 4},   {"TOUCHTRIGGERS", 8}, {"SYNCHRONIZATION_DIRTY", 16},
    {"USER1", 8192},  {"USER2", 16384},     {"USER3", 32768},
    {"USER4", 65536}, {"USER5", 131072},    {"USER6", 524288},
    {"FEATURE", 64},  {"TRANSLUCENT", 128}, {"WATER", 256},
    {"STATIC", 1024}};

// The event bit; its position picks the event method (128 has no name).
constexpr EnumValue kEntityEvent[] = {{"TOUCH", 1},
                                      {"EXTRA", 4},
                                      {"INIT", 2},
                                      {"VISIBLE", 32},
                                      {"NOTVISIBLE", 8},
                                      {"FRAME", 16},
                                      {"POSTFRAME", 64},
                                      {"ANIMEVENT", 256},
                                      {"SOUNDEVENT", 512},
                                      {"JOINTBREAK", 4096},
                                      {"POSTSIMULATE", 2048},
                                      {"PHYSICSMOVE", 8192},
                                      {"CONTACT", 16384},
                                      {"SIMULATE", 1024},
                                      {"PHYSICSSTEADY", 32768},
                                      {"USER", 65536},
                                      {"ALL", -1}};

constexpr EnumValue kShapeType[] = {{"BBOX", 1}, {"DIAMOND", 11},  {"PYRAMID", 12},
                                    {"LINE", 2}, {"CYLINDER", 10}, {"SPHERE", 9}};

constexpr EnumValue kShapeFlags[] = {{"NOZBUFFER", 1},  {"NOZWRITE", 2}, {"DOUBLESIDE", 16},
                                     {"WIREFRAME", 4},  {"TRANSP", 8},   {"ONCE", 32},
                                     {"NOOUTLINE", 64}, {"NOCULL", 256}, {"VISIBLE", 512}};

constexpr EnumValue kActiveState[] = {{"ACTIVE", 1}, {"INACTIVE", 0}, {"ALWAYS_ACTIVE", 2}};

// 20 has no name.
constexpr EnumValue kEmitorParam[] = {{"CONEANGLE", 1},
                                      {"EMITOFFSET", 2},
                                      {"VELOCITY", 3},
                                      {"VELOCITY_RND", 4},
                                      {"AVELOCITY", 5},
                                      {"SIZE", 6},
                                      {"STRETCH", 7},
                                      {"RANDOM_ANGLE", 8},
                                      {"RANDOM_ROT", 9},
                                      {"AIR_RESISTANCE", 10},
                                      {"AIR_RESISTANCE_RND", 11},
                                      {"GRAVITY_SCALE", 12},
                                      {"GRAVITY_SCALE_RND", 13},
                                      {"BIRTH_RATE", 14},
                                      {"BIRTH_RATE_RND", 15},
                                      {"LIFETIME", 16},
                                      {"LIFETIME_RND", 17},
                                      {"LIFETIME_BY_ANIM", 18},
                                      {"ANIM_ONCE", 19},
                                      {"EFFECT_TIME", 21},
                                      {"REPEAT", 22},
                                      {"SORT", 25},
                                      {"CURRENT_TIME", 23},
                                      {"ACTIVE_PARTICLES", 24}};

// Alignment codes share their values with flags.
constexpr EnumValue kWidgetFlags[] = {
    {"SOURCEALPHA", 4194304}, {"BLEND", 1048576},       {"ADDITIVE", 2097152},
    {"VISIBLE", 1},           {"NOWRAP", 8388608},      {"CENTER", 1048576},
    {"VCENTER", 2097152},     {"HEXACTPOS", 4},         {"VEXACTPOS", 8},
    {"EXACTPOS", 12},         {"HEXACTSIZE", 16},       {"VEXACTSIZE", 32},
    {"EXACTSIZE", 48},        {"NOFILTER", 16777216},   {"RALIGN", 4194304},
    {"STRETCH", 33554432},    {"FLIPU", 67108864},      {"FLIPV", 134217728},
    {"CUSTOMUV", 268435456},  {"IGNOREPOINTER", 32768}, {"DISABLED", 131072},
    {"NOFOCUS", 262144},      {"CLIPCHILDREN", 2},      {"RENDER_ALWAYS", 1048576},
    {"NOCLEAR", 2097152},     {"DRAGGABLE", 524288},    {"ALIGN_CENTER", 0},
    {"ALIGN_LEFT", 1},        {"ALIGN_RIGHT", 2},       {"ALIGN_TOP", 3},
    {"ALIGN_BOTTOM", 4}};

constexpr EnumValue kVideoCommand[] = {{"PLAY", 0},     {"STOP", 1},   {"REWIND", 2},
                                       {"POSITION", 3}, {"REPEAT", 4}, {"ISPLAYING", 5}};

// Keyboard keys, each valued by its keyboard scan code.
constexpr EnumValue kKeyCode[] = {
    {"KC_ESCAPE", 1},      {"KC_1", 2},           {"KC_2", 3},
    {"KC_3", 4},           {"KC_4", 5},           {"KC_5", 6},
    {"KC_6", 7},           {"KC_7", 8},           {"KC_8", 9},
    {"KC_9", 10},          {"KC_0", 11},          {"KC_MINUS", 12},
    {"KC_EQUALS", 13},     {"KC_BACK", 14},       {"KC_TAB", 15},
    {"KC_Q", 16},          {"KC_W", 17},          {"KC_E", 18},
    {"KC_R", 19},          {"KC_T", 20},          {"KC_Y", 21},
    {"KC_U", 22},          {"KC_I", 23},          {"KC_O", 24},
    {"KC_P", 25},          {"KC_LBRACKET", 26},   {"KC_RBRACKET", 27},
    {"KC_RETURN", 28},     {"KC_LCONTROL", 29},   {"KC_A", 30},
    {"KC_S", 31},          {"KC_D", 32},          {"KC_F", 33},
    {"KC_G", 34},          {"KC_H", 35},          {"KC_J", 36},
    {"KC_K", 37},          {"KC_L", 38},          {"KC_SEMICOLON", 39},
    {"KC_APOSTROPHE", 40}, {"KC_GRAVE", 41},      {"KC_LSHIFT", 42},
    {"KC_BACKSLASH", 43},  {"KC_Z", 44},          {"KC_X", 45},
    {"KC_C", 46},          {"KC_V", 47},          {"KC_B", 48},
    {"KC_N", 49},          {"KC_M", 50},          {"KC_COMMA", 51},
    {"KC_PERIOD", 52},     {"KC_SLASH", 53},      {"KC_RSHIFT", 54},
    {"KC_MULTIPLY", 55},   {"KC_LMENU", 56},      {"KC_SPACE", 57},
    {"KC_CAPITAL", 58},    {"KC_F1", 59},         {"KC_F2", 60},
    {"KC_F3", 61},         {"KC_F4", 62},         {"KC_F5", 63},
    {"KC_F6", 64},         {"KC_F7", 65},         {"KC_F8", 66},
    {"KC_F9", 67},         {"KC_F10", 68},        {"KC_NUMLOCK", 69},
    {"KC_SCROLL", 70},     {"KC_NUMPAD7", 71},    {"KC_NUMPAD8", 72},
    {"KC_NUMPAD9", 73},    {"KC_SUBTRACT", 74},   {"KC_NUMPAD4", 75},
    {"KC_NUMPAD5", 76},    {"KC_NUMPAD6", 77},    {"KC_ADD", 78},
    {"KC_NUMPAD1", 79},    {"KC_NUMPAD2", 80},    {"KC_NUMPAD3", 81},
    {"KC_NUMPAD0", 82},    {"KC_DECIMAL", 83},    {"KC_OEM_102", 86},
    {"KC_F11", 87},        {"KC_F12", 88},        {"KC_NUMPADEQUALS", 141},
    {"KC_PREVTRACK", 144}, {"KC_AT", 145},        {"KC_COLON", 146},
    {"KC_UNDERLINE", 147}, {"KC_STOP", 149},      {"KC_AX", 150},
    {"KC_UNLABELED", 151}, {"KC_NEXTTRACK", 153}, {"KC_NUMPADENTER", 156},
    {"KC_RCONTROL", 157},  {"KC_MUTE", 160},      {"KC_CALCULATOR", 161},
    {"KC_PLAYPAUSE", 162}, {"KC_MEDIASTOP", 164}, {"KC_VOLUMEDOWN", 174},
    {"KC_VOLUMEUP", 176},  {"KC_WEBHOME", 178},   {"KC_NUMPADCOMMA", 179},
    {"KC_DIVIDE", 181},    {"KC_SYSRQ", 183},     {"KC_RMENU", 184},
    {"KC_PAUSE", 197},     {"KC_HOME", 199},      {"KC_UP", 200},
    {"KC_PRIOR", 201},     {"KC_LEFT", 203},      {"KC_RIGHT", 205},
    {"KC_END", 207},       {"KC_DOWN", 208},      {"KC_NEXT", 209},
    {"KC_INSERT", 210},    {"KC_DELETE", 211},    {"KC_LWIN", 219},
    {"KC_RWIN", 220},      {"KC_APPS", 221},      {"KC_POWER", 222},
    {"KC_SLEEP", 223},     {"KC_WAKE", 227},      {"KC_MEDIASELECT", 237}};
static_assert(std::size(kKeyCode) == 126);

constexpr EnumValue kFileMode[] = {{"WRITE", 4}, {"READ", 1}, {"APPEND", 8}};
constexpr EnumValue kFileAttr[] = {
    {"DIRECTORY", 1}, {"HIDDEN", 2}, {"READONLY", 4}, {"INVALID", -1}};
constexpr EnumValue kLightFlags[] = {{"CHEAP", 1}, {"DYNAMIC", 134217728}, {"CASTSHADOW", 2}};
constexpr EnumValue kLightType[] = {{"AMBIENT", 1}, {"POINT", 2}, {"SPOT", 3}, {"DIRECTIONAL", 4}};
constexpr EnumValue kCameraType[] = {{"PERSPECTIVE", 1}, {"ORTHOGRAPHIC", 2}};

struct EnumTable {
  const char* name;
  std::span<const EnumValue> values;
};

constexpr EnumTable kEnumsBeforeIdentities[] = {
    {"MouseState", kMouseState},   {"TraceFlags", kTraceFlags},  {"EntityFlags", kEntityFlags},
    {"EntityEvent", kEntityEvent}, {"ShapeType", kShapeType},    {"ShapeFlags", kShapeFlags},
    {"ActiveState", kActiveState}, {"EmitorParam", kEmitorParam}};

constexpr EnumTable kEnumsAfterIdentities[] = {
    {"WidgetFlags", kWidgetFlags}, {"VideoCommand", kVideoCommand}, {"KeyCode", kKeyCode},
    {"FileMode", kFileMode},       {"FileAttr", kFileAttr},         {"LightFlags", kLightFlags},
    {"LightType", kLightType},     {"CameraType", kCameraType}};

std::atomic<Class*> gWidgetClass{nullptr};
std::atomic<Class*> gScriptModuleClass{nullptr};

// Registers a new descriptor with the engine-declared flag; a refused one is
// dropped and the class already holding the name answers instead.
Class* Register(ScriptContext& context, Class* made) {
  if (context.RegisterClass(made, kTypeEngineDeclared)) return made;
  const char* const name = made->Name();
  delete made;
  return context.FindClass(name, false);
}

void DeclareEnums(ScriptContext& context, std::span<const EnumTable> tables) {
  for (const EnumTable& table : tables) {
    Class* const cls = context.DeclareEnum(table.name);
    if (cls == nullptr) continue;
    for (const EnumValue& value : table.values) {
      MemberVariable* const member =
          context.AddClassVariable(*cls, value.name, context.IntType(), 0);
      if (member != nullptr) member->value.i = value.value;
    }
  }
}

template <typename Value>
void DeclareGlobal(ScriptContext& context, const char* name, VarType* type, uint32_t flags,
                   const Value* value) {
  void* const storage = context.RegisterEnumValue(name, type, flags, 1);
  if (storage != nullptr && value != nullptr) *static_cast<Value*>(storage) = *value;
}

std::atomic<ScriptedWidgetHandlerConstruct> gHandlerConstruct{nullptr};

}  // namespace

void InstallScriptedWidgetHandlerConstruction(ScriptedWidgetHandlerConstruct construct) {
  gHandlerConstruct.store(construct, std::memory_order_release);
}

ScriptedWidgetEventHandlerClass::ScriptedWidgetEventHandlerClass(const char* name,
                                                                 ScriptModule* module,
                                                                 uint16_t index, Class* base)
    : ManagedClass(name, module, index, base, kNativeSize) {
  for (std::atomic<int32_t>& slot : methodIndexes_) slot.store(-1, std::memory_order_relaxed);
}

Instance* ScriptedWidgetEventHandlerClass::ConstructInstance(void* memory) {
  if (memory == nullptr) return nullptr;
  const ScriptedWidgetHandlerConstruct construct =
      gHandlerConstruct.load(std::memory_order_acquire);
  if (construct == nullptr) return ManagedClass::ConstructInstance(memory);
  return construct(memory, this);
}

Class* ScriptedWidgetEventHandlerClass::CreateDerivedClass(ScriptContext&, const char* name,
                                                           uint32_t flags) {
  auto* derived =
      new ScriptedWidgetEventHandlerClass(name, module_, module_->NextTypeIndex(), this);
  derived->AddFlags(flags);
  return derived;
}

// Identities of ours, distinct from each other and from 0 (no widget).
const WidgetTypeIdentity kWidgetTypeIdentities[kWidgetTypeIdentityCount] = {
    {"WidgetTypeID", 1},
    {"TextWidgetTypeID", 2},
    {"MultilineTextWidgetTypeID", 3},
    {"RichTextWidgetTypeID", 4},
    {"RenderTargetWidgetTypeID", 5},
    {"ImageWidgetTypeID", 6},
    {"ConsoleWidgetTypeID", 7},
    {"VideoWidgetTypeID", 8},
    {"RTTextureWidgetTypeID", 9},
    {"FrameWidgetTypeID", 10},
    {"EmbededWidgetTypeID", 11},
    {"PanelWidgetTypeID", 12},
    {"ButtonWidgetTypeID", 13},
    {"CheckBoxWidgetTypeID", 14},
    {"WindowWidgetTypeID", 15},
    {"SimpleProgressBarWidgetTypeID", 16},
    {"ProgressBarWidgetTypeID", 17},
    {"SliderWidgetTypeID", 18},
    {"BaseListboxWidgetTypeID", 19},
    {"TextListboxWidgetTypeID", 20},
    {"GenericListboxWidgetTypeID", 21},
    {"UniversalListboxWidgetTypeID", 22},
    {"XComboBoxWidgetTypeID", 23},
    {"EditBoxWidgetTypeID", 24},
    {"MultilineEditBoxWidgetTypeID", 25},
    {"WorkspaceWidgetTypeID", 26},
    {"WidgetEventItemSelectedTypeID", 27},
};

void DeclareEngineTypes(QuillonScriptContext& context) {
  Class* const root = context.RootClass();
  auto name = [&context](const char* text) { return context.CanonicalName(text); };
  auto next = [&context] { return context.NextTypeIndex(); };
  Class* const entity = Register(context, new EntityClass(name("IEntity"), &context, next(), root));
  context.SetEntityClass(entity);
  Class* const managed =
      Register(context, new ManagedClass(name("Managed"), &context, next(), root));
  Register(context, new ScriptedWidgetEventHandlerClass(name("ScriptedWidgetEventHandler"),
                                                        &context, next(), managed));
  gWidgetClass.store(
      Register(context, new ManagedClass(name("Widget"), &context, next(), managed)));
  Register(context, new ScriptedOLinkClass(name("Link"), &context, next(), root));
  Class* const moduleClass = Register(
      context, new Class(name("ScriptModule"), &context, next(), root, sizeof(ScriptModule)));
  gScriptModuleClass.store(moduleClass);
  context.SetClass(moduleClass);

  const auto [link, linkFlags] = context.LookupName("Link", false, true);
  if (link != nullptr && link->Kind() == kKindClass)
    ScriptedOLinkClass::BindNatives(context, static_cast<Class&>(*link));

  Instance* const self = &context;
  DeclareGlobal(context, "g_Script", moduleClass, kVarProtected,
                moduleClass != nullptr ? &self : nullptr);
  DeclareGlobal<float>(context, "ftime", context.FloatType(), kVarProtected, nullptr);
  constexpr float kMax = FLT_MAX;
  constexpr float kMin = FLT_MIN;
  DeclareGlobal(context, "FLT_MAX", context.FloatType(), kVarConst, &kMax);
  DeclareGlobal(context, "FLT_MIN", context.FloatType(), kVarConst, &kMin);

  DeclareEnums(context, kEnumsBeforeIdentities);
  for (const WidgetTypeIdentity& identity : kWidgetTypeIdentities) {
    Variable* const constant = context.AddGlobalVariable(identity.name, context.IntType(), 0);
    if (constant != nullptr) constant->value.raw = static_cast<uint32_t>(identity.identity);
  }
  DeclareEnums(context, kEnumsAfterIdentities);
}

Class* GlobalWidgetClass() {
  return gWidgetClass.load();
}

Class* GlobalScriptModuleClass() {
  return gScriptModuleClass.load();
}

void ForgetEngineTypes(const QuillonScriptContext& context) {
  for (std::atomic<Class*>* stored : {&gWidgetClass, &gScriptModuleClass}) {
    Class* cls = stored->load();
    if (cls != nullptr && cls->Module() == &context) stored->compare_exchange_strong(cls, nullptr);
  }
}

}  // namespace zrn
