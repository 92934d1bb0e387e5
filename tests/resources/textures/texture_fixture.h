#pragma once
// A resource manager on a folder of texture files the tests write with the
// project's texture builder, with plenty of memory so that no Update
// flushes, and the engine log captured.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "resources/resource_manager.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"
#include "tools/texture_builder/texture_builder.h"

namespace zrn::texture_test {

class TextureLog {
 public:
  TextureLog() : previous_(SetEngineLogSink(&Capture)) { Lines().clear(); }
  ~TextureLog() {
    SetEngineLogSink(previous_);
    Lines().clear();
  }
  TextureLog(const TextureLog&) = delete;
  TextureLog& operator=(const TextureLog&) = delete;

  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  size_t Count(const std::string& text) const {
    size_t count = 0;
    for (const std::string& line : Lines()) count += line == text;
    return count;
  }

 private:
  static void Capture(uint32_t, uint32_t, const char* text) { Lines().push_back(text); }
  EngineLogSink previous_;
};

inline std::string DdsFile(uint32_t format, uint32_t side, uint32_t mips, bool cube = false,
                           uint32_t seed = 3) {
  const texture_builder::SourceImage image = texture_builder::MakePatternImage(
      format, format == 87 ? 32 : 0, side, side, 1, mips, cube, seed);
  const std::vector<uint8_t> bytes = texture_builder::WriteDds(image, {});
  return {bytes.begin(), bytes.end()};
}

class TextureFilesTest : public ::testing::Test {
 protected:
  // device null: the manager's own, which has no graphics device.
  explicit TextureFilesTest(TextureDevice* device) {
    temp_.Write("tex/a.dds", DdsFile(87, 64, 7));
    temp_.Write("tex/b.dds", DdsFile(87, 64, 7, false, 9));
    temp_.Write("tex/one.dds", DdsFile(87, 8, 1));
    temp_.Write("tex/cube.dds", DdsFile(87, 8, 4, true));
    temp_.Write("tex/broken.dds", "DDS not really");
    EXPECT_TRUE(fileSystem_.AddPath(temp_.Path().string().c_str(), 0, "files", 1, 0));
    previous_ = GetFileSystem();
    SetFileSystem(&fileSystem_);
    manager_ = std::make_unique<IResourceManager>(device, [](uint64_t& available) {
      available = uint64_t{1} << 34;
      return true;
    });
    manager_->MakeCurrent();
  }
  ~TextureFilesTest() override {
    manager_.reset();
    SetFileSystem(previous_);
  }

  // Runs frames until no texture load is pending: each frame finishes what
  // the loader thread has done; the test fails if loads are still pending
  // after a generous limit.
  void FinishLoads() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (manager_->GetPendingLoadCount() > 0 && std::chrono::steady_clock::now() < limit) {
      manager_->Update(GetPerformanceTicks(), 1000.0);
      std::this_thread::yield();
    }
    ASSERT_EQ(manager_->GetPendingLoadCount(), 0u);
  }

  bool SetDetail(int level) {
    TiXmlDocument document;
    document.Parse(
        ("<config><video texturedetail=\"" + std::to_string(level) + "\"/></config>").c_str());
    return manager_->OnSettingsLoaded(document.RootElement());
  }

  vorn::test::TempDir temp_;
  IFileSystemPosix fileSystem_{false};
  FileOpener* previous_ = nullptr;
  TextureLog log_;
  std::unique_ptr<IResourceManager> manager_;
};

}  // namespace zrn::texture_test
