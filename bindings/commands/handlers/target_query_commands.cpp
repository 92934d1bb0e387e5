/*
 * Answers two script queries about targets: what a speaking person knows, and how a list of such
 * targets falls into groups. TargetsQuery filters the records of the speaker's agent and returns
 * candidate arrays, best first. TargetsAggregate parses arrays of that same layout, has them
 * grouped, and describes each group in labelled pairs, writing "$" where a value matches the
 * query. Both read the same five-element query through ParseFilters, though its first element is
 * the receiver in one and the speaker in the other.
 */
#include "bindings/commands/handlers/target_query_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "missions/locations/world_locations.h"
#include "missions/records/location.h"
#include "objects/object.h"
#include "unitai/ai_agent.h"
#include "unitai/kb/kb_target_aggregation.h"
#include "unitai/targets/target_knowledge.h"
#include "world/world.h"

namespace target_query_commands {
namespace {

// The four filters of a query, each with its valid flag.
struct QueryFilters {
  // A false flag means the filter lets everything pass, and its value must then not be used to
  // exclude a target.
  bool sideValid = false;
  int32_t side = 4;
  bool unitValid = false;
  const EntityType* unit = nullptr;
  bool placeValid = false;
  Vector3 place{0.0f, 0.0f, 0.0f};
  bool timeValid = false;
  float time = 0.0f;
};

// The answer is -1 for a value that is no side or carries no data, which ParseFilters takes as no
// side given.
int32_t SideNumber(const GameValue& value) {
  if (value.GetType() != GameSide || value.GetData() == nullptr) return -1;
  return static_cast<const GameDataSide*>(value.GetData())->GetSide();
}

// The dynamic_cast gives null for a bank type that is not an AI type, so callers treat that like
// an empty name.
const EntityAIType* AITypeOf(const RString& className) {
  if (className.IsEmpty()) return nullptr;
  return dynamic_cast<const EntityAIType*>(GVehicleTypeBank().New(className.CStr()));
}

// Needs at least five elements, which both callers check first. Element 0 is not read here,
// because its meaning differs between them. An element of the wrong type raises no error; it just
// leaves its filter off.
QueryFilters ParseFilters(const GameArrayType& query) {
  QueryFilters filters;
  const int32_t side = SideNumber(query[1]);
  if (side >= 0) {
    filters.side = side;
    // Only sides 0 to 3 filter. A higher number is stored but leaves the flag false, so it
    // excludes nothing.
    filters.sideValid = side <= 3;
  }
  if (query[2].GetType() == GameString) {
    filters.unit = AITypeOf(query[2].GetString());
    // A class name that gives no AI type switches the filter off; it does not make the query match
    // nothing.
    filters.unitValid = filters.unit != nullptr;
  }
  if (query[3].GetType() == GameArray) {
    const GameArrayType& place = query[3].GetArray();
    if (place.Size() >= 2 && place[0].GetType() == GameScalar && place[1].GetType() == GameScalar) {
      // The second script number is the z coordinate and the height is set to 0, as distances here
      // are measured in the x-z plane. Further elements are ignored.
      filters.place = Vector3(place[0].GetScalar(), 0.0f, place[1].GetScalar());
      filters.placeValid = true;
    }
  }
  if (query[4].GetType() == GameScalar) {
    filters.time = query[4].GetScalar();
    // Zero, a negative number and NaN all fail this comparison and mean no time limit.
    filters.timeValid = filters.time > 0.0f;
  }
  return filters;
}

bool CheckElement(GameState& state, const GameValue& value, const GameType& expected) {
  if (value.GetType() == expected) return true;
  state.TypeError(expected, value.GetType());
  return false;
}

// A candidate value; false (with the interpreter's error) when it is not
// [accuracy, target, side, type, [x, z], time].
bool ParseCandidate(GameState& state, const GameValue& value, KBTargetCandidate& candidate) {
  if (!CheckElement(state, value, GameArray)) return false;
  const GameArrayType& items = value.GetArray();
  // Each size is tested before the elements it covers are read, and the candidate is written only
  // after every test has passed. The target in element 1 is type-checked but not stored, since the
  // candidate gets only the other five values.
  if (items.Size() != 6) {
    state.SetError(EvalDim, {items.Size(), 6});
    return false;
  }
  if (!CheckElement(state, items[0], GameScalar) || !CheckElement(state, items[1], GameObject) ||
      !CheckElement(state, items[2], GameSide) || !CheckElement(state, items[3], GameString) ||
      !CheckElement(state, items[4], GameArray)) {
    return false;
  }
  const GameArrayType& position = items[4].GetArray();
  if (position.Size() < 2) {
    state.SetError(EvalDim, {position.Size(), 2});
    return false;
  }
  if (!CheckElement(state, position[0], GameScalar) || !CheckElement(state, position[1], GameScalar) ||
      !CheckElement(state, items[5], GameScalar)) {
    return false;
  }
  candidate.accuracy = items[0].GetScalar();
  candidate.side = SideNumber(items[2]);
  candidate.type = AITypeOf(items[3].GetString());
  candidate.position = Vector3(position[0].GetScalar(), 0.0f, position[1].GetScalar());
  candidate.time = items[5].GetScalar();
  return true;
}

// Stays squared to save the root; whoever compares the result must use a squared limit.
float SquaredXZ(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// The strict comparison keeps the first of equally near locations. The result is null when the
// world has no locations.
const Location* NearestLocation(const Vector3& point) {
  const Location* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const Ref<Location>& location : TheWorldLocations().Items()) {
    const float d = SquaredXZ(location->GetPosition(), point);
    if (d < best) {
      best = d;
      nearest = location.Get();
    }
  }
  return nearest;
}

// Joins the label and the group's number: "COUNT" with k = 0 becomes "COUNT0".
GameValue Pair(const char* label, int32_t k, GameValue value) {
  const std::string name = label + std::to_string(k);
  GameArrayType pair;
  pair.Add(GameValue(name.c_str()));
  pair.Add(std::move(value));
  return GameValue(std::move(pair));
}

GameValue XZ(float x, float z) {
  GameArrayType items;
  items.Add(GameValue(x));
  items.Add(GameValue(z));
  return GameValue(std::move(items));
}

// Gives [[x, z], radius, marker], where the marker tells what x and z are measured from: "." the
// speaker, "$" the queried place, and the empty text the world's origin. With no location in the
// world, both coordinates and the marker are nil and only the radius is filled.
GameValue PlaceValue(const KBTargetAggregation& aggregation, const QueryFilters& filters, const Vector3& speaker) {
  GameArrayType place;
  const Location* const nearest = NearestLocation(aggregation.centre);
  if (nearest == nullptr) {
    GameArrayType none;
    none.Add(GameValue());
    none.Add(GameValue());
    place.Add(GameValue(std::move(none)));
    place.Add(GameValue(aggregation.radius));
    place.Add(GameValue());
    return GameValue(std::move(place));
  }
  const Vector3& centre = aggregation.centre;
  const Vector3 location = nearest->GetPosition();
  const char* marker = "";
  Vector3 from(0.0f, 0.0f, 0.0f);
  // The speaker is the base when at least as near to the centre as the nearest location. For a
  // centre at (120, 80), a speaker at (100, 50) and a location at (200, 80), the squares are 1300
  // and 6400, so the offset is [20, 30] with ".".
  if (SquaredXZ(speaker, centre) <= SquaredXZ(location, centre)) {
    marker = ".";
    from = speaker;
  } else if (filters.placeValid && SquaredXZ(filters.place, location) < 1.0f) {
    // The queried place counts as the location when it lies less than one unit from it; the
    // squared limit of 1 is the same as the plain one.
    marker = "$";
    from = filters.place;
  }
  place.Add(XZ(centre.x - from.x, centre.z - from.z));
  place.Add(GameValue(aggregation.radius));
  place.Add(GameValue(marker));
  return GameValue(std::move(place));
}

// The members' types grouped by their singular text; the group weighing
// most (size times its marked-target importance) leads.
void LeadingGroup(const KBTargetAggregation& aggregation, const std::vector<KBTargetCandidate>& candidates,
                  int32_t& size, RString& className) {
  struct Group {
    const EntityAIType* type;
    int32_t size;
  };
  std::vector<Group> groups;
  // Members are indices into the candidate list, so that list must be the very one that was
  // aggregated, in the same order. Members without a type are skipped, which can leave the group
  // sizes adding up to less than the member count.
  for (const int32_t index : aggregation.members) {
    const EntityAIType* const type = candidates[static_cast<size_t>(index)].type;
    if (type == nullptr) continue;
    bool found = false;
    for (Group& group : groups) {
      if (group.type->Texts().textSingular == type->Texts().textSingular) {
        ++group.size;
        found = true;
        break;
      }
    }
    // The first member met stands for its group: its type supplies both the importance and the
    // class name.
    if (!found) groups.push_back(Group{type, 1});
  }
  size = 0;
  className = RString();
  const World* const world = GetWorld();
  // Starts below zero so that a group of importance 0 can still lead. With equal weights the
  // earlier group stays.
  float heaviest = -1.0f;
  for (const Group& group : groups) {
    const float importance = world != nullptr ? world->GetMarkedTargetImportance(group.type) : 1.0f;
    const float weight = static_cast<float>(group.size) * importance;
    // Three members of importance 1 weigh 3 and lose to a single one of importance 5, which then
    // gives size 1 and a class name without "*". Without a world every importance is 1, and the
    // largest group leads.
    if (weight > heaviest) {
      heaviest = weight;
      size = group.size;
      className = group.size > 1 ? RString::Concat("*", group.type->GetClassName().CStr()) : group.type->GetClassName();
    }
  }
}

// Describes group k as seven pairs in a fixed order. COUNT covers all members, whereas UCOUNT and
// UTYPE describe the leading group alone.
GameValue Report(int32_t k, const KBTargetAggregation& aggregation, const std::vector<KBTargetCandidate>& candidates,
                 const QueryFilters& filters, const Vector3& speaker) {
  GameArrayType report;
  const bool several = aggregation.members.size() > 1;
  report.Add(Pair("COUNT", k, GameValue(static_cast<float>(aggregation.members.size()))));
  report.Add(Pair("SIDE", k,
                  filters.sideValid && filters.side == aggregation.side
                      ? GameValue("$")
                      : GameValue(GameValueExt(static_cast<TargetSide>(aggregation.side)))));
  RString unit;
  if (filters.unitValid && filters.unit == aggregation.type) {
    unit = "$";
  } else if (aggregation.type != nullptr) {
    unit = aggregation.type->GetClassName();
  }
  // A "*" in front marks several members, so a group that matches the unit filter reads "*$". A
  // group without a common type gives "*" alone.
  report.Add(Pair("UNIT", k, GameValue(several ? RString::Concat("*", unit.CStr()) : unit)));
  report.Add(Pair("PLACE", k, PlaceValue(aggregation, filters, speaker)));
  // With a limit of 60, ages from 5 to 40 give "$", while ages from 5 to 75 are written out as [5,
  // 75]. A negative earliest age also forces the numbers.
  const bool timeKnown = filters.timeValid && aggregation.earliest >= 0.0f && aggregation.latest <= filters.time;
  report.Add(Pair("TIME", k, timeKnown ? GameValue("$") : XZ(aggregation.earliest, aggregation.latest)));
  int32_t groupSize = 0;
  RString groupClass;
  LeadingGroup(aggregation, candidates, groupSize, groupClass);
  report.Add(Pair("UCOUNT", k, GameValue(static_cast<float>(groupSize))));
  report.Add(Pair("UTYPE", k, GameValue(groupClass)));
  return GameValue(std::move(report));
}

// A target the speaker knows, as a candidate of the aggregation.
struct KnownTarget {
  // Carries one record from the filtering to CandidateValue. The target can be null when the
  // record's object can no longer be resolved.
  float accuracy = 0.0f;
  Object* target = nullptr;
  int32_t side = 4;
  RString typeName;
  Vector3 position;
  float age = 0.0f;
};

// How much a record is worth telling: fresher, and nearer the queried
// place when there is one, is better; 1 for a target seen now at the place.
float AccuracyOf(float age, const Vector3& position, const QueryFilters& filters) {
  // An age of 100 halves the value to 0.5, and a distance of 1000 from the queried place halves it
  // again to 0.25. The age must not be negative, which KnownTargets ensures, so both divisors are
  // at least 1.
  float accuracy = 1.0f / (1.0f + 0.01f * age);
  if (filters.placeValid) accuracy /= 1.0f + 0.001f * std::sqrt(SquaredXZ(position, filters.place));
  return accuracy;
}

// What the speaker's records hold of live targets that pass the filters
// (side, a type the target derives from, seen at most `time` seconds ago),
// leaving out the speaker and the receiver themselves; best first, equal
// ones in the order the speaker learnt them.
std::vector<KnownTarget> KnownTargets(const AIAgent& agent, const Object* speaker, const Object* receiver,
                                      const QueryFilters& filters) {
  std::vector<KnownTarget> known;
  for (const std::unique_ptr<TargetKnowledge>& record : agent.TargetKB()) {
    // The never-seen mark has to be sorted out here, before the age is computed from the last-seen
    // time.
    if (record == nullptr || !record->IsKnownAlive() || record->GetLastSeen() == TargetKnowledge::kNeverSeen) continue;
    Object* const target = record->IdExact().Get();
    // The null test keeps records whose object is gone: without it, such a record would equal a
    // null receiver and be dropped.
    if (target != nullptr && (target == speaker || target == receiver)) continue;
    if (filters.sideValid && record->GetSide() != filters.side) continue;
    if (filters.unitValid && !record->IsKindOf(filters.unit)) continue;
    // A last-seen time ahead of the clock counts as age 0.
    const float age = std::max(0.0f, GlobalGameTime.Diff(record->GetLastSeen()));
    if (filters.timeValid && age > filters.time) continue;
    KnownTarget entry;
    entry.target = target;
    entry.side = record->GetSide();
    entry.typeName = record->GetType() != nullptr ? record->GetType()->GetClassName() : RString();
    entry.position = record->GetPosition();
    entry.age = age;
    entry.accuracy = AccuracyOf(age, entry.position, filters);
    known.push_back(std::move(entry));
  }
  std::stable_sort(known.begin(), known.end(),
                   [](const KnownTarget& a, const KnownTarget& b) { return a.accuracy > b.accuracy; });
  return known;
}

// [accuracy, target, side, type, [x, z], time]: what targetsAggregate reads.
GameValue CandidateValue(const KnownTarget& target) {
  // The order of these six items is the one ParseCandidate checks and reads, so the two must
  // change together. The time item is an age, not a point in time.
  GameArrayType items;
  items.Add(GameValue(target.accuracy));
  items.Add(GameValueFromWorldObject(target.target));
  items.Add(GameValue(GameValueExt(static_cast<TargetSide>(target.side))));
  items.Add(GameValue(target.typeName));
  items.Add(XZ(target.position.x, target.position.z));
  items.Add(GameValue(target.age));
  return GameValue(std::move(items));
}

}  // namespace
}  // namespace target_query_commands

