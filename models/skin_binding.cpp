// Shape::BindSkin: the vertices of a skinned level follow up to four bones
// each, and a section names its bones through a window of at most 55
// positions of the level's sub-skeleton table, so that one byte per bone
// suffices. The weights come from the selections named like the bones;
// sections that need more bones are split, windows are shared where the
// bones allow, and a vertex used by sections of different windows is
// duplicated.

#include "models/skin_binding.h"

#include "modelanim/skeletal/level_skinning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "config/param_array.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "modelanim/skeletal/level_skinning.h"
#include "models/lod_shape.h"
#include "models/resolutions.h"
#include "models/shape.h"
#include "models/source/model_config.h"
#include "modelanim/skeletal/skeleton_source.h"

namespace skin_binding {

// Marks an unused slot in a bone record, which leaves 0 to 254 for real bones and table positions.
constexpr uint8_t kNoBone = 255;

// The face's vertices, each position once.
template <class Visit>
void ForEachFaceVertex(const FaceData& faces, int32_t offset, int32_t vertexCount, Visit&& visit) {
  const int16_t n = faces.VertexCountAt(offset);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t vertex = faces.VertexAt(offset, k);
    // Numbers at or past vertexCount are dropped, so visitors can index their vertex tables with
    // what they get. k still counts the dropped corners.
    if (vertex < vertexCount) visit(k, vertex);
  }
}

// The parent of every bone, looked up once.
std::vector<int32_t> ParentsOf(const SkeletonSource& source) {
  std::vector<int32_t> parents(static_cast<size_t>(source.BoneCount()));
  for (int32_t bone = 0; bone < source.BoneCount(); ++bone) parents[static_cast<size_t>(bone)] = source.ParentIndex(bone);
  return parents;
}

int32_t PointNumber(const Shape& level, int32_t vertex) {
  return vertex < level.vertexToPoint.Size() ? level.vertexToPoint[vertex] : vertex;
}

const char* BoneName(const SkeletonSource& source, int32_t bone) {
  return bone >= 0 && bone < source.BoneCount() ? source.bones[bone].name.CStr() : "";
}

// The groups of the skeleton's class in the model configuration: each
// element of "BoneGroups" that is an array, its names that are bones.
AutoArray<AutoArray<int32_t>> ReadBoneGroups(const SkeletonSource& source, const ModelConfig& config) {
  // A missing skeleton class, a missing BoneGroups entry or one that is not an array all give an
  // empty result, the same as binding without a configuration.
  AutoArray<AutoArray<int32_t>> groups;
  const ParamEntryPtr& skeletons = config.GetSkeletonsClass();
  if (!skeletons) return groups;
  const ParamEntryPtr skeleton = skeletons->FindEntry(source.GetName().CStr());
  if (!skeleton || !skeleton->IsClass()) return groups;
  const ParamEntryPtr list = skeleton->FindEntry("BoneGroups");
  if (!list || !list->IsArray()) return groups;
  for (int32_t i = 0; i < list->GetSize(); ++i) {
    const IParamArrayValue& element = list->GetItem(i);
    if (!element.IsArrayValue()) continue;
    AutoArray<int32_t> group;
    for (int32_t k = 0; k < element.GetItemCount(); ++k) {
      const IParamArrayValue* const item = element.GetItem(k);
      if (item == nullptr) continue;
      RString name = item->GetValue();
      name.Lower();
      const int32_t bone = source.FindBone(name.CStr());
      // A name that is no bone of this skeleton is passed over. The group is kept even when that
      // leaves it empty.
      if (bone >= 0) group.Add(bone);
    }
    groups.Add(std::move(group));
  }
  return groups;
}

// A section record being split, with the bones it holds.
struct Record {
  ShapeSection section;
  BoneSet bones;
};

