#include "core/BlockWriter.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace NrvCore {
namespace internal {

namespace {

// The writer puts its bytes on the disk once this much is written since it
// last did, unless the encoder is the faster of the two: then flushing would
// only hold the encoder up, and the disk is busy enough with the writes.
constexpr uint64_t kFlushEvery = uint64_t{1} << 20;

std::atomic<WriterThreadStart> s_threadStart{nullptr};

std::thread StartThread(std::function<void()> body) {
  const WriterThreadStart start = s_threadStart.load(std::memory_order_relaxed);
  return start != nullptr ? start(std::move(body)) : std::thread(std::move(body));
}

}  // namespace

void SetWriterThreadStartForTesting(WriterThreadStart start) {
  s_threadStart.store(start, std::memory_order_relaxed);
}

BlockWriter::~BlockWriter() { Stop(); }

bool BlockWriter::Submit(std::vector<uint8_t>& block, uint64_t offset) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_hasBlock) m_encoderWaited = true;
  m_changed.wait(lock, [this] { return !m_hasBlock; });
  if (m_failed) return false;
  m_inFlight.clear();
  m_inFlight.swap(block);
  m_inFlightAt = offset;
  if (!m_inPlace && !m_thread.joinable()) {
    try {
      m_thread = StartThread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: the save goes on without one, and does not ask
      // again for every block.
      m_inPlace = true;
    } catch (const std::bad_alloc&) {
      // Writing in place needs no memory of its own.
      m_inPlace = true;
    }
  }
  if (m_inPlace) {
    if (!m_file.Write(m_inFlight.data(), m_inFlight.size())) {
      m_failed = true;
      m_failedAt = offset;
      return false;
    }
    return true;
  }
  m_hasBlock = true;
  lock.unlock();
  m_changed.notify_all();
  return true;
}

bool BlockWriter::Finish() {
  Stop();
  return !m_failed;
}

void BlockWriter::Stop() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void BlockWriter::Run() {
  uint64_t unflushed = 0;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_hasBlock || m_stopping; });
    if (!m_hasBlock) return;
    // The encoder touches neither the block nor the file until it is done.
    lock.unlock();
    const bool written = m_file.Write(m_inFlight.data(), m_inFlight.size());
    lock.lock();
    if (!written) {
      m_failed = true;
      m_failedAt = m_inFlightAt;
    }
    unflushed += m_inFlight.size();
    m_hasBlock = false;
    const bool encoderWaited = std::exchange(m_encoderWaited, false);
    m_changed.notify_all();
    if (m_failed) continue;  // the encoder hears of it at its next call
    if (unflushed >= kFlushEvery && !encoderWaited && !m_stopping) {
      unflushed = 0;
      lock.unlock();
      m_file.FlushWritten();
      lock.lock();
    }
  }
}

}  // namespace internal
}  // namespace NrvCore