GameValue TargetsQuery(GameState* state, const GameValue& speaker, const GameValue& query) {
  using namespace target_query_commands;
  // Every refusal returns this empty array, so the script can go through the result without
  // testing for nil.
  const GameValue empty{GameArrayType()};
  Object* const object = GameValueToWorldObject(speaker);
  // The kind is tested before the cast to Person, as the static_cast itself checks nothing.
  if (object == nullptr || !object->IsKindOf(NetworkObjectKind::Person) || static_cast<Person*>(object)->Brain() == nullptr) {
    return empty;
  }
  const GameArrayType& elements = query.GetArray();
  if (!CheckArraySize(*state, elements, 5)) return empty;
  // May be null when the element names no object; then only the speaker is left out of the answer.
  const Object* const receiver = GameValueToWorldObject(elements[0]);
  const QueryFilters filters = ParseFilters(elements);
  // A brain may lack a unit, so each step to the agent is tested before the next is taken.
  AIAgent* const agent = static_cast<Person*>(object)->Brain()->Unit() != nullptr
                             ? static_cast<Person*>(object)->Brain()->Unit()->GetAgent()
                             : nullptr;
  if (agent == nullptr) return empty;
  std::vector<KnownTarget> known = KnownTargets(*agent, object, receiver, filters);
  GameArrayType result;
  for (const KnownTarget& target : known) result.Add(CandidateValue(target));
  return GameValue(std::move(result));
}

