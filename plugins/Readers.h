// The plug-in's readers: each decodes one format from an open file into a SampledPicture and
// returns a VUNT_PICTURE_ result.
#pragma once

#include "SampledPicture.h"

#include <cstdio>

namespace vuntpic {

int ReadPng(std::FILE* file, SampledPicture& picture);
int ReadJpeg(std::FILE* file, SampledPicture& picture);
int ReadGif(std::FILE* file, SampledPicture& picture);
int ReadTiff(const char* fileName, SampledPicture& picture);
int ReadWebp(std::FILE* file, SampledPicture& picture);
// TGA has no signature: a name ending in .tga (any case) marks one.
bool HasTgaName(const char* name);
// Every other format SDL2_image decodes, whole, when its header's size fits the pixel budget.
int ReadWithSdl(const char* fileName, std::FILE* file, SampledPicture& picture);

} // namespace vuntpic
