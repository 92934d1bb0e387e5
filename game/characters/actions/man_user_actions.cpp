// The user actions a character offers the unit that asks (its own
// gestures, setting off its pipe bombs, night vision; a conversation with
// another character; hiding its corpse), their menu parameters, and what
// the character does when one of them is performed on it. A client's
// request for one of these goes through the server's one check, which
// performs only an action the character offers the sender's person now.

#include <array>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

#include "core/diagnostics.h"
#include "entities/action_params.h"
#include "entities/entity_user_actions.h"
#include "entities/ui_action_types.h"
#include "exprscript/eval_error.h"
#include "exprscript/game_state.h"
#include "exprscript/game_type.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/actions/man_user_action_links.h"
#include "game/characters/animation/missing_layer_notice.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_pipe_bombs.h"
#include "objects/object_link.h"

namespace man_user_actions {
namespace {

// A pipe bomb is set off from within 300 m.
constexpr float kTouchOffReachSquared = 90000.0f;
// A corpse is hidden from arm's length.
constexpr float kHideBodyReach = 3.0f;
// The gestures "Salute" to "Shave" play the move actions 34 numbers below.
constexpr int32_t kGestureToMoveAction = 34;
constexpr int32_t kFirstGesture = ToNumber(UIActionType::Salute);
constexpr int32_t kLastGesture = ToNumber(UIActionType::Shave);

MissingLayerNotice gNoKnowledgeBase("Character conversations: the units' knowledge bases");

ManUserActionLinks gLinksStandIn;
ManUserActionLinks* gLinks = &gLinksStandIn;

UIAction Offer(Ref<Action> action, float radius = kTakeActionReach) {
  UIAction entry;
  entry.action = std::move(action);
  entry.radius = radius;
  return entry;
}

// The slots of the standing offers: the gestures, then the others.
constexpr int32_t kGestureCount = kLastGesture - kFirstGesture + 1;
constexpr int32_t kStandingOthers[] = {ToNumber(UIActionType::TouchOff),    ToNumber(UIActionType::NVGoggles),
                                       ToNumber(UIActionType::NVGogglesOff), ToNumber(UIActionType::Talk),
                                       ToNumber(UIActionType::HideBody),     ToNumber(UIActionType::HealSoldier),
                                       ToNumber(UIActionType::FirstAid)};
constexpr int32_t kStandingSlots = kGestureCount + static_cast<int32_t>(std::size(kStandingOthers));

// The slot of each type number, -1 for a type that is no standing offer:
// looked up for every offer of every gathering.
constexpr int32_t HighestStandingType() {
  int32_t highest = kLastGesture;
  for (const int32_t type : kStandingOthers) highest = type > highest ? type : highest;
  return highest;
}
constexpr int32_t kHighestStandingType = HighestStandingType();
struct StandingSlotTable {
  std::array<int8_t, kHighestStandingType + 1> slots{};
  constexpr StandingSlotTable() {
    for (int8_t& slot : slots) slot = -1;
    for (int32_t type = kFirstGesture; type <= kLastGesture; ++type) {
      slots[static_cast<size_t>(type)] = static_cast<int8_t>(type - kFirstGesture);
    }
    for (size_t i = 0; i < std::size(kStandingOthers); ++i) {
      slots[static_cast<size_t>(kStandingOthers[i])] = static_cast<int8_t>(kGestureCount + static_cast<int32_t>(i));
    }
  }
};
constexpr StandingSlotTable kStandingSlotOf;

int32_t StandingSlot(int32_t type) {
  if (type < 0 || type > kHighestStandingType) return -1;
  return kStandingSlotOf.slots[static_cast<size_t>(type)];
}

void OfferBasic(const ActionCollector& collect, UIActionType type, Man& target, float radius = kTakeActionReach) {
  target.CollectStandingOffer(collect, ToNumber(type), radius);
}

// A person rides a vehicle while its unit sits in one, or while it hangs
// under another object.
bool RidesVehicle(const EntityAI& person, const Man* asCharacter) {
  return person.HierarchyParent() != nullptr || (asCharacter != nullptr && asCharacter->UnitInVehicle());
}

const Man* AsCharacter(const EntityAI* person) {
  return person != nullptr && person->IsKindOf(NetworkObjectKind::Man) ? static_cast<const Man*>(person) : nullptr;
}

bool IsGesture(int32_t type) { return type >= kFirstGesture && type <= kLastGesture; }

// The character's own gestures: every one with an animation graph, else
// those the current move's action map (or, for a move without one, the
// moves type's map of the default stance) plays on the primary layer; a
// gesture-layer entry is refused with a line.
void OfferGestures(Man& man, const ActionCollector& collect) {
  if (man.animGraphInstance != nullptr) {
    for (int32_t type = kFirstGesture; type <= kLastGesture; ++type) {
      OfferBasic(collect, static_cast<UIActionType>(type), man);
    }
    return;
  }
  const MovesTypeMan* const moves = man.Type().moveType.Get();
  if (moves == nullptr) return;
  const MoveInfoMan* const current = man.ResolvedMove(man.ManState().movesState.primary.move);
  const ActionMap* const map = current != nullptr ? current->actionMap.Get() : nullptr;
  for (int32_t type = kFirstGesture; type <= kLastGesture; ++type) {
    const ManAction action = static_cast<ManAction>(type - kGestureToMoveAction);
    const ActionMapEntry entry =
        map != nullptr ? man.GetActionMapEntry(*map, action)
                       : moves->FindActionByUpDegree(man.movesLayer.DefaultUpDegree(), moves->ActionIndex(action));
    if (Man::PrimaryMoveOf(entry) == -1) continue;
    OfferBasic(collect, static_cast<UIActionType>(type), man);
  }
}

// Walks the placed bombs, dropping entries whose explosive is gone or no
// pipe bomb; the live ones within 300 m of the character are counted.
int32_t CountBombsInReach(Man& man) {
  const ManPipeBombs& bombs = CurrentManPipeBombs();
  const Vector3 here = man.ManState().Position();
  int32_t inReach = 0;
  for (int32_t i = 0; i < man.pipeBombs.Size();) {
    Entity* const bomb = man.pipeBombs[i].Get();
    if (bomb == nullptr || bomb->IsMarkedDeleted() || !bombs.IsPipeBomb(*bomb)) {
      man.pipeBombs.Delete(i);
      continue;
    }
    if ((bomb->GetVisualState().Position() - here).SquaredSize() <= kTouchOffReachSquared) ++inReach;
    ++i;
  }
  return inReach;
}

void OfferOwnActions(Man& man, const ActionCollector& collect, bool onFoot) {
  if (onFoot) OfferGestures(man, collect);
  if (CountBombsInReach(man) > 0) OfferBasic(collect, UIActionType::TouchOff, man);
  if (man.CanUseNightVision()) OfferBasic(collect, man.nvg ? UIActionType::NVGogglesOff : UIActionType::NVGoggles, man);
}

// Another living character on foot whose kind hides bodies may hide a
// corpse that lies on the ground.
void OfferHideBody(Man& corpse, const ActionCollector& collect, const Man* hider, bool onFoot) {
  if (!onFoot || hider == &corpse || corpse.groundObject != nullptr) return;
  if (hider == nullptr || hider->IsDead() || !hider->Type().canHideBodies || !Man::AcceptsActingUnit(hider)) return;
  OfferBasic(collect, UIActionType::HideBody, corpse, kHideBodyReach);
}

// The text of a sentence's first item: the item itself when it is a
// string, or the first element of a non-empty array that starts with one.
RString SentenceText(const GameValue& item) {
  if (const RString* const text = item.GetStringText()) return *text;
  if (item.GetType() != GameArray) return RString();
  const GameArrayType& parts = item.GetArray();
  if (parts.Size() == 0) return RString();
  const RString* const first = parts[0].GetStringText();
  return first != nullptr ? *first : RString();
}

bool IsArrayOf(const GameValue& value, int32_t size) {
  return value.GetType() == GameArray && value.GetArray().Size() == size;
}

// The one sentence a knowledge base can open with: "Tell" it when it has a
// text and a message, "Talk" for a sentence of two items that names its
// choices.
void OfferSentence(Man& listener, const ActionCollector& collect, EntityAI& asker, const GameValue& sentence) {
  if (IsArrayOf(sentence, 4)) {
    const GameArrayType& items = sentence.GetArray();
    const RString* const topic = items[1].GetStringText();
    const RString* const words = items[2].GetStringText();
    if (topic == nullptr || words == nullptr || items[3].GetType() != GameArray) return;
    RString text = SentenceText(items[0]);
    if (text.IsEmpty()) return;
    const Ref<TellMessageRecord> message =
        TheTellRecordsLink().MakeMessageInfo(asker, *topic, *words);
    if (!message) return;
    for (const GameValue& argument : items[3].GetArray()) CurrentManUserActionLinks().React(asker, *message, argument);
    collect(Offer(Ref<Action>(new ActionTell(&listener, std::move(text), message))));
    return;
  }
  if (IsArrayOf(sentence, 2) && sentence.GetArray()[1].GetType() == GameArray) {
    OfferBasic(collect, UIActionType::Talk, listener);
  }
}

// A conversation open for as long as the offers are gathered.
class OpenConversation {
 public:
  OpenConversation(ManUserActionLinks& links, EntityAI& speaker, EntityAI& listener)
      : links_(links), speaker_(speaker), listener_(listener) {
    links_.OpenConversation(speaker_, listener_);
  }
  ~OpenConversation() { links_.CloseConversation(speaker_, listener_); }
  OpenConversation(const OpenConversation&) = delete;
  OpenConversation& operator=(const OpenConversation&) = delete;

