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
// HEIF (HEIC, AVIF ...): an ISO media file whose ftyp box names a HEIF or AVIF brand.
bool IsHeif(std::FILE* file);
int ReadHeif(std::FILE* file, SampledPicture& picture);
// SVG or SVGZ: a name ending in .svg or .svgz (any case), or a document whose root is svg.
bool IsSvg(const char* name, std::FILE* file);
int ReadSvg(std::FILE* file, SampledPicture& picture);
// TGA has no signature: a name ending in .tga (any case) marks one.
bool HasTgaName(const char* name);
// Every other format SDL2_image decodes, whole, when its header's size fits the pixel budget.
int ReadWithSdl(const char* fileName, std::FILE* file, SampledPicture& picture);

} // namespace vuntpic
