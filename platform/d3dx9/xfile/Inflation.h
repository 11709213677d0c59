// The MSZIP layer of a tzip/bzip file as a stream. Each block is a complete raw deflate stream,
// but the encoder keeps its 32 KB window across blocks, so a block may copy from the previous
// block's output: every block is inflated with the last 32 KB produced so far as its
// dictionary. Everything goes into one buffer of the size the block headers declare, so a
// reader can take the bytes already there while the rest is still being inflated on a thread
// of its own: a compressed file then costs about its inflate time, not inflate plus parse.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RawInflate.h"
#include "XFile.h"

namespace xfile {

class Inflation {
 public:
  Inflation();
  Inflation(const Inflation&) = delete;
  Inflation& operator=(const Inflation&) = delete;
  ~Inflation();  // stops and joins a thread still running

  // Checks the total and every block header before anything is inflated, then sizes the
  // buffer. The blocks' sizes must add up to the total exactly.
  Status Open(const void* payload, size_t size);
  // Inflates every block on the calling thread.
  Status Run();
  // Inflates on a thread of its own; on the calling thread if no thread can be started.
  void Start();
  // Waits until at least `end` bytes are there or inflating has stopped, and returns how many
  // are there. Bytes below the returned count never change again.
  size_t WaitFor(size_t end);
  // Asks a running inflate to stop if `stop`, waits for it, and returns how it went: Ok only
  // when all size() bytes are there.
  Status Finish(bool stop);

  const uint8_t* data() const { return buffer_.get(); }
  size_t size() const { return size_; }

 private:
  struct Block {
    size_t in;        // offset of the deflate data in the payload
    uint32_t packed;  // deflate bytes
    uint32_t raw;     // bytes it must give
  };
  // Inflates the next block. next_, done_, failure_ and the decoder state belong to whoever
  // inflates: the caller of Start until the thread takes over, the thread from then on.
  Status Step();
  // The blocks not inflated yet, or the failure that stopped inflating.
  Status Rest();
  void Publish(size_t ready);
  void Done(Status status);
  // The other thread's part: waits for the caller to stop between two blocks, then inflates
  // the rest.
  void TakeOver();

  const uint8_t* payload_ = nullptr;
  std::vector<Block> blocks_;
  std::unique_ptr<uint8_t[]> buffer_;
  RawInflater state_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t next_ = 0;  // block to inflate next
  size_t done_ = 0;  // bytes inflated so far
  Status failure_ = Status::Ok;

  std::thread thread_;     // a thread of this load's own, when the shared helper was busy
  bool onHelper_ = false;  // the shared helper thread runs this load's inflate
  std::atomic<bool> arrived_{false};     // the thread is running
  std::atomic<bool> handedOver_{false};  // the caller has stopped inflating
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<size_t> ready_{0};
  static constexpr size_t kNobody = ~size_t(0);
  std::atomic<size_t> wanted_{kNobody};  // what a sleeping reader waits for
  bool finished_ = false;                // under mutex_
  Status status_ = Status::InvalidData;  // under mutex_, once finished_
};

}  // namespace xfile