GameValue TargetsAggregate(GameState* state, const GameValue& query, const GameValue& candidates) {
  using namespace target_query_commands;
  const GameValue empty{GameArrayType()};
  const GameArrayType& elements = query.GetArray();
  if (!CheckArraySize(*state, elements, 5)) return empty;
  // The speaker must be an AI entity, though it is used as a world object: only its position is
  // needed, to choose and compute the "." offsets.
  Object* const speaker = GameValueToEntityAI(elements[0]) != nullptr ? GameValueToWorldObject(elements[0]) : nullptr;
  if (speaker == nullptr) return empty;
  const QueryFilters filters = ParseFilters(elements);
  const GameArrayType& given = candidates.GetArray();
  std::vector<KBTargetCandidate> parsed;
  for (int i = 0; i < given.Size(); ++i) {
    KBTargetCandidate candidate;
    // One malformed candidate refuses the whole list, so no group is formed from part of it.
    if (!ParseCandidate(*state, given[i], candidate)) return empty;
    parsed.push_back(candidate);
  }
  GameArrayType result;
  const std::vector<KBTargetAggregation> aggregations = AggregateTargets(parsed);
  for (size_t k = 0; k < aggregations.size(); ++k) {
    // Groups are numbered from 0 in the order AggregateTargets returns them, and that number ends
    // each label of the report.
    result.Add(Report(static_cast<int32_t>(k), aggregations[k], parsed, filters, speaker->GetNetworkPosition()));
  }
  return GameValue(std::move(result));
}
