#include "landscape/road_net.h"

#include <utility>

#include "banks/serialize_bin_stream.h"
#include "core/diagnostics.h"
#include "landscape/world_file/world_file_names.h"

const std::vector<RoadPart>& RoadNet::Parts(int x, int z) const {
  static const std::vector<RoadPart> kNone;
  if (x < 0 || z < 0 || x >= landRange_ || z >= landRange_) return kNone;
  const auto found = cells_.find(Key(x, z));
  return found == cells_.end() ? kNone : found->second;
}

void RoadNet::Add(int x, int z, RoadPart part) {
  if (x < 0 || z < 0 || x >= landRange_ || z >= landRange_) return;
  cells_[Key(x, z)].push_back(std::move(part));
}

bool RoadNet::Serialize(SerializeBinStream& stream, int32_t version, int maxName, std::string& error) {
  if (stream.IsLoading()) return Read(stream, version, maxName, error);
  Write(stream, version);
  return true;
}

bool RoadNet::Read(SerializeBinStream& stream, int32_t version, int maxName, std::string& error) {
  cells_.clear();
  // The smallest piece: the point count and the object id.
  constexpr int32_t kSmallestPart = 2 + 8;
  for (int x = 0; x < landRange_; ++x) {
    for (int z = 0; z < landRange_; ++z) {
      int32_t count = 0;
      if (!stream.CountFits(1, 4)) {
        error = "the data ends inside the road block";
        return false;
      }
      stream.Transfer(count);
      if (count == 0) continue;
      if (!stream.CountFits(count, kSmallestPart)) {
        error = "road part count " + std::to_string(count) + " of cell " + std::to_string(x) + "," +
                std::to_string(z) + " exceeds the data";
        return false;
      }
      std::vector<RoadPart>& parts = cells_[Key(x, z)];
      parts.resize(static_cast<size_t>(count));
      for (RoadPart& part : parts) {
        int16_t points = 0;
        stream.Transfer(points);
        const int32_t pointSize = version >= 24 ? 13 : 12;
        if (!stream.CountFits(points, pointSize)) {
          error = "road connection point count " + std::to_string(points) + " exceeds the data";
          return false;
        }
        part.points.resize(static_cast<size_t>(points));
        for (Vector3& point : part.points) {
          stream.Transfer(point.x);
          stream.Transfer(point.y);
          stream.Transfer(point.z);
        }
        if (version >= 24) {
          part.pointBytes.resize(static_cast<size_t>(points));
          stream.TransferBinary(part.pointBytes.data(), points);
        }
        stream.Transfer(part.objectId);
        if (version >= 16) {
          if (!ReadWorldFileName(stream, false, maxName, part.modelName) || !stream.CountFits(12, 4)) {
            error = "a road model name is cut or too long";
            return false;
          }
          stream.TransferMatrix4(part.transform);
        }
      }
    }
  }
  if (stream.GetError() != LSOK) {
    error = "the data ends inside the road block";
    return false;
  }
  return true;
}

void RoadNet::Write(SerializeBinStream& stream, int32_t version) const {
  for (int x = 0; x < landRange_; ++x) {
    for (int z = 0; z < landRange_; ++z) {
      const std::vector<RoadPart>& parts = Parts(x, z);
      int32_t count = static_cast<int32_t>(parts.size());
      stream.Transfer(count);
      for (const RoadPart& part : parts) {
        int16_t points = static_cast<int16_t>(part.points.size());
        stream.Transfer(points);
        Vector3 mean;
        for (Vector3 point : part.points) {
          stream.Transfer(point.x);
          stream.Transfer(point.y);
          stream.Transfer(point.z);
          mean = mean + point;
        }
        if (version >= 24) {
          std::vector<uint8_t> bytes = part.pointBytes;
          bytes.resize(part.points.size(), 0);
          stream.TransferBinary(bytes.data(), points);
        }
        int64_t id = part.objectId;
        stream.Transfer(id);
        if (version < 16) continue;
        std::string model = part.modelName;
        if (model.empty()) {
          model = kUnknownModel;
          if (points > 0) mean = mean * (1.0f / static_cast<float>(points));
          LstF("%s position=(%.2f,%.2f)", model.c_str(), static_cast<double>(mean.x), static_cast<double>(mean.z));
        }
        WriteWorldFileName(stream, model);
        Matrix4 transform = part.transform;
        stream.TransferMatrix4(transform);
      }
    }
  }
}