// The bones a face brings: those of its vertices' lists, with their
// neighbours' lists on a shadow volume, and their groups.
void FaceBones(const FaceData& faces, int32_t offset, const AutoArray<VertexBoneList>& weights,
               const AutoArray<VertexNeighbours>* neighbours, const BoneSet& held, BoneSet& added, BoneSet& all,
               const AutoArray<AutoArray<int32_t>>& groups) {
  // added is what would come on top of held, all is the face taken alone; BindSkin uses the first
  // to extend a section and the second to start a new one.
  ForEachFaceVertex(faces, offset, weights.Size(), [&](int32_t, int32_t vertex) {
    CollectBones(weights[vertex], held, added, all, groups);
    // The neighbours' weights are later converted with the same window as the vertex's own, so
    // their bones have to be counted for the section as well.
    if (neighbours != nullptr && vertex < neighbours->Size()) {
      CollectBones((*neighbours)[vertex].nextBones, held, added, all, groups);
      CollectBones((*neighbours)[vertex].previousBones, held, added, all, groups);
    }
  });
}

// Places the records' bone sets into the sub-skeleton table.
class WindowPlacer {
 public:
  WindowPlacer(AutoArray<int32_t>& table, int32_t maxBones) : table_(table), maxBones_(maxBones) {}

  // Tries the previous record's window first, then the starts from 0 up, and takes the first that
  // can hold the bones. With a table of 4, 7, 9, at most 3 bones and a record of 9 and 2, start 0
  // fails because 2 would land at position 3; start 1 finds 9 at position 2 and appends 2 at
  // position 3, giving start 1 and size 3.
  void Place(std::vector<Record>& records) {
    for (size_t r = 0; r < records.size(); ++r) {
      const BoneSet& bones = records[r].bones;
      int32_t size = 0;
      if (Fits(bones, start_, size)) {
        // Fits only measures. Commit has to follow with the same start, since it appends the
        // missing bones in the order Fits counted them.
        Commit(bones, start_);
        if (size > windowSize_) {
          // The earlier records of this window take the larger size.
          for (size_t k = r; k-- > 0 && records[k].section.boneGroup == start_;) {
            records[k].section.boneGroupEnd = size;
          }
          windowSize_ = size;
        }
      } else {
        int32_t p = 0;
        const int32_t length = table_.Size();
        while (p < length && !Fits(bones, p, size)) ++p;
        if (p == length && !Fits(bones, p, size)) {
          // Only a face of more bones than a window holds gets here; it
          // keeps a window of its own at the table's end.
          size = bones.bones.Size();
        }
        Commit(bones, p);
        start_ = p;
        windowSize_ = size;
      }
      records[r].section.boneGroup = start_;
      // boneGroupEnd holds the window's size and not its last position; BindSkin adds it to
      // boneGroup and takes 1 off to get that.
      records[r].section.boneGroupEnd = windowSize_;
    }
  }

 private:
  int32_t Find(int32_t bone, int32_t first, int32_t last) const {
    for (int32_t p = first; p <= last && p < table_.Size(); ++p) {
      if (table_[p] == bone) return p;
    }
    return -1;
  }
  // Whether every bone is in [p, p + max - 1] or can be appended within it;
  // size is then the window up to the last position used.
  bool Fits(const BoneSet& bones, int32_t p, int32_t& size) const {
    const int32_t last = p + maxBones_ - 1;
    int32_t appended = 0;
    int32_t lastUsed = p - 1;
    for (const int32_t bone : bones.bones) {
      int32_t at = Find(bone, p, last);
      if (at < 0) {
        // Each missing bone is counted at the next place past the table's end without changing the
        // table, so a start can be tried and given up.
        at = std::max(table_.Size(), p) + appended++;
        if (at > last) return false;
      }
      lastUsed = std::max(lastUsed, at);
    }
    // An empty set gives size 0, as lastUsed then stays at p - 1.
    size = lastUsed - p + 1;
    return true;
  }
  void Commit(const BoneSet& bones, int32_t p) {
    const int32_t last = p + std::max(maxBones_, bones.bones.Size()) - 1;
    for (const int32_t bone : bones.bones) {
      // Only the window is searched, so a bone can stand at several places in the table when
      // different windows need it. That is why skeletonToSubSkeleton holds a list for each bone.
      if (Find(bone, p, last) < 0) table_.Add(bone);
    }
  }

