#pragma once
// A table of rows sorted by ascending key, each holding the key and 25
// values; a value at any key is interpolated linearly between the rows
// around it and held at the first and last rows beyond them.

#include <array>
#include <vector>

class InterpolationTable {
 public:
  static constexpr int kValues = 25;
  struct Row {
    float key = 0;
    std::array<float, kValues> values{};
  };

  void Add(const Row& row) { rows_.push_back(row); }
  const std::vector<Row>& Rows() const { return rows_; }

  // The value of the column (0 to 24) at the key; a key that is not a
  // number reads the first row, an empty table 0.
  float Evaluate(int column, float key) const;

 private:
  std::vector<Row> rows_;
};
