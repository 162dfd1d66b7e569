#include <gtest/gtest.h>
#include <QImage>

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "test_dir.h"

namespace {

// The standard 16-colour palette as 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The readable source: for each size, its rows of '.' (transparent) or hex palette indexes.
std::map<int, std::vector<std::string>> ReadSource() {
  std::map<int, std::vector<std::string>> images;
  std::ifstream in(std::string(QIRO_RESOURCES) + "/icon.txt");
  std::vector<std::string>* rows = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("size ", 0) == 0) {
      rows = &images[std::stoi(line.substr(5))];
    } else if (rows) {
      rows->push_back(line);
    }
  }
  return images;
}

unsigned At(const std::string& bytes, size_t offset, int width) {
  unsigned value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | std::uint8_t(bytes.at(offset + i));
  return value;
}

int IndexOf(char c) { return c == '.' ? -1 : std::stoi(std::string(1, c), nullptr, 16); }

TEST(Icon, TheIcoHoldsTheSourceAt32And16PixelsIn16Colours) {
  const auto source = ReadSource();
  ASSERT_EQ(source.size(), 2u);
  const std::string ico = ReadWholeFile(std::string(QIRO_RESOURCES) + "/qiro.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(At(ico, 0, 2), 0u);
  EXPECT_EQ(At(ico, 2, 2), 1u);
  ASSERT_EQ(At(ico, 4, 2), 2u);
  std::vector<int> sizes;
  for (int entry = 0; entry < 2; ++entry) {
    const size_t e = 6 + 16 * entry;
    const int size = std::uint8_t(ico.at(e));
    sizes.push_back(size);
    SCOPED_TRACE(size);
    EXPECT_EQ(std::uint8_t(ico.at(e + 1)), size);
    EXPECT_EQ(std::uint8_t(ico.at(e + 2)), 16);  // colours
    EXPECT_EQ(At(ico, e + 6, 2), 4u);            // bits a pixel
    const size_t dib = At(ico, e + 12, 4);
    ASSERT_EQ(At(ico, dib, 4), 40u);
    EXPECT_EQ(At(ico, dib + 14, 2), 4u);
    for (int i = 0; i < 16; ++i) {
      const size_t p = dib + 40 + 4 * i;
      const std::uint32_t rgb = std::uint8_t(ico.at(p + 2)) << 16 |
                                std::uint8_t(ico.at(p + 1)) << 8 | std::uint8_t(ico.at(p));
      EXPECT_EQ(rgb, kPalette[i]) << "palette entry " << i;
    }
    const auto& rows = source.at(size);
    ASSERT_EQ(rows.size(), size_t(size));
    const size_t colours = dib + 40 + 64;
    const size_t xor_stride = (size * 4 + 31) / 32 * 4;
    const size_t mask = colours + xor_stride * size;
    const size_t and_stride = (size + 31) / 32 * 4;
    for (int y = 0; y < size; ++y) {
      const size_t line = size - 1 - y;  // bottom row first
      for (int x = 0; x < size; ++x) {
        const std::uint8_t pair = ico.at(colours + line * xor_stride + x / 2);
        const int colour = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
        const bool clear = ico.at(mask + line * and_stride + x / 8) & (0x80 >> (x % 8));
        const int expected = IndexOf(rows[y].at(x));
        EXPECT_EQ(clear ? -1 : colour, expected) << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

TEST(Icon, TheWindowPicturesMatchTheSource) {
  for (const auto& [size, rows] : ReadSource()) {
    SCOPED_TRACE(size);
    const QImage image(QStringLiteral(":/qiro-%1.png").arg(size));
    ASSERT_EQ(image.size(), QSize(size, size));
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QRgb pixel = image.pixel(x, y);
        const int index = IndexOf(rows[y].at(x));
        if (index < 0) {
          EXPECT_EQ(qAlpha(pixel), 0) << x << "," << y;
        } else {
          EXPECT_EQ(qAlpha(pixel), 255) << x << "," << y;
          EXPECT_EQ(pixel & 0xFFFFFF, kPalette[index]) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