  AutoArray<int32_t>& table_;
  const int32_t maxBones_;
  int32_t start_ = 0;
  int32_t windowSize_ = 0;
};

// The shadow volume's neighbour record: next and previous vertex and their
// converted weights.
VertexRecord32 NeighbourRecord(const VertexNeighbours& entry, const VertexBoneRecord& next,
                               const VertexBoneRecord& previous) {
  // Bytes 0 to 3 take the two vertex numbers, 4 to 15 the next vertex's weights and 16 to 27 those
  // of the previous one.
  VertexRecord32 record;
  std::memcpy(record.bytes, &entry.next, 2);
  std::memcpy(record.bytes + 2, &entry.previous, 2);
  static_assert(sizeof(VertexBoneRecord) == 12);
  std::memcpy(record.bytes + 4, &next, 12);
  std::memcpy(record.bytes + 16, &previous, 12);
  return record;
}

VertexBoneRecord Unconverted(const VertexBoneList& list) {
  VertexBoneRecord record;
  record.count = static_cast<uint32_t>(list.count);
  for (int32_t i = 0; i < VertexBoneList::kMaxBones; ++i) {
    // Slots from count on get kNoBone and weight 0, so records of the same bones compare equal
    // whatever the list held there.
    record.SetPair(i, i < list.count ? list.bones[i] : kNoBone, i < list.count ? list.weights[i] : 0);
  }
  return record;
}

}  // namespace skin_binding

// Only the weights are taken back, slot by slot, so the list keeps its bones, their order and its
// count. This relies on NormalizeVertexWeights leaving each pair in its slot.
void NormalizeBoneWeights(VertexBoneList& list) {
  VertexBoneWeights weights;
  weights.count = list.count;
  const int32_t used = std::clamp(list.count, 0, VertexBoneList::kMaxBones);
  for (int32_t i = 0; i < used; ++i) {
    weights.pairs[2 * i] = list.bones[i];
    weights.pairs[2 * i + 1] = list.weights[i];
  }
  NormalizeVertexWeights(weights);
  for (int32_t i = 0; i < used; ++i) list.weights[i] = weights.pairs[2 * i + 1];
}

// Replaces each bone by its first position in the table between first and last, both included. For
// a bone at positions 2 and 60, a window of 56 to 110 gives 60. The stored position counts from
// the table's start, not from the window's.
VertexBoneRecord ToSubSkeletonWeights(const VertexBoneList& weights, const Shape& level, int32_t first,
                                      int32_t last) {
  VertexBoneRecord converted = skin_binding::Unconverted(weights);
  for (int32_t i = 0; i < weights.count && i < VertexBoneList::kMaxBones; ++i) {
    const int32_t bone = weights.bones[i];
    const AutoArray<int32_t>* const positions =
        bone != skin_binding::kNoBone && bone < level.skeletonToSubSkeleton.Size() ? &level.skeletonToSubSkeleton[bone]
                                                                                    : nullptr;
    int32_t found = -1;
    if (positions != nullptr) {
      for (const int32_t position : *positions) {
        if (position >= first && position <= last) {
          found = position;
          break;
        }
      }
    }
    if (found < 0) {
      LstF("Bone in range %d ... %d not found in subskeleton:", first, last);
      if (positions != nullptr) {
        for (const int32_t position : *positions) LstF("- %d", position);
      }
      continue;
    }
    // 254 is the highest position a record can name, as 255 is kNoBone.
    if (found > 254) {
      LstF("SubSkeletonIndex: %d", found);
      ErrF("Error: SubSkeletonIndex out of bounds");
    }
    converted.SetPair(i, static_cast<uint8_t>(found), weights.weights[i]);
  }
  return converted;
}

