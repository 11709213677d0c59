#include "Inflation.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

namespace xfile {
namespace {

constexpr size_t kBlockHeader = 4;  // u16 uncompressed size, u16 compressed size
constexpr size_t kWindow = 32768;
// Deflate cannot give more than 1032 bytes per input byte (a 258-byte match in two bits);
// a block claiming more is refused before its output is allocated.
constexpr uint64_t kMaxRatio = 1032;
// The reader is told about new bytes this often, so it never waits for a whole block.
constexpr size_t kChunk = 8192;
// A reader that has caught up spins this long before it sleeps: new bytes arrive every few
// microseconds, far sooner than a sleeping thread wakes up.
constexpr auto kSpin = std::chrono::milliseconds(2);

uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// The last buffer and decoder state, kept for the next compressed load: a viewer loads its
// files one after the other, and every fresh page costs a fault, which on a virtual machine
// adds up to a good part of the inflate itself. Only modest buffers are kept.
constexpr size_t kKeepAtMost = size_t(8) << 20;
struct Spare {
  std::mutex mutex;
  std::unique_ptr<uint8_t[]> buffer;
  size_t capacity = 0;
  RawInflater state;
};
Spare& TheSpare() {
  static Spare spare;
  return spare;
}

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

class Helper;
Helper& TheHelper();

// One long-lived thread that inflates for whichever load offers it a job: starting and ending
// a thread for every load costs about a tenth of a millisecond, a good part of a small file.
// A load that finds it busy (another thread is loading too) starts a thread of its own.
class Helper {
 public:
  Helper() { pthread_atfork(nullptr, nullptr, [] { TheHelper().ForgetAfterFork(); }); }
  ~Helper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // True when the helper took the job; it then calls job() on its own thread.
  bool Offer(Inflation* owner, void (*job)(Inflation*)) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (owner_ != nullptr || stop_) return false;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Loop(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    owner_ = owner;
    job_ = job;
    changed_.notify_all();
    return true;
  }

  // Returns once the helper is done with owner's job and will not touch owner again.
  void WaitUntilDone(Inflation* owner) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return owner_ != owner; });
  }

 private:
  // The child of a fork has no helper thread: joining it at exit would wait forever. It lets it
  // go and starts a new one when it first needs one; the lock and the condition variable are
  // made anew, as the thread may have been holding or waiting on them.
  void ForgetAfterFork() {
    if (thread_.joinable()) thread_.detach();
    new (&mutex_) std::mutex();
    new (&changed_) std::condition_variable();
    stop_ = false;
    owner_ = nullptr;
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || owner_ != nullptr; });
      if (owner_ == nullptr) return;  // stopping with nothing to do
      Inflation* owner = owner_;
      lock.unlock();
      job_(owner);
      lock.lock();
      owner_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  bool stop_ = false;
  Inflation* owner_ = nullptr;  // the job offered or running
  void (*job_)(Inflation*) = nullptr;
};

Helper& TheHelper() {
  static Helper helper;
  return helper;
}

}  // namespace

Inflation::Inflation() = default;
Inflation::~Inflation() {
  Finish(true);
  Spare& spare = TheSpare();
  std::lock_guard<std::mutex> lock(spare.mutex);
  if (buffer_ && capacity_ <= kKeepAtMost && (!spare.buffer || capacity_ > spare.capacity)) {
    spare.buffer = std::move(buffer_);
    spare.capacity = capacity_;
  }
  if (state_ && !spare.state) spare.state = std::move(state_);
}

Status Inflation::Open(const void* payload, size_t size) {
  if (!payload || size < 4) return Status::InvalidData;
  const unsigned char* p = static_cast<const unsigned char*>(payload);
  const uint32_t total = ReadU32(p);
  if (total < 16) return Status::InvalidData;
  const size_t expected = size_t(total) - 16;
  if (expected > kMaxDecompressed) return Status::InvalidData;
  try {
    size_t pos = 4, sum = 0;
    while (sum < expected) {
      if (size - pos < kBlockHeader) return Status::InvalidData;
      const uint32_t raw = ReadU16(p + pos);
      const uint32_t packed = ReadU16(p + pos + 2);
      pos += kBlockHeader;
      if (packed < 2 || packed > size - pos) return Status::InvalidData;
      if (p[pos] != 'C' || p[pos + 1] != 'K') return Status::InvalidData;
      if (raw == 0 || raw > expected - sum) return Status::InvalidData;
      if (raw > uint64_t(packed - 2) * kMaxRatio) return Status::InvalidData;
      blocks_.push_back(Block{pos + 2, packed - 2, raw});
      sum += raw;
      pos += packed;
    }
    Spare& spare = TheSpare();
    {
      std::lock_guard<std::mutex> lock(spare.mutex);
      if (spare.buffer && spare.capacity >= expected) {
        buffer_ = std::move(spare.buffer);
        capacity_ = spare.capacity;
        spare.capacity = 0;
      }
      state_ = std::move(spare.state);
    }
    // Left uninitialised: every byte is written before the reader may see it.
    if (!buffer_) {
      capacity_ = std::max<size_t>(expected, 1);
      buffer_.reset(new uint8_t[capacity_]);
    }
    if (!state_) state_ = NewRawInflater();
    if (!state_) throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    blocks_.clear();
    return Status::OutOfMemory;
  }
  payload_ = p;
  size_ = expected;
  return Status::Ok;
}

