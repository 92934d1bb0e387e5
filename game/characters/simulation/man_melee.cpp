// A melee frame of a character: the striking part swept through space as
// lines (the weapon's blade between two frames, or a bundle from the eyes
// for the fists), what the lines meet, and the melee ammunition's hit on
// what is struck, at most once per swing. The server decides every hit
// from the character's own swing; no client names what it struck.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random/random_generator.h"
#include "entities/proxy_objects.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/man/close_range_melee.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/melee_sweep.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "objects/collision_buffer.h"

namespace man_melee_impl {
namespace {

const CloseRangePars* MeleeParsOf(const Ref<RefCount>& definition) {
  if (const auto* const character = dynamic_cast<const CharacterCloseRangePars*>(definition.Get())) {
    return character->pars.Get();
  }
  return dynamic_cast<const CloseRangePars*>(definition.Get());
}

// The frame of the hands proxy that holds the melee weapon, in the
// character's model space, as the pose carries it now. The weapon need be
// no firearm: a hammer has no weapon mode, only its place in the hands.
bool MeleeHandsFrame(const Man& man, const ManVisualState& state, Matrix4& frame) {
  const ProxyRecords& proxies = man.Type().LevelProxies();
  const int32_t level = man.meleeProxyLevel;
  const int32_t index = man.meleeProxyIndex;
  if (level < 0 || index < 0 || level >= proxies.LevelCount() || index >= proxies.Count(level)) return false;
  const ProxyObjectTyped& proxy = proxies.Get(level, index);
  Matrix4 bone = kIdentityMatrix4;
  man.AnimateBoneMatrix(bone, state, level, proxy.bone);
  frame = bone * proxy.transform;
  return true;
}

}  // namespace
}  // namespace man_melee_impl

namespace melee_sweep {

std::vector<LineContact> LineContacts(const Landscape& landscape, const Object& character, const Object* weapon,
                                      const Segment& line) {
  std::vector<LineContact> contacts;
  const Vector3 along = line.end - line.start;
  const float size = along.Size();
  const float length = std::min(size, 1000.0f);
  if (!(length > 0.0f) || !line.start.IsFinite() || !line.end.IsFinite()) return contacts;
  const Vector3 direction = along * (1.0f / size);
  Vector3 ground;
  const float toGround = landscape.IntersectWithGround(&ground, line.start, direction, length);
  const bool groundMet = toGround < length;
  const Vector3 end = line.start + direction * std::min(toGround, length);
  CollisionBuffer hits;
  const Landscape::FilterIgnoreTwo ignore(&character, weapon);
  landscape.ObjectCollisionLine(0.0f, hits, ignore, line.start, end, kLineRadius, IntersectionLevel::Fire,
                                IntersectionLevel::Geom, 0);
  for (int32_t i = 0; i < hits.Size(); ++i) {
    Object* const object = hits[i].object;
    if (object == nullptr) continue;
    // Once per contact of a swing's frame, a handful at most.
    contacts.push_back({object, false, dynamic_cast<const Person*>(object) != nullptr, hits[i].position,
                        hits[i].normal, hits[i].component});
  }
  if (groundMet) contacts.push_back({nullptr, true, false, ground, landscape.SurfaceNormal(ground.x, ground.z)});
  return contacts;
}

std::vector<LineContact> Sweep(const Landscape& landscape, const Object& character, const Object* weapon,
                               const std::vector<Segment>& lines, bool& groundOnlySeen) {
  std::vector<std::vector<LineContact>> met;
  met.reserve(lines.size());
  for (const Segment& line : lines) met.push_back(LineContacts(landscape, character, weapon, line));
  return SelectStruck(met, groundOnlySeen);
}

}  // namespace melee_sweep