// Fills weights from the selections named like the bones, then normalises each list. Bones go from
// the highest index down, which settles who comes first: on a discrete skeleton, a vertex in the
// selections of bones 7 and 3 stays with 7, and the sharing with 3 is only reported.
void Shape::CollectBoneWeights(const SkeletonSource& source, AutoArray<VertexBoneList>& weights,
                               const LODShape* model) {
  const char* const modelName = model != nullptr ? model->name.CStr() : "";
  const char* const levelName = model != nullptr ? model->GetLevelName(this) : "";
  const std::vector<int32_t> parents = skin_binding::ParentsOf(source);
  const bool discrete = source.isDiscrete != 0;
  for (int32_t k = source.BoneCount() - 1; k >= 0; --k) {
    const int32_t found = FindNamedSel(source.bones[k].name.CStr());
    if (found < 0) continue;
    const NamedSelection& selection = namedSelections[found];
    int32_t reported = -1;
    for (int32_t i = 0; i < selection.Points().Size(); ++i) {
      const int32_t vertex = selection.Points().Indices()[i];
      if (vertex < 0 || vertex >= weights.Size()) continue;
      VertexBoneList& list = weights[vertex];
      if (discrete && list.count > 0) {
        const int32_t b = list.bones[0];
        // reported holds the last bone named, so a run of vertices of the same bone gives one
        // message.
        if (b != reported) {
          reported = b;
          int32_t walk = b;
          // The step limit ends the climb even if the parents form a loop.
          for (int32_t steps = 0; walk >= 0 && walk != k && steps <= source.BoneCount(); ++steps) {
            walk = walk < static_cast<int32_t>(parents.size()) ? parents[static_cast<size_t>(walk)] : -1;
          }
          if (walk == k) {
            LstF("Warning: %s:%s, vertices of bone %s are shared with parent bone %s", modelName, levelName,
                 skin_binding::BoneName(source, b), skin_binding::BoneName(source, k));
          } else {
            LstF("Error: %s:%s, vertices of bone %s are shared with bone %s", modelName, levelName,
                 skin_binding::BoneName(source, b), skin_binding::BoneName(source, k));
          }
        }
        continue;
      }
      const uint8_t weight = selection.Points().WeightAt(i);
      if (k >= 255) {
        LstF("SubSkeletonIndex: %d", k);
        ErrF("Error: SubSkeletonIndex out of bounds");
      }
      const uint8_t bone = static_cast<uint8_t>(k & 0xFF);
      if (list.count < VertexBoneList::kMaxBones) {
        list.Add(bone, weight);
        continue;
      }
      // The new bone takes the slot of the smallest weight below its own, or is dropped when there
      // is none. Against 200, 30, 10 and 15, a weight of 20 replaces the 10, while a weight of 10
      // is itself left out.
      int32_t smallest = -1;
      for (int32_t p = 0; p < VertexBoneList::kMaxBones; ++p) {
        if (list.weights[p] < weight && (smallest < 0 || list.weights[p] < list.weights[smallest])) smallest = p;
      }
      const int32_t removed = smallest >= 0 ? list.bones[smallest] : k;
      LstF("Warning: %s:%s, too many bones (more than 4) on vertex %d, removed %s", modelName, levelName,
           skin_binding::PointNumber(*this, vertex), skin_binding::BoneName(source, removed));
      if (smallest >= 0) {
        list.bones[smallest] = bone;
        list.weights[smallest] = weight;
      }
    }
  }
  // Starts at 1 and falls to 0 at the first vertex with more than one bone, so 1 stays only when
  // no vertex follows several.
  SetStoredFlagByte(1);
  for (int32_t vertex = 0; vertex < weights.Size(); ++vertex) {
    VertexBoneList& list = weights[vertex];
    if (list.count <= 0) continue;
    int32_t sum = 0;
    for (int32_t i = 0; i < list.count; ++i) sum += list.weights[i];
    // Measured before normalising, which would hide the difference. Weights 128 and 64 add up to
    // 192, a share of about 0.75, and are reported as 75.
    const float share = static_cast<float>(sum) / 255.0f;
    if (share < 0.8f || share > 1.2f) {
      LstF("Warning: %s:%s, vertex: %d, sum of weights is %.0f, should be 100 ", modelName, levelName,
           skin_binding::PointNumber(*this, vertex), static_cast<double>(share * 100.0f));
    }
    NormalizeBoneWeights(list);
    if (list.count > 1) SetStoredFlagByte(0);
  }
}