void Inflation::Publish(size_t ready) {
  ready_.store(ready, std::memory_order_seq_cst);
  // The reader is woken only once it has what it sleeps for. It sets wanted_ before its last
  // look at ready_, so one of the two always sees the other's store.
  if (ready >= wanted_.load(std::memory_order_seq_cst)) {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
  }
}

void Inflation::Done(Status status) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    finished_ = true;
  }
  changed_.notify_all();
}

Status Inflation::Step() {
  if (!buffer_ || !state_) return Status::InvalidData;
  uint8_t* out = buffer_.get();
  const Block& b = blocks_[next_];
  const size_t dict = std::min(done_, kWindow);
  if (!RawInflateBegin(state_.get(), payload_ + b.in, b.packed, out + done_ - dict, uint32_t(dict)))
    return Status::InvalidData;
  size_t produced = 0;
  for (RawInflateResult r = RawInflateResult::Ok; r != RawInflateResult::End;) {
    // Once the declared size is reached, the stream may only end: one spare byte shows
    // whether it would give more.
    uint8_t spare;
    const bool full = produced == b.raw;
    const size_t room = full ? 1 : std::min(kChunk, b.raw - produced);
    size_t got = 0;
    r = RawInflateRun(state_.get(), full ? &spare : out + done_ + produced, room, &got);
    if (r == RawInflateResult::Error) return Status::InvalidData;
    if (full) {
      if (got != 0 || r != RawInflateResult::End) return Status::InvalidData;
      break;
    }
    // Room left and not finished: the input ran out before the stream ended.
    if (got != room && r != RawInflateResult::End) return Status::InvalidData;
    produced += got;
    Publish(done_ + produced);
  }
  // The block must end its deflate stream exactly where its declared size says.
  if (produced != b.raw) return Status::InvalidData;
  done_ += b.raw;
  ++next_;
  return Status::Ok;
}

Status Inflation::Rest() {
  try {
    while (failure_ == Status::Ok && next_ < blocks_.size()) {
      if (stop_.load(std::memory_order_relaxed)) return Status::InvalidData;
      failure_ = Step();
    }
  } catch (...) {
    failure_ = Status::InvalidData;
  }
  return failure_;
}

Status Inflation::Run() {
  const Status status = Rest();
  Done(status);
  return status;
}

void Inflation::TakeOver() {
  arrived_.store(true, std::memory_order_release);
  while (!handedOver_.load(std::memory_order_acquire)) Pause();
  Run();
}

void Inflation::Start() {
  onHelper_ = TheHelper().Offer(this, [](Inflation* self) { self->TakeOver(); });
  if (!onHelper_) {
    try {
      thread_ = std::thread([this] { TakeOver(); });
    } catch (const std::system_error&) {
      Run();
      return;
    }
  }
  // The thread takes a while to get going (or to wake up); until it does, the caller
  // inflates the first blocks itself, so the reader does not wait for it. The thread takes
  // over between two blocks.
  try {
    while (failure_ == Status::Ok && next_ < blocks_.size() &&
           !arrived_.load(std::memory_order_acquire))
      failure_ = Step();
  } catch (...) {
    failure_ = Status::InvalidData;
  }
  handedOver_.store(true, std::memory_order_release);
}

size_t Inflation::WaitFor(size_t end) {
  size_t ready = ready_.load(std::memory_order_acquire);
  if (ready >= end) return ready;
  const auto start = std::chrono::steady_clock::now();
  do {
    for (int i = 0; i < 64; ++i) {
      Pause();
      ready = ready_.load(std::memory_order_acquire);
      if (ready >= end) return ready;
    }
  } while (std::chrono::steady_clock::now() - start < kSpin);
  std::unique_lock<std::mutex> lock(mutex_);
  wanted_.store(end, std::memory_order_seq_cst);
  while (!finished_ && ready_.load(std::memory_order_seq_cst) < end) changed_.wait(lock);
  wanted_.store(kNobody, std::memory_order_relaxed);
  return ready_.load(std::memory_order_acquire);
}

Status Inflation::Finish(bool stop) {
  if (stop) stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
  if (onHelper_) {
    TheHelper().WaitUntilDone(this);
    onHelper_ = false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_ ? status_ : Status::InvalidData;
}

Status Decompress(const void* payload, size_t size, std::vector<uint8_t>* out) {
  if (!out) return Status::InvalidData;
  out->clear();
  Inflation inflation;
  Status status = inflation.Open(payload, size);
  if (status == Status::Ok) status = inflation.Run();
  if (status != Status::Ok) return status;
  try {
    out->assign(inflation.data(), inflation.data() + inflation.size());
  } catch (const std::bad_alloc&) {
    out->clear();
    return Status::OutOfMemory;
  }
  return Status::Ok;
}

}  // namespace xfile
