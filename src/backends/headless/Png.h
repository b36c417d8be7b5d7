// Reading and writing 8-bit RGB pictures as PNG files (headless frame export and golden tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vunt {

// Writes width x height RGB pixels (3 bytes each, rows 3 * width apart); false on any failure.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgb);
inline bool WritePng(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgb) {
    if (rgb.size() < static_cast<std::size_t>(width) * height * 3) return false;
    return WritePng(path, width, height, rgb.data());
}

// Reads any PNG as RGB (alpha dropped against black, palettes and grey expanded); false when the
// file is missing or broken, leaving the outputs empty. A picture with a side above maxSide is
// read row by row keeping every n-th pixel of every n-th row, the smallest n that brings both
// sides within maxSide, so memory stays bounded by the result (interlaced ones are refused).
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb,
             int maxSide = 16384);

} // namespace vunt