// Writes the used bones and their ancestors depth first: the bones to boneList and their numbers
// of children to boneTable, with the root's count in front. If 1 and 2 hang from 0, 3 hangs from
// 1, and the sub-skeleton holds 3 and 2, boneList is 0, 1, 3, 2 and boneTable is 1, 2, 1, 0, 0.
void Shape::MarkUsedBones(const SkeletonSource& source) {
  const int32_t boneCount = source.BoneCount();
  const std::vector<int32_t> parents = skin_binding::ParentsOf(source);
  std::vector<bool> marked(static_cast<size_t>(boneCount), false);
  for (const int32_t used : subSkeletonToSkeleton) {
    // Stops at a marked bone, whose ancestors have been marked already; this also ends the climb
    // if the parents form a loop.
    for (int32_t bone = used; bone >= 0 && bone < boneCount && !marked[static_cast<size_t>(bone)];
         bone = parents[static_cast<size_t>(bone)]) {
      marked[static_cast<size_t>(bone)] = true;
    }
  }
  // Children in bone order; index boneCount stands for the root.
  std::vector<std::vector<int32_t>> children(static_cast<size_t>(boneCount) + 1);
  for (int32_t bone = 0; bone < boneCount; ++bone) {
    if (!marked[static_cast<size_t>(bone)]) continue;
    const int32_t parent = parents[static_cast<size_t>(bone)];
    children[static_cast<size_t>(parent >= 0 ? parent : boneCount)].push_back(bone);
  }
  boneTable.Clear();
  boneList.Clear();
  // Depth first without recursion: a deep chain of bones is outside input.
  struct Visit {
    int32_t node;
    size_t next;
  };
  std::vector<Visit> stack{{boneCount, 0}};
  boneTable.Add(static_cast<int32_t>(children[static_cast<size_t>(boneCount)].size()));
  while (!stack.empty()) {
    Visit& top = stack.back();
    const std::vector<int32_t>& list = children[static_cast<size_t>(top.node)];
    if (top.next >= list.size()) {
      stack.pop_back();
      continue;
    }
    // next is moved on before the push below, because push_back may move the stack's storage and
    // top must not be used after that.
    const int32_t child = list[top.next++];
    boneList.Add(child);
    boneTable.Add(static_cast<int32_t>(children[static_cast<size_t>(child)].size()));
    stack.push_back({child, 0});
  }
}