 private:
  ManUserActionLinks& links_;
  EntityAI& speaker_;
  EntityAI& listener_;
};

// A unit blocked from acting on others is offered no conversation either.
inline bool FreeToTalk(const ManUserActionLinks& links, const EntityAI& person) {
  return links.HasKnowledgeBase(person) && links.SpeakingCount(person) <= 0 &&
         links.ListeningCount(person) <= 0 && links.ActionBlocking(person) == 0;
}

// What a player may say to this character: nothing while either of them
// is in another conversation, lacks a knowledge base or is blocked. A
// server asks for the player whose menu or request it answers, whose
// character is his own there; an AI-led character is offered nothing.
void OfferConversation(Man& listener, const ActionCollector& collect, EntityAI& asker, const Man* player) {
  if (player == nullptr || !(player->IsLocalPlayerPerson() || player->HasPlayerId())) return;
  ManUserActionLinks& links = CurrentManUserActionLinks();
  if (!FreeToTalk(links, asker) || listener.AIUnit() == nullptr || !FreeToTalk(links, listener)) return;
  const OpenConversation open(links, asker, listener);
  const GameValue& said = links.Openers(asker, listener);
  const GameType& saidType = said.GetType();
  if (said.GetNil() || saidType == GameNothing) {
    OfferBasic(collect, UIActionType::Talk, listener);
    return;
  }
  if (saidType != GameArray) return;
  const GameArrayType& sentences = said.GetArray();
  if (sentences.Size() == 1) {
    // Kept here: the knowledge base's reactions may change its answer.
    const GameValue sentence = sentences[0];
    OfferSentence(listener, collect, asker, sentence);
  } else if (sentences.Size() > 1) {
    OfferBasic(collect, UIActionType::Talk, listener);
  }
}

// "Tell" sends its message to the target's unit when that unit can act.
void PerformTell(const Action& action, EntityAI& actor) {
  const auto* const tell = dynamic_cast<const ActionTell*>(&action);
  if (tell == nullptr || tell->Message() == nullptr) return;
  auto* const target = static_cast<EntityAI*>(CastToEntityAI(action.Target()));
  if (target == nullptr || !target->IsKindOf(NetworkObjectKind::Person)) return;
  const PersonBrain* const unit = target->AIUnit();
  if (unit == nullptr || unit->lifeState >= 4 || unit->lifeState == static_cast<int32_t>(LifeState::Dead)) return;
  CurrentManUserActionLinks().SendMessage(actor, *target, *tell->Message());
}

Ref<Action> MakeBasic(int32_t type, Object* target) { return Ref<Action>(new ActionBasic(type, target)); }

Ref<Action> MakeTell(int32_t, Object* target) { return Ref<Action>(new ActionTell(target, RString(), nullptr)); }

void ReportMessageLeftOut() { LstFThrottled(60.0f, "%s", "Serialization of message not implemented"); }

}  // namespace
}  // namespace man_user_actions

