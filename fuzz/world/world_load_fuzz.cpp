// Loads arbitrary bytes as a saved World (text or binarized, chosen by the
// first byte) in both passes, with an entity factory of one test kind (and
// the two script cameras), the sample's camera effect classes, a radio
// message kind and a state-machine class. Whatever loads must save, and that save must load
// again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/factory_list.h"
#include "config/fsm.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/camera_construct.h"
#include "entities/camera_vehicle.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "exprscript/game_state.h"
#include "fuzz/support/fuzz_entry.h"
#include "objects/object_link.h"
#include "unitai/radio/radio_message.h"
#include "world/camera_effect.h"
#include "world/world.h"
#include "world/world_save.h"

namespace world_load_fuzz {

namespace {

EntityType* CarType() {
  // The type is made at the first call and shared by every car. The reference added here is never
  // released, so the type stays alive when the last car of an input goes away.
  static EntityType* const type = [] {
    auto* made = new EntityType(ParamEntryPtr(), 0);
    made->InitInternal("#fuzzcar", "");
    made->AddRef();
    return made;
  }();
  return type;
}

class FuzzCar final : public Entity {
 public:
  // A car has no model (null shape) and an empty creation record; its kind is set by hand, as
  // there is no configuration entry behind its type to take one from.
  FuzzCar() : Entity(nullptr, CarType(), CreationRecord{}) { SetKind(ObjectKind::Vehicle); }
};

EntityType* CameraType() {
  static EntityType* const type = [] {
    auto* made = new EntityType(ParamEntryPtr(), 0);
    made->InitInternal("#fuzzcamera", "");
    made->AddRef();
    return made;
  }();
  return type;
}

class FuzzSaveServices final : public WorldSaveServices {
 public:
  // The type name read from the save picks the class, compared exactly, case included. Any other
  // name gives a null reference, which the load has to cope with, as arbitrary input can name
  // anything.
  Ref<Entity> CreateEntity(World&, const char* type, const char*) override {
    const std::string name(type);
    if (name == "#fuzzcar") return Ref<Entity>(new FuzzCar);
    // The two script cameras, with their holder's parameter sets.
    if (name == "#fuzzcamera") return Ref<Entity>(new CameraVehicle(CameraType()));
    // Both cameras share one type object; only the name asked for decides which class is made.
    if (name == "#fuzzconstruct") return Ref<Entity>(new CameraConstruct(CameraType()));
    return nullptr;
  }
};

// The effect classes of the sample's configuration, so that saved effects
// of every type are made again through their classes.
constexpr char kCameraEffects[] =
    "class CfgCameraEffects { class Array {\n"
    "  class Flyby { type = 0; file = \"structures\\camera_flyby.p3d\"; duration = 6; scale = 1; "
    "spline = 1; };\n"
    "  class Fixed { type = 1; };\n"
    "  class Tracking { type = 2; };\n"
    "  class Tour { type = 3; chain[] = {\"Fixed\", \"Tracking\", \"Internal\"}; };\n"
    "  class Loop { type = 3; chain[] = {\"Loop\"}; };\n"
    "  class NoEffect { type = 4; };\n"
    "  class Internal { type = 5; };\n"
    "}; };\n";

void LoadCameraEffectClasses() {
  // The size leaves out the literal's closing zero, which would otherwise be parsed as part of the
  // text.
  auto memory = std::make_unique<QIStrStream>(kCameraEffects,
                                              static_cast<int32_t>(sizeof kCameraEffects - 1));
  // The preprocessing stream takes ownership of the memory stream, so only this one has to live
  // until the parse is done.
  QIPreprocessedStream in(std::move(memory));
  GlobalConfig().ParseStream(in);
}

// A radio message of the kind the seeds carry: a text and a unit link.
class FuzzOrder final : public RadioMessage {
 public:
  const char* TypeName() const override { return "TestOrder"; }
  // The base class writes and reads its own keys first, and the first failure ends the record. The
  // same code runs for both directions, so a key added here is both saved and loaded.
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError result = RadioMessage::Serialize(archive); result != LSOK) return result;
    if (const LSError result = archive.SerializeString("text", text_, 1); result != LSOK) return result;
    return SerializeLink(archive, "unit", unit_);
  }