// The steps depend on their order: weights collected, sections split, windows placed, the reverse
// table filled, and only then the weights converted, since the conversion looks positions up in
// that table. The level's sections, bone tables and face corners are rewritten on the way.
void Shape::BindSkin(const SkeletonSource& source, bool shadowVolume, int32_t maxBones, const LODShape* model,
                     float resolution, const ModelConfig* config) {
  using namespace skin_binding;
  const char* const modelName = model != nullptr ? model->name.CStr() : "";
  const AutoArray<AutoArray<int32_t>> groups =
      config != nullptr ? ReadBoneGroups(source, *config) : AutoArray<AutoArray<int32_t>>();
  // A level whose vertex count and data disagree has nothing to bind.
  if (Data() == nullptr || Data()->positions.Size() != VertexCount()) return;
  const int32_t vertexCount = VertexCount();
  AutoArray<VertexBoneList> weights;
  weights.Resize(vertexCount);
  for (VertexBoneList& list : weights) list = VertexBoneList{};
  CollectBoneWeights(source, weights, model);
  AutoArray<VertexNeighbours> neighbours;
  if (shadowVolume) BuildVertexNeighbours(weights, neighbours, modelName, ResolutionName(resolution));
  const AutoArray<VertexNeighbours>* const neighbourTable = shadowVolume ? &neighbours : nullptr;

  // Split the sections where the bones would overflow a window.
  std::vector<Record> records;
  const FaceData* const faces = Faces();
  bool oversizeReported = false;
  for (const ShapeSection& section : Sections()) {
    Record record;
    record.section = section;
    for (int32_t offset = section.begin; faces != nullptr && offset < section.end && faces->HasFaceAt(offset);
         offset = faces->NextFace(offset)) {
      BoneSet added;
      BoneSet all;
      FaceBones(*faces, offset, weights, neighbourTable, record.bones, added, all, groups);
      // With 50 bones held and a limit of 55, a face adding 5 still joins; one adding 7 closes the
      // section before itself and starts the next.
      if (record.bones.bones.Size() + added.bones.Size() <= maxBones) {
        for (const int32_t bone : added.bones) record.bones.bones.Add(bone);
        continue;
      }
      // A face that opens its record leaves nothing to close, so no section without faces is
      // stored here.
      if (offset > record.section.begin) {
        record.section.end = offset;
        records.push_back(record);
        record.section.begin = offset;
      }
      // The new record starts from all the bones of this face, not just added, because those
      // already held went with the closed record.
      record.bones = all;
      if (all.bones.Size() > maxBones && !oversizeReported) {
        LstF("Error: %s:%s, a face needs %d bones, more than the %d a section can hold", modelName,
             ResolutionName(resolution), all.bones.Size(), maxBones);
        oversizeReported = true;
      }
    }
    // The last record runs to the section's end, so each section gives at least one record, even
    // without faces.
    record.section.end = section.end;
    records.push_back(record);
  }

  subSkeletonToSkeleton.Clear();
  WindowPlacer(subSkeletonToSkeleton, maxBones).Place(records);
  // Bones that only points follow (memory points, proxies) still need a
  // place to be found at.
  for (int32_t bone = 0; bone < source.BoneCount(); ++bone) {
    const int32_t selection = FindNamedSel(source.bones[bone].name.CStr());
    if (selection < 0 || namedSelections[selection].Points().Size() == 0) continue;
    // Added behind the placed windows, so no position they use moves; a bone that has a place
    // already gets no second one.
    if (std::find(subSkeletonToSkeleton.begin(), subSkeletonToSkeleton.end(), bone) == subSkeletonToSkeleton.end()) {
      subSkeletonToSkeleton.Add(bone);
    }
  }
  skeletonToSubSkeleton.Clear();
  skeletonToSubSkeleton.Resize(source.BoneCount());
  // Positions go up, so each bone's list is ascending. Its first entry is the bone's lowest place,
  // which the vertices outside the faces use at the end.
  for (int32_t position = 0; position < subSkeletonToSkeleton.Size(); ++position) {
    const int32_t bone = subSkeletonToSkeleton[position];
    if (bone >= 0 && bone < skeletonToSubSkeleton.Size()) skeletonToSubSkeleton[bone].Add(position);
  }
  MarkUsedBones(source);
  PolygonStore::Sections& sections = Sections();
  // The records hold copies of the sections, so the old ones can be dropped here.
  sections.Resize(0);
  for (const Record& record : records) sections.Add(record.section);
  InvalidateFaceOffsets();

  // Convert the weights into each section's window; a vertex that two
  // windows see differently is duplicated, each copy chained to the next.
  VertexTableData& data = *Data();
  data.boneRecords.Resize(vertexCount);
  if (shadowVolume) data.records32.Resize(vertexCount);
  std::vector<bool> assigned(static_cast<size_t>(vertexCount), false);
  std::vector<int32_t> nextCopy(static_cast<size_t>(vertexCount), -1);
  std::vector<int32_t> originalOf(static_cast<size_t>(vertexCount));
  for (int32_t v = 0; v < vertexCount; ++v) originalOf[static_cast<size_t>(v)] = v;
  const auto convert = [&](int32_t vertex, int32_t first, int32_t last, VertexRecord32& neighbourRecord) {
    const VertexBoneRecord own = ToSubSkeletonWeights(weights[vertex], *this, first, last);
    if (shadowVolume) {
      const VertexNeighbours& entry = neighbours[vertex];
      neighbourRecord = NeighbourRecord(entry, ToSubSkeletonWeights(entry.nextBones, *this, first, last),
                                        ToSubSkeletonWeights(entry.previousBones, *this, first, last));
    }
    return own;
  };
  bool full = false;
  // The copies join their originals' selections and phases in one pass at
  // the end; a copy per duplicate would walk them all every time.
  std::vector<std::pair<int32_t, int32_t>> copies;
  FaceData* const store = Faces();
  for (const ShapeSection& section : sections) {
    const int32_t first = section.boneGroup;
    const int32_t last = section.boneGroup + section.boneGroupEnd - 1;
    for (int32_t offset = section.begin; store != nullptr && offset < section.end && store->HasFaceAt(offset);
         offset = store->NextFace(offset)) {
      const int16_t n = store->VertexCountAt(offset);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t vertex = store->VertexAt(offset, k);
        if (vertex >= vertexCount) continue;
        VertexRecord32 neighbourRecord;
        const VertexBoneRecord converted = convert(vertex, first, last, neighbourRecord);
        const auto matches = [&](int32_t candidate) {
          return data.boneRecords[candidate] == converted &&
                 (!shadowVolume || std::memcmp(data.records32[candidate].bytes, neighbourRecord.bytes, 32) == 0);
        };
        // The first use writes into the vertex itself, so a vertex seen through a single window
        // needs no copy.
        if (!assigned[static_cast<size_t>(vertex)]) {
          assigned[static_cast<size_t>(vertex)] = true;
          data.boneRecords[vertex] = converted;
          if (shadowVolume) data.records32[vertex] = neighbourRecord;
          continue;
        }
        // Follows the copies made so far. If vertex 10 was first used in window 0 to 20, a face in
        // window 21 to 40 gets a copy, say 500, and names that instead; the next face of the
        // second window finds 500 here, and no further copy is made.
        int32_t chain = vertex;
        while (!matches(chain) && nextCopy[static_cast<size_t>(chain)] >= 0) chain = nextCopy[static_cast<size_t>(chain)];
        if (!matches(chain)) {
          const int32_t copy = CopyVertexData(vertex);
          if (copy < 0) {
            // Reported once for the level; the corner keeps the original vertex.
            if (!full) {
              LstF("Error: %s:%s, too many vertices to give every bone window its own", modelName,
                   ResolutionName(resolution));
              full = true;
            }
            continue;
          }
          copies.emplace_back(vertex, copy);
          nextCopy[static_cast<size_t>(chain)] = copy;
          // Entry copy of nextCopy has to exist from now on, as a later search may walk on to this
          // copy and read its link. The new entry lands at that index because the vertex count and
          // the positions agreed at the start.
          nextCopy.push_back(-1);
          assigned.push_back(true);
          originalOf.push_back(vertex);
          weights.Add(VertexBoneList(weights[vertex]));
          if (shadowVolume) neighbours.Add(VertexNeighbours(neighbours[vertex]));
          data.boneRecords[copy] = converted;
          if (shadowVolume) data.records32[copy] = neighbourRecord;
          chain = copy;
        }
        if (chain != vertex) {
          const uint16_t stored = static_cast<uint16_t>(chain);
          // Corner k lies 2 + 2 * k bytes into the face, so corner 3 is at byte 8. Only the 16-bit
          // number changes, and the face's size and the offsets of the faces behind it stay as
          // they are.
          std::memcpy(store->bytes.Data() + offset + 2 + 2 * k, &stored, sizeof stored);
        }
      }
    }
  }
  ShareVertexCopies(copies);
  // Vertices no face uses follow the first place of each of their bones.
  for (int32_t vertex = 0; vertex < vertexCount; ++vertex) {
    if (assigned[static_cast<size_t>(vertex)]) continue;
    const VertexBoneList& list = weights[vertex];
    VertexBoneRecord record = Unconverted(list);
    for (int32_t i = 0; i < list.count && i < VertexBoneList::kMaxBones; ++i) {
      const int32_t bone = list.bones[i];
      // No section window applies to these vertices, so the bone's lowest position is taken; a
      // bone without a place gets kNoBone.
      const bool placed = bone < skeletonToSubSkeleton.Size() && !skeletonToSubSkeleton[bone].Empty();
      record.SetPair(i, placed ? static_cast<uint8_t>(std::min(skeletonToSubSkeleton[bone][0], 255)) : kNoBone,
                     list.weights[i]);
    }
    data.boneRecords[vertex] = record;
  }
}