bool ActionTell::IsEqual(const Action* other) const {
  return Action::IsEqual(other) &&
         CompareText(static_cast<const ActionTell*>(other)->text_, text_) == 0;
}

int ActionTell::Compare(const Action& other) const {
  if (const int order = Action::Compare(other)) return order;
  return CompareText(text_, static_cast<const ActionTell&>(other).text_);
}

std::vector<uint8_t> ActionTell::WriteParams() const {
  man_user_actions::ReportMessageLeftOut();
  std::vector<uint8_t> out;
  WriteStringParam(out, text_);
  return out;
}

bool ActionTell::ReadParams(std::span<const uint8_t> params) {
  man_user_actions::ReportMessageLeftOut();
  ActionParamReader reader(params);
  RString text;
  if (!ReadStringParam(reader, text) || !reader.Done()) return false;
  text_ = std::move(text);
  return true;
}

bool ActionTell::SetParamsFromScript(GameState& state, const GameArrayType& array) {
  if (array.Size() != 6) {
    state.SetError(EvalDim, {array.Size(), 6});
    return false;
  }
  const GameValue* sentence = &array[2];
  if (sentence->GetType() == GameArray) {
    const GameArrayType& led = sentence->GetArray();
    if (led.Size() == 0) {
      state.SetError(EvalDim, {0, 2});
      return false;
    }
    sentence = &led[0];
  }
  for (const GameValue* text : {sentence, &array[3], &array[4]}) {
    if (text->GetType() != GameString) {
      state.TypeError(GameString, text->GetType());
      return false;
    }
  }
  if (array[5].GetType() != GameArray) {
    state.TypeError(GameArray, array[5].GetType());
    return false;
  }
  text_ = sentence->GetString();
  return false;
}

