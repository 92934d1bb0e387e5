#pragma once
// Named selections: named sets of a level's points and faces, each member
// with an optional weight, by which animations, hidden parts, doors, convex
// components and scripts address parts of a model.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/interned_string.h"
#include "src/script/vm/script_types.h"

class FaceData;
class SerializeBinStream;
class Shape;

// A list of 16-bit point or face indices; the lookups that need it sorted
// ascending say so.
class IndexSelection {
 public:
  IndexSelection() = default;
  // A count of 0 or less leaves the list empty.
  IndexSelection(const int16_t* indices, int32_t count);

  // Position of the first index equal to value, -1 when absent.
  int32_t Find(int32_t value) const;
  // Whether every index of other occurs here, each occurrence matched by an
  // element of its own; both lists sorted ascending.
  bool Contains(const IndexSelection& other) const;

  int32_t Size() const { return indices_.Size(); }
  int16_t operator[](int32_t i) const { return indices_[i]; }
  AutoArray<int16_t>& Indices() { return indices_; }
  const AutoArray<int16_t>& Indices() const { return indices_; }

 private:
  AutoArray<int16_t> indices_;
};

// A point or face of a selection with its weight.
struct WeightedIndex {
  int16_t index = 0;
  uint8_t weight = 255;
};

// Indices with one weight byte each, or no weights when every member has
// full weight.
class Selection {
 public:
  // Weights of 254 and 255 count as full.
  static constexpr uint8_t kFullWeight = 254;

  Selection() = default;
  Selection(const int16_t* indices, int32_t count) : indices_(indices, count) {}
  // The weights are kept unless every one of them is full.
  Selection(const WeightedIndex* entries, int32_t count);

  // Inserts after any equal indices, keeping the list ascending; the weight
  // goes in at the same place when the selection keeps weights.
  void Insert(int16_t index, uint8_t weight);
  void Assign(const Selection& other);
  void Clear();

  int32_t Size() const { return indices_.Size(); }
  const IndexSelection& Indices() const { return indices_; }
  IndexSelection& Indices() { return indices_; }
  const AutoArray<uint8_t>& Weights() const { return weights_; }
  AutoArray<uint8_t>& Weights() { return weights_; }
  // The weight of member i (255 without weights).
  uint8_t WeightAt(int32_t i) const { return weights_.Empty() ? 255 : weights_[i]; }

 private:
  IndexSelection indices_;
  AutoArray<uint8_t> weights_;
};

// The point selection is the base; then the name, the face selection, the
// sections whose faces all belong to the selection and whether the level
// keeps that section list.
class NamedSelection : public zrn::Instance, public Selection {
 public:
  NamedSelection();
  NamedSelection(const char* name, const WeightedIndex* points, int32_t pointCount, const int16_t* faces,
                 int32_t faceCount);
  NamedSelection(const NamedSelection& other);
  NamedSelection& operator=(const NamedSelection& other) {
    Assign(other);
    return *this;
  }
  ~NamedSelection() override;

  void Assign(const NamedSelection& other);

  const InternedString& GetName() const { return name_; }
  void SetName(const char* name) { InternString(name_, name); }
  const Selection& Points() const { return *this; }
  Selection& Points() { return *this; }
  const Selection& Faces() const { return faces_; }
  Selection& Faces() { return faces_; }
  const AutoArray<int32_t>& Sections() const { return sections_; }
  AutoArray<int32_t>& Sections() { return sections_; }
  bool NeedsSections() const { return needSections_; }
  void SetNeedsSections(bool needs) { needSections_ = needs; }

  // The byte offset of each face in the level's store, in selection order;
  // -1 for an index the level has no face for.
  AutoArray<int32_t> GetFaceOffsets(const Shape& level) const;
  // The level's sections each of whose faces is in the selection.
  void ComputeSections(const Shape& level);
  // Weight counts plus twice the index counts.
  int32_t GetMemoryUsed() const;

  // The binarized record, read or written as the stream says; files older
  // than version 13 carry a block of 4-byte items before needSections.
  void SerializeBin(SerializeBinStream& stream, int32_t version);

 private:
  InternedString name_;
  Selection faces_;
  AutoArray<int32_t> sections_;
  bool needSections_ = false;
};
