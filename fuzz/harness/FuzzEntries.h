// The entry points the fuzz targets drive, shared with the regression test that replays their
// findings in the normal build. Each one feeds one reader through the same call the viewer
// makes and then checks what came back: a result must be empty after an error and internally
// consistent after success. They return false when that check fails (the fuzz target turns it
// into an abort, the regression test into a failure); a crash is the sanitizers' business.
//
// Inputs are whole files as found on disk. The .x targets overwrite the 16-byte header with
// the encoding they exercise, so any .x file is a seed for any of them and mutations of the
// header are not wasted on files the reader refuses at once.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace fuzzentry {

bool XfileText(const uint8_t* data, size_t size);        // "txt " body
bool XfileBinary(const uint8_t* data, size_t size);      // "bin " body; "0064" kept from input
bool XfileCompressed(const uint8_t* data, size_t size);  // tzip or bzip (kept from input, else bzip)
bool Mszip(const uint8_t* data, size_t size);            // the decompressor alone
bool Dds(const uint8_t* data, size_t size);              // image::DecodeTexture on "DDS " data
bool Stb(const uint8_t* data, size_t size);              // image::DecodeTexture on anything else

struct Target {
  const char* name;  // the fuzz target and its folder under fuzz/seeds and fuzz/regressions
  bool (*run)(const uint8_t* data, size_t size);
};
extern const Target kTargets[];
extern const size_t kTargetCount;

}  // namespace fuzzentry