Ref<Action> ActionTell::Clone() const {
  Ref<Action> copy(new ActionTell(Target(), text_, message_));
  copy->fromGUI = fromGUI;
  return copy;
}

bool ManUserActionLinks::HasKnowledgeBase(const EntityAI&) const {
  man_user_actions::gNoKnowledgeBase.Report();
  return false;
}

const GameValue& ManUserActionLinks::Openers(EntityAI&, EntityAI&) {
  static const GameValue nothing;
  return nothing;
}

ManUserActionLinks& CurrentManUserActionLinks() { return *man_user_actions::gLinks; }

ManUserActionLinks* InstallManUserActionLinks(ManUserActionLinks* links) {
  namespace mua = man_user_actions;
  ManUserActionLinks* const previous = mua::gLinks;
  mua::gLinks = links != nullptr ? links : &mua::gLinksStandIn;
  return previous == &mua::gLinksStandIn ? nullptr : previous;
}

void Man::GetActions(const ActionCollector& collect, EntityAI* person) {
  namespace mua = man_user_actions;
  if (!collect) throw std::bad_function_call();
  // A corpse on its way out offers nothing at all.
  if (hideBody > 0.0f) return;
  const bool own = person == this;
  // One look at the asker's kind for every question about it.
  const Man* const asker = own ? this : man_user_actions::AsCharacter(person);
  const bool onFoot = person == nullptr || !mua::RidesVehicle(*person, asker);
  // Only the character itself, seated in a vehicle, goes without them.
  if (!own || onFoot) {
    Person::GetActions(collect, person);
    OfferHealing(collect, asker);
  }
  if (person == nullptr) return;
  if (IsDead()) {
    mua::OfferHideBody(*this, collect, asker, onFoot);
    return;
  }
  if (own) {
    mua::OfferOwnActions(*this, collect, onFoot);
  } else if (onFoot) {
    mua::OfferConversation(*this, collect, *person, asker);
  }
}

bool Man::GetActionParams(AutoArray<RString>& params, const Action& action, EntityAI* person) {
  switch (static_cast<UIActionType>(action.Type())) {
    case UIActionType::TouchOff: {
      char count[16];
      std::snprintf(count, sizeof(count), "%d", man_user_actions::CountBombsInReach(*this));
      params.Add(RString(count));
      return true;
    }
    case UIActionType::Talk: {
      std::string name = GetPersonName();
      if (name.size() > kMaxIdentityText) name.resize(kMaxIdentityText);
      params.Add(RString(name.c_str()));
      return true;
    }
    case UIActionType::Tell: {
      const auto* const tell = dynamic_cast<const ActionTell*>(&action);
      params.Add(tell != nullptr ? tell->Text() : RString());
      return true;
    }
    case UIActionType::StrokeFist:
    case UIActionType::StrokeGun:
      return true;
    default:
      return Person::GetActionParams(params, action, person);
  }
}

