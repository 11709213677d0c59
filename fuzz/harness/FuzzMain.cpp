// The libFuzzer entry of one target; TESSAROK_FUZZ_ENTRY names its FuzzEntries.h function.
#include <stdlib.h>

#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A broken promise is as much a finding as a crash: stop here so libFuzzer saves the input.
  if (!fuzzentry::TESSAROK_FUZZ_ENTRY(data, size)) abort();
  return 0;
}
