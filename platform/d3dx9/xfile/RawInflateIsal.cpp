/*
 * Inflates raw deflate with ISA-L. RawInflateBegin resets the decoder and points it at the input;
 * repeated RawInflateRun calls then resume from the same inflate_state, each with its own output
 * buffer.
 */
#include "RawInflate.h"

#include <isa-l/igzip_lib.h>

#include <new>

namespace xfile {

struct RawInflateState {
  inflate_state isal;
};

void RawInflateFree::operator()(RawInflateState* s) const { delete s; }

RawInflater NewRawInflater() { return RawInflater(new (std::nothrow) RawInflateState); }

bool RawInflateBegin(RawInflateState* s, const uint8_t* in, uint32_t size, const uint8_t* dict,
                     uint32_t dictSize) {
  inflate_state* st = &s->isal;
  // Drops the previous stream's state, so it must come before the dictionary and input are set.
  isal_inflate_init(st);
  st->crc_flag = ISAL_DEFLATE;
  if (dictSize > 0 && isal_inflate_set_dict(st, const_cast<uint8_t*>(dict), dictSize) != COMP_OK)
    return false;
  st->next_in = const_cast<uint8_t*>(in);
  st->avail_in = size;
  return true;
}

RawInflateResult RawInflateRun(RawInflateState* s, uint8_t* out, size_t room, size_t* got) {
  inflate_state* st = &s->isal;
  st->next_out = out;
  st->avail_out = uint32_t(room);
  if (isal_inflate(st) != ISAL_DECOMP_OK) return RawInflateResult::Error;
  *got += room - st->avail_out;
  // Full output or used-up input also returns ISAL_DECOMP_OK; the block state tells the end apart.
  return st->block_state == ISAL_BLOCK_FINISH ? RawInflateResult::End : RawInflateResult::Ok;
}

}  // namespace xfile