void Man::CollectStandingOffer(const ActionCollector& collect, int32_t type, float radius) {
  namespace mua = man_user_actions;
  const int32_t slot = mua::StandingSlot(type);
  if (slot < 0) {
    collect(mua::Offer(Ref<Action>(new ActionBasic(type, this)), radius));
    return;
  }
  if (standingOffers.Size() == 0) standingOffers.Resize(mua::kStandingSlots);
  UIAction& offer = standingOffers[slot];
  if (!offer.action) offer.action = Ref<Action>(new ActionBasic(type, this));
  offer.radius = radius;
  collect(offer);
}

bool Man::HasPlacedPipeBombs() const { return pipeBombs.Size() > 0 && canTouchOff; }

void Man::PlayFireNotPossible() {
  if (animGraphInstance != nullptr) return;
  const int32_t move = PrimaryMoveOf(GetActionEntry(ManAction::FireNotPossible));
  if (move == -1) return;
  CurrentManActionSteps().KeepWeaponRaised(*this);
  PlayMove(MoveRequest(move));
}

bool Man::AcceptsActingUnit(const EntityAI* actor) {
  const PersonBrain* const unit = actor != nullptr ? actor->AIUnit() : nullptr;
  if (unit == nullptr) return false;
  const bool ableToAct = unit->lifeState == static_cast<int32_t>(LifeState::Alive) ||
                         unit->lifeState == static_cast<int32_t>(LifeState::Asleep);
  return ableToAct && CurrentManUserActionLinks().ActionBlocking(*actor) == 0;
}

void Man::PerformAction(const Action& action, EntityAI* person) {
  namespace mua = man_user_actions;
  if (!AcceptsActingUnit(person)) return;
  const int32_t type = action.Type();
  if (mua::IsGesture(type)) {
    PlayActionNowByIndex(static_cast<ManAction>(type - mua::kGestureToMoveAction));
    return;
  }
  switch (static_cast<UIActionType>(type)) {
    case UIActionType::HideBody:
      if (auto* const body = static_cast<EntityAI*>(CastToEntityAI(action.Target()))) body->HideBody();
      return;
    case UIActionType::TouchOff:
      TouchOffPipeBombs();
      return;
    case UIActionType::StrokeFist:
      PlayActionByIndex(ManAction::StrokeFist);
      return;
    case UIActionType::StrokeGun:
      PlayActionByIndex(ManAction::StrokeGun);
      return;
    case UIActionType::CancelAction:
      PlayStopMove();
      return;
    case UIActionType::IRLaserOn:
    case UIActionType::IRLaserOff:
      irEnable = type == ToNumber(UIActionType::IRLaserOn);
      return;
    case UIActionType::GunLightOn:
    case UIActionType::GunLightOff:
      lightWanted = type == ToNumber(UIActionType::GunLightOn);
      return;
    case UIActionType::PutMagazine:
      if (auto* const magazine = static_cast<EntityAI*>(CastToEntityAI(action.Second()))) PutMagazineOnGround(*magazine);
      return;
    case UIActionType::Talk:
      return;
    case UIActionType::Tell:
      mua::PerformTell(action, *person);
      return;
    default:
      if (!PerformHealing(action, person)) Person::PerformAction(action, person);
      return;
  }
}

void Man::HideBody() {
  if (groundObject != nullptr) return;
  hideBodyWanted = 1.0f;
  hideBody = 1.0f;
}

void Man::RegisterUserActions() {
  // A client's "Tell" names its target and the sentence's text: the server
  // performs the one it offers that client's character, with the message
  // its own knowledge base made, never one a request carries.
  for (const UIActionType type :
       {UIActionType::HideBody, UIActionType::TouchOff, UIActionType::NVGoggles,
        UIActionType::NVGogglesOff, UIActionType::StrokeFist, UIActionType::StrokeGun,
        UIActionType::CancelAction, UIActionType::IRLaserOn, UIActionType::IRLaserOff,
        UIActionType::GunLightOn, UIActionType::GunLightOff, UIActionType::Talk}) {
    TheActionTypes().Register(ToNumber(type), &man_user_actions::MakeBasic);
  }
  TheActionTypes().Register(ActionTell::kType, &man_user_actions::MakeTell);
  for (int32_t type = man_user_actions::kFirstGesture; type <= man_user_actions::kLastGesture; ++type) {
    TheActionTypes().Register(type, &man_user_actions::MakeBasic);
  }
}
