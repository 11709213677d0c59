#include "RawInflate.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace xfile {

struct RawInflateState {
  z_stream z;
  bool open = false;  // inflateInit2 succeeded; inflateReset starts the next stream
};

void RawInflateFree::operator()(RawInflateState* s) const {
  if (s && s->open) inflateEnd(&s->z);
  delete s;
}

RawInflater NewRawInflater() {
  RawInflater s(new (std::nothrow) RawInflateState);
  if (!s) return s;
  memset(&s->z, 0, sizeof s->z);
  // Negative window bits: raw deflate, no zlib header or checksum.
  if (inflateInit2(&s->z, -15) != Z_OK) return RawInflater();
  s->open = true;
  return s;
}

bool RawInflateBegin(RawInflateState* s, const uint8_t* in, uint32_t size, const uint8_t* dict,
                     uint32_t dictSize) {
  if (inflateReset(&s->z) != Z_OK) return false;
  if (dictSize > 0 && inflateSetDictionary(&s->z, dict, dictSize) != Z_OK) return false;
  s->z.next_in = const_cast<Bytef*>(in);
  s->z.avail_in = size;
  return true;
}

RawInflateResult RawInflateRun(RawInflateState* s, uint8_t* out, size_t room, size_t* got) {
  s->z.next_out = out;
  s->z.avail_out = uInt(room);
  const int rc = inflate(&s->z, Z_NO_FLUSH);
  *got += room - s->z.avail_out;
  if (rc == Z_STREAM_END) return RawInflateResult::End;
  // Z_BUF_ERROR: no progress possible, the output full or the input used up.
  if (rc == Z_OK || rc == Z_BUF_ERROR) return RawInflateResult::Ok;
  return RawInflateResult::Error;
}

}  // namespace xfile
