// One raw deflate stream inflated into memory, with a preset dictionary: the decoder under
// Inflation. The native build uses ISA-L's inflate (RawInflateIsal.cpp); the web build, where
// ISA-L (x86 assembly) does not compile, uses zlib built from source (RawInflateZlib.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace xfile {

struct RawInflateState;  // the decoder's own, defined by the file the build chooses
struct RawInflateFree {
  void operator()(RawInflateState* s) const;
};
using RawInflater = std::unique_ptr<RawInflateState, RawInflateFree>;

// A decoder, or null when there is no memory for one.
RawInflater NewRawInflater();

// Starts a new stream over in[0..size), the last `dictSize` bytes before it at `dict`. False
// when the decoder refuses the dictionary.
bool RawInflateBegin(RawInflateState* s, const uint8_t* in, uint32_t size, const uint8_t* dict,
                     uint32_t dictSize);

enum class RawInflateResult { Ok, End, Error };
// Inflates into out[0..room) and adds the bytes written to *got. End once the stream's last
// block is done; Ok when the output is full or the input ran out before the end (room left
// then tells which); Error for data that is not deflate.
RawInflateResult RawInflateRun(RawInflateState* s, uint8_t* out, size_t room, size_t* got);

}  // namespace xfile
