#pragma once
// What the font and text widget tests share: a back end that records the
// text it is asked to draw, an atlas loader that makes a texture of the
// written atlas's size when its file exists, and fonts written into the
// test folder by the project's font writer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "resources/textures/null_texture_device.h"
#include "resources/textures/texture_flags.h"
#include "tests/widgets/widget_test_support.h"
#include "tools/widget_font_writer/font_writer.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

// Every text draw as its vertices, and the quad draws' vertex counts.
class TextRecordingBackEnd : public WidgetRenderBackEnd {
 public:
  void SetSampler(int32_t, bool, bool) override {}
  void SetTexture(int32_t, Texture*) override {}
  void SetBlend(WidgetBlend) override {}
  void SetShaders(const char*, uint32_t, const char*, uint32_t) override {}
  void SetConstants(const void*, size_t) override {}
  void SetViewport(const WidgetViewport&) override {}
  void SetScissor(const WidgetRect&) override {}
  void ClearDepthStencil() override {}
  void Draw(bool strip, const WidgetVertex* vertices, int32_t count) override {
    quads.push_back({strip, std::vector<WidgetVertex>(vertices, vertices + count)});
  }
  void DrawText(const WidgetTextVertex* vertices, int32_t count) override {
    texts.emplace_back(vertices, vertices + count);
  }
  WidgetViewport TargetSize() const override { return {0, 0, 1280, 720}; }

  // The top-left corner of every glyph drawn, in order.
  std::vector<std::array<float, 2>> GlyphCorners() const {
    std::vector<std::array<float, 2>> corners;
    for (const auto& draw : texts) {
      for (size_t at = 0; at + 6 <= draw.size(); at += 6) {
        corners.push_back({draw[at + 1].x, draw[at + 1].y});
      }
    }
    return corners;
  }
  size_t GlyphCount() const { return GlyphCorners().size(); }

  struct QuadDraw {
    bool strip;
    std::vector<WidgetVertex> vertices;
  };
  std::vector<std::vector<WidgetTextVertex>> texts;
  std::vector<QuadDraw> quads;
};

inline NullTextureDevice& TestTextureDevice() {
  static NullTextureDevice device;
  return device;
}

// The atlas of an existing file, 256 x 256 (the writer's tiny atlas).
inline TextureRef LoadTestAtlas(const char* file, uint32_t /*flags*/) {
  if (!std::ifstream(file, std::ios::binary)) return {};
  return CreateTexture2D(TestTextureDevice(), ResourceName::FromName(file), 256, 256, 87,
                         TEXFLAG_IMMUTABLE, 0);
}

// A path of the test folder that is this process's own, so that tests run
// side by side in processes of their own never share a file.
inline std::string TestFilePath(const std::string& name) {
  return ::testing::TempDir() + "fonts" + std::to_string(getpid()) + "_" + name;
}

inline void WriteTestBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Writes a text file by its TestFilePath; answers the path.
inline std::string WriteTestText(const std::string& name, const std::string& text) {
  const std::string path = TestFilePath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Writes NAME.fnt (and NAME.edds with atlas) into the test folder; answers
// the path without extension.
inline std::string WriteTestFont(const std::string& name,
                                 const widget_font_writer::FontDescription& font,
                                 bool atlas = true) {
  const std::string path = TestFilePath(name);
  WriteTestBytes(path + ".fnt", widget_font_writer::WriteFont(font));
  if (atlas) WriteTestBytes(path + ".edds", widget_font_writer::WriteAtlas(256, 256));
  return path;
}

// A font of glyphs of the given widths for the codes from 'a', plus the
// space, all `height` high; '-' is 4 wide. Every advance is exact.
inline widget_font_writer::FontDescription FixedFont(uint16_t width, uint16_t height) {
  widget_font_writer::FontDescription font;
  font.ranges.push_back({32, 95});
  for (uint16_t index = 0; index < 95; ++index) {
    const uint16_t w = index + 32 == '-' ? uint16_t{4} : width;
    font.glyphs.push_back({static_cast<uint16_t>(index % 16 * 16),
                           static_cast<uint16_t>(index / 16 * 16), w, height, 0, 0});
  }
  return font;
}

// A manager whose atlases load from the test folder, drawing through the
// recording back end.
class FontTestBase : public ::testing::Test {
 protected:
  FontTestBase() : renderInterface_(backEnd_) {
    manager_.SetTextureLoader(&LoadTestAtlas);
    manager_.SetRenderInterface(&renderInterface_);
  }
  // A 10 x 20 font (dash 4) as the manager's default font.
  RenderFontRef UseFixedDefaultFont(const std::string& name = "fixed10x20") {
    const std::string path = WriteTestFont(name, FixedFont(10, 20));
    manager_.SetDefaultFont(path.c_str());
    return manager_.GetDefaultFont();
  }

  WidgetLogCapture log_;
  TextRecordingBackEnd backEnd_;
  IWidgetRenderInterface renderInterface_;
  IWidgetManager manager_{nullptr, 1280, 720};
};

}  // namespace zrn