 private:
  RString text_;
  ObjectLink unit_;
};

// A state machine of the class name the seeds carry.
class FuzzMachine final : public FSMScripted, public FSM {
 public:
  static std::unique_ptr<FSM> Create() { return std::make_unique<FuzzMachine>(); }
  int32_t GetFSMId() const override { return id_; }
  FSM* Archived() override { return this; }
  const char* GetStateName() const override { return "waiting"; }
  void SetTimeOut(float) override {}
  float TimeOutLeft() const override { return 0.0f; }
  bool TimedOut() const override { return false; }
  bool Update(FSMContext*) override { return false; }
  void Init() override {}
  // Defined below the class: it needs the registration, and the registration needs the address of
  // Create.
  const FSMClassRecord* GetClassName() const override;
  LSError Serialize(ParamArchive& archive) override {
    if (const LSError result = FSM::Serialize(archive); result != LSOK) return result;
    return archive.SerializeInt("id", id_, 1);
  }

 private:
  int32_t id_ = 0;
};

// The registration is made at the first call and then kept for the life of the process.
// GetClassName returns the record of this same object, so the name a machine is saved under is the
// one the factory list holds.
const FactoryRegistration<FSM>& FuzzMachineRegistration() {
  static const FactoryRegistration<FSM> registration(FSMFactoryList(), "TestMachine", &FuzzMachine::Create);
  return registration;
}
const FSMClassRecord* FuzzMachine::GetClassName() const { return &FuzzMachineRegistration().Record(); }

World& TheFuzzWorld() {
  // Built once and never deleted: all inputs of a process share this World. Services, effect
  // classes, the message type and the machine class are all in place before the World exists, and
  // so before the first load looks any of them up.
  static World* const world = [] {
    SetLogsSilenced(true);
    static FuzzSaveServices services;
    InstallWorldSaveServices(&services);
    LoadCameraEffectClasses();
    RegisterRadioMessageType("TestOrder", [] { return Ref<RadioMessage>(new FuzzOrder); });
    // Called only for its effect of creating the registration; without it the first load would not
    // find "TestMachine".
    FuzzMachineRegistration();
    return new World(nullptr, false);
  }();
  return *world;
}

// Used for the input and again for the text saved from it. Bytes that do not parse as an archive
// give LSBadFile before the World is touched; after that the result is the World's own.
LSError LoadFrom(World& world, const char* data, size_t size, bool binarized) {
  QIStrStream in(data, static_cast<int32_t>(size));
  ParamArchiveLoad archive;
  if (!archive.LoadStream(in, binarized)) return LSBadFile;
  return world.LoadGameFromArchive(archive, "fuzz input");
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(world_load_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  // An empty input has no first byte to choose the format by. The upper bound of 1048576 bytes
  // bounds the time per input and keeps the size well within the int32_t that LoadFrom casts it
  // to.
  if (size < 1 || size > (1u << 20)) return 0;
  World& world = TheFuzzWorld();
  const bool binarized = (data[0] & 1) != 0;
  const LSError loaded = LoadFrom(world, reinterpret_cast<const char*>(data + 1), size - 1, binarized);
  // Checked before the result is looked at, so a load that failed half way must also have left the
  // serializing state.
  if (world.IsSerializing()) std::abort();
  if (loaded == LSOK) {
    ParamArchiveSave save(kWorldSaveVersion);
    // The game state is handed to the archive before the World is serialized into it.
    save.SetParam(&GlobalGameState(), 0);
    if (world.Serialize(save) != LSOK) std::abort();
    QOStrStream out;
    // The save is written as text whatever the format of the input, hence the fixed false in the
    // reload below.
    if (!save.SaveStream(out, false)) std::abort();
    const std::string text(out.GetData(), static_cast<size_t>(out.GetTotal()));
    if (LoadFrom(world, text.data(), text.size(), false) != LSOK) std::abort();
  }
  // Runs after failed loads too, since the World is shared and whatever a load left in it would
  // reach the next input. The archive's error context is static and is cleared for the same
  // reason.
  world.CleanUp();
  ParamArchive::ClearErrorContext();
  return 0;
}

}  // namespace world_load_fuzz