void Man::MeleeAttackHit() {
  using namespace man_melee_impl;
  if (!closeRangeActive || closeRangePhase == 2) return;
  EntityAI* const inHands = GetEntityInHands();
  if (meleeWeapon.Get() != inHands) return;
  if (!IsActionInProgress(context_function::kMeleeStart, false) &&
      !IsActionInProgress(context_function::kMeleeHit, false)) {
    return;
  }
  const CloseRangePars* const pars = MeleeParsOf(meleeDefinition);
  Landscape* const landscape = ServerLandscape();
  if (pars == nullptr || landscape == nullptr) return;

  const ManVisualState& state = ManState();
  const Matrix4 world = GetWorldTransform(state);
  std::vector<melee_sweep::Segment> lines;
  if (pars->useCursor || inHands == nullptr) {
    // The fists: a bundle of five lines from the eyes along the aim.
    const Vector3 eye = EyePoint(world);
    const Vector3 aim = GetWeaponDirectionIn(state, Weapons().CurrentWeapon()).Normalized();
    const Vector3 side = Vector3(aim.z, 0.0f, -aim.x).Normalized();
    const Vector3 up(0.0f, 1.0f, 0.0f);
    lines.push_back({eye, eye + aim * pars->range});
    const bool leftHand = (closeRangeAttacks & 1) != 0;
    const float signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const auto& sign : signs) {
      const float a = std::min((RandomFloat() + 1.0f) * 0.05f, 0.1f);
      const float b = std::min((RandomFloat() + 1.0f) * 0.05f, 0.1f);
      const Vector3 offset = side * (sign[0] * (leftHand ? -a : a)) + up * (sign[1] * b);
      lines.push_back({eye + offset, eye + offset + aim * pars->range});
    }
  } else if (meleeRangeStartPoint >= 0 && meleeRangeEndPoint >= 0) {
    Matrix4 proxy;
    if (!MeleeHandsFrame(*this, state, proxy)) return;
    const Matrix4 frame = world * proxy;
    const Vector3 startPoint = inHands->AnimatePoint(meleeWeaponLevel, meleeRangeStartPoint);
    const Vector3 endPoint = inHands->AnimatePoint(meleeWeaponLevel, meleeRangeEndPoint);
    const Vector3 start = frame.TransformPoint(startPoint);
    const Vector3 end = frame.TransformPoint(endPoint);
    const bool hadPrevious = meleeLastStart.SquaredSize() > 0.0f || meleeLastEnd.SquaredSize() > 0.0f;
    const int32_t steps = melee_sweep::TravelSteps(hadPrevious, meleeLastStart, meleeLastEnd, start, end);
    for (int32_t i = 1; i < steps; ++i) {
      const Matrix4 between = InterpolateTransform(meleeLastFrame, frame, static_cast<float>(i) / steps);
      lines.push_back({between.TransformPoint(startPoint), between.TransformPoint(endPoint)});
    }
    if (start.SquaredSize() > 0.0f || end.SquaredSize() > 0.0f) lines.push_back({start, end});
    meleeLastStart = start;
    meleeLastEnd = end;
    meleeLastFrame = frame;
  }

  const std::vector<melee_sweep::LineContact> struck =
      melee_sweep::Sweep(*landscape, *this, inHands, lines, meleeHitGroundOnly);

  if (pars->ammo) {
    Cartridge cartridge;
    cartridge.ammo = Ref<ObjectType>(pars->ammo.Get());
    for (const melee_sweep::LineContact& contact : struck) {
      const HitInfo hit(cartridge, contact.position, contact.normal, Vector3(), Vector3());
      const Vector3 local =
          contact.object != nullptr ? contact.object->GetVisualState().GetInvTransform().TransformPoint(contact.position) : Vector3();
      landscape->ExplosionDamage(this, Vector3(), contact.object, local, hit, contact.object, contact.component, 1.0f,
                                 0.3f, 0.0f);
    }
  }
  if (melee_sweep::StrikesMoreThanGround(struck)) {
    closeRangePhase = 2;
    if (inHands != nullptr) {
      const ActionMapEntry entry = GetActionEntry(ManAction::BaseballAttackHit);
      if (entry.move != -1) {
        auto* const context = new ActionContextCloseRange();
        context->function = context_function::kMeleeHit;
        context->man = ManLink(this);
        context->moveId = entry.move;
        context->started = true;
        QueueMove(entry, context, false);
        // The other machines see the reaction of the world's own player;
        // a character the server steers is seen through its updates.
        if (IsWorldPlayer()) {
          CurrentManActionSteps().SendPlayRequest(*this, RString("BaseballAttackHit"), context_function::kMeleeHit,
                                                  false);
        }
      }
    }
  }
  if (closeRangePhase == 1) closeRangePhase = 2;
}

void Man::CommitSuicide() {
  if (IsDead()) return;
  suicideCommitted = true;
  const int32_t head = Type().hitHeadIndex;
  if (head >= 0 && head < HitPoints().Size()) {
    ChangeHit(this, head, 1.0f, true);
  }
  // A head's full damage kills through the hit points' share of the total;
  // a character without a head point dies of the total itself.
  if (!IsDead()) SetDamage(1.0f, true);
  ReportKilled(this);
}
