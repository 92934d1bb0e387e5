// Arbitrary configuration text through the real parser, then every class
// of "CfgFSMs" (at most 16) as a state-machine description, an entity
// without a model whose type names them all, 100 steps of its machines and
// of one of each description, and a save and load of every machine. No
// index may leave an array; a loaded machine must be in a state of its
// type or finished. "CfgObjectActions" and "CfgSurfaceActions" go into the
// action tables; an object of each model (at most 16) offers its actions,
// runs each and one past the list; a surface of each surface class does
// the same with its surface actions. Every "CfgRecoils" curve (at most 16)
// is sampled before, inside and past its keys, and every "CfgVoiceTypes"
// class (at most 16) resolved to a voice for a plain person: a segment
// stays inside the curve's keys and a voice names a "CfgVoice" class.
// Inputs with loops are skipped: a
// script's nested loops may run for hours without being wrong.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/fsm.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "entities/entity.h"
#include "entities/entity_fsm_functions.h"
#include "entities/entity_type.h"
#include "entities/fsm_entity.h"
#include "entities/person.h"
#include "entities/recoil_function.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"
#include "objects/object_actions.h"
#include "objects/object_variants.h"
#include "objects/surface_actions.h"

namespace fsm_config_fuzz {

namespace {

constexpr int kMaxMachines = 16;
constexpr int kSteps = 100;

bool HasLoop(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"while", "for", "waituntil", "spawn", "execvm", "call"}) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

void CheckState(const FSMEntity& machine) {
  const FSMEntityType* const type = machine.GetType();
  const int32_t state = machine.CurrentState();
  if (state == FSM::kNoState) return;
  if (type == nullptr || state < 0 || state >= type->StateCount()) std::abort();
  if (machine.Thresholds().size() != static_cast<size_t>(type->ThresholdCount())) std::abort();
}

// Saves the machine and loads it back into a fresh one of the same type.
void SaveAndLoad(const FSMEntity& machine) {
  ParamArchiveSave save(1);
  std::unique_ptr<FSM> held(new FSMEntity(machine));
  if (SerializeFSM(save, "machine", held, 1) != LSOK) std::abort();
  const auto* const entry = dynamic_cast<const ParamClassEntry*>(save.GetCurrentClass());
  ParamClass& root = *entry->GetEntry()->GetClassInterface();
  ParamArchiveLoadEntry load(std::make_unique<ParamClassEntry>(ParamEntryPtr(&root, &root)));
  ParamArchive child;
  if (!load.OpenSubclass("machine", child)) std::abort();
  std::unique_ptr<FSM> made = CreateFSMFromArchive(child);
  auto* const loaded = dynamic_cast<FSMEntity*>(made.get());
  if (loaded == nullptr) std::abort();
  loaded->SetType(machine.GetType());
  if (loaded->Serialize(child) != LSOK) std::abort();
  if (loaded->CurrentState() != machine.CurrentState()) std::abort();
  CheckState(*loaded);
}

void ExerciseActions(const ParamFile& config) {
  LoadObjectActionTables(config, nullptr);
  const ParamEntryPtr actions = config.FindEntryNoInheritance("CfgObjectActions");
  if (!actions || !actions->IsClass()) return;
  int models = 0;
  for (int i = 0; i < actions->GetEntryCount() && models < kMaxMachines; ++i) {
    const ParamEntryPtr model = actions->GetEntryByIndex(i);
    if (!model->IsClass()) continue;
    ++models;
    Ref<LODShape> shape(new LODShape());
    shape->name = model->GetEntry("model")->GetValueString();
    Ref<Object> object(new ObjectPlain(shape.Get(), CreationRecord{}));
    std::vector<ObjectActionOffer> offers;
    GetObjectActions(*object, object.Get(), offers);
    RString key = shape->name;
    key.Lower();
    const ObjectActionList* const list = TheObjectActions().Find(key.CStr());
    const int32_t count = list != nullptr ? static_cast<int32_t>(list->size()) : 0;
    if (static_cast<int32_t>(offers.size()) > count) std::abort();
    for (int32_t index = -1; index <= count; ++index) {
      const bool ran = ExecuteObjectAction(*object, MakeObjectAction(*object, index), object.Get());
      if (ran != (index >= 0 && index < count)) std::abort();
    }
  }
}

// Each surface class's surface (at most 16) offers its actions to a person
// and runs each and one past the list; a name within the cap reads back
// from every offer.
void ExerciseSurfaceActions(const ParamFile& config) {
  const ParamEntryPtr actions = config.FindEntryNoInheritance("CfgSurfaceActions");
  if (!actions || !actions->IsClass()) return;
  int surfaces = 0;
  for (int i = 0; i < actions->GetEntryCount() && surfaces < kMaxMachines; ++i) {
    const ParamEntryPtr surface = actions->GetEntryByIndex(i);
    if (!surface->IsClass()) continue;
    ++surfaces;
    const ParamEntryPtr model = surface->FindEntry("model");
    const std::string name = model && !model->IsClass() ? model->GetValueString().CStr() : "";
    const bool readable = name.size() <= kMaxSurfaceNameLength;
    const Ref<Object> person(new ObjectPlain(nullptr, CreationRecord{}));
    const Vector3 at(1, 0, 2);
    std::vector<ObjectActionOffer> offers;
    GetSurfaceActions(name, person.Get(), at, offers);
    RString key(name.c_str());
    key.Lower();
    const ObjectActionList* const list = TheSurfaceActions().Find(key.CStr());
    const int32_t count = list != nullptr ? static_cast<int32_t>(list->size()) : 0;
    if (static_cast<int32_t>(offers.size()) > count) std::abort();
    for (const ObjectActionOffer& offer : offers) {
      if (readable && !ReadSurfaceAction(offer.offered.action)) std::abort();
    }
    for (int32_t index = -1; index <= count; ++index) {
      const bool ran = ExecuteSurfaceAction(MakeSurfaceAction(name, index, at), person.Get());
      if (ran != (readable && index >= 0 && index < count)) std::abort();
    }
  }
}

void ExerciseRecoils(const ParamFile& config) {
  const ParamEntryPtr recoils = config.FindEntryNoInheritance("CfgRecoils");
  if (!recoils || !recoils->IsClass()) return;
  for (int i = 0; i < recoils->GetEntryCount() && i < kMaxMachines; ++i) {
    const RecoilFunction curve(config, recoils->GetEntryByIndex(i)->GetName().CStr());
    const int32_t keys = static_cast<int32_t>(curve.GetKeys().size());
    const float end = keys > 0 ? curve.GetKeys().back()._time : 0.0f;
    for (const float t : {-1.0f, 0.0f, end * 0.5f, end, end + 0.1f, end + 0.3f}) {
      const int32_t segment = curve.FindSegment(t);
      if (segment < -1 || segment >= keys) std::abort();
      RecoilSegment out;
      curve.Evaluate(t, out);
      float a = 0, b = 0, c = 0;
      curve.Interpolate(segment, t, a, b, c);
      curve.IsSegmentDone(segment, t);
      curve.IsFinished(t);
    }
  }
}

void ExerciseVoices(const ParamFile& config) {
  const ParamEntryPtr types = config.FindEntryNoInheritance("CfgVoiceTypes");
  if (!types || !types->IsClass()) return;
  const ParamEntryPtr voices = config.FindEntryNoInheritance("CfgVoice");
  const Ref<Person> person(new Person(nullptr, nullptr, CreationRecord{}));
  for (int i = 0; i < types->GetEntryCount() && i < kMaxMachines; ++i) {
    const RString voice = person->ResolveVoice(config, types->GetEntryByIndex(i)->GetName());
    if (voice.IsEmpty()) continue;
    if (!voices || !voices->FindEntry(voice.CStr())) std::abort();
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(fsm_config_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (HasLoop(text)) return 0;
  ParamFile& config = GlobalConfig();
  config.Clear();
  ClearFSMEntityTypes();
  QIPreprocessedStream in(
      std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  if (config.ParseStream(in) != LSOK) {
    config.Clear();
    return 0;
  }
  std::vector<std::string> names;
  if (const ParamEntryPtr machines = config.FindEntryNoInheritance("CfgFSMs");
      machines && machines->IsClass()) {
    for (int i = 0; i < machines->GetEntryCount() && static_cast<int>(names.size()) < kMaxMachines;
         ++i) {
      const ParamEntryPtr member = machines->GetEntryByIndex(i);
      if (member && member->IsClass()) names.push_back(member->GetName().CStr());
    }
  }
  {
    // The entity's type names every machine, so that "createFSM" finds them.
    ParamFile vehicles("fuzz_vehicles.cpp");
    ParamClass* const bird = vehicles.AddClass("CfgNonAIVehicles")->AddClass("FuzzBird");
    bird->Add("simulation", "alwayshide");
    bird->Add("model", "");
    const ParamEntryPtr fsm = bird->AddArray("fsm");
    for (const std::string& name : names) fsm->AddValue(name.c_str());
    VehicleTypeBank bank;
    bank.SetConfig(&vehicles);
    Ref<EntityType> type(bank.New("FuzzBird"));
    if (type) {
      Ref<Entity> entity(new Entity(nullptr, type.Get(), CreationRecord{}));
      std::vector<std::unique_ptr<FSMEntity>> own;
      for (const Ref<FSMEntityType>& machine : type->FSMTypes())
        own.push_back(std::make_unique<FSMEntity>(machine.Get()));
      for (int step = 0; step < kSteps; ++step) {
        entity->UpdateFSMs();
        for (const std::unique_ptr<FSMEntity>& machine : own) {
          machine->Update(*entity);
          CheckState(*machine);
        }
        for (int32_t slot = 0; slot < entity->FSMSlotCount(); ++slot) {
          if (const FSMEntity* const machine = entity->FSMInSlot(slot)) CheckState(*machine);
        }
      }
      if (entity->FSMSlotCount() > kMaxFSMSlots) std::abort();
      for (const std::unique_ptr<FSMEntity>& machine : own) SaveAndLoad(*machine);
      for (int32_t slot = 0; slot < entity->FSMSlotCount(); ++slot) {
        if (const FSMEntity* const machine = entity->FSMInSlot(slot)) SaveAndLoad(*machine);
      }
    }
  }
  ExerciseActions(config);
  ExerciseSurfaceActions(config);
  ExerciseRecoils(config);
  ExerciseVoices(config);
  // What the scripts stored in the global namespace goes with the input.
  DefaultNamespace().Reset();
  TheObjectActions().Clear();
  TheSurfaceActions().Clear();
  ClearFSMEntityTypes();
  config.Clear();
  return 0;
}

}  // namespace fsm_config_fuzz
