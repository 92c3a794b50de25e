// BlockWriter: writes the blocks of a catalogue save on a thread of its own.
//
// Encoding a big catalogue and putting its bytes on the disk take about as
// long as each other; done one after the other they add up. The writer takes
// each full block from the encoder and writes it while the encoder fills the
// next one; when the encoder is the slower of the two, the writer uses its
// wait for the next block to put what it has written on the disk, so that
// the final fsync of the save has little left to do.
//
// One block is in flight at a time; Submit waits for the previous one. A
// failed write is remembered and reported by the next Submit or by Finish,
// with the file offset at which the failed block began. Nothing starts a
// thread until the first block is submitted, so a small catalogue is saved
// without one; when no thread can be started (a thread limit, no memory for
// a stack), Submit writes this and every later block in place.
//
// Example:
//
//   BlockWriter writer(file);
//   if (!writer.Submit(block, offset)) report(writer.FailedAt());
//   if (!writer.Finish()) report(writer.FailedAt());
//   file.Commit();  // only after Finish: the thread is gone by then
#ifndef RVRESOURCE_CORE_BLOCK_WRITER_H_
#define RVRESOURCE_CORE_BLOCK_WRITER_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Platform.h"

namespace NrvCore {
namespace internal {

// Starts the thread that runs body; throws std::system_error when no thread
// can be had, as std::thread's constructor does.
using WriterThreadStart = std::thread (*)(std::function<void()> body);

// Replaces how every BlockWriter starts its thread, so that tests can make
// the start fail; null restores std::thread. Not for use while a save runs.
void SetWriterThreadStartForTesting(WriterThreadStart start);

class BlockWriter {
 public:
  explicit BlockWriter(NrvPlatform::AtomicReplaceFile& file) : m_file(file) {}
  // Waits for the block in flight; reports nothing.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Takes the bytes of block, which begin at file offset offset, and leaves
  // block empty (with the capacity of an earlier block). False, taking
  // nothing, when an earlier block failed.
  bool Submit(std::vector<uint8_t>& block, uint64_t offset);
  // Waits until every block is written and the thread has ended. False when
  // a block failed.
  bool Finish();
  // The offset of the block that failed.
  uint64_t FailedAt() const { return m_failedAt; }

 private:
  void Run();
  void Stop();

  NrvPlatform::AtomicReplaceFile& m_file;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // Guarded by m_mutex while the thread runs.
  std::vector<uint8_t> m_inFlight;
  uint64_t m_inFlightAt = 0;
  bool m_hasBlock = false;
  bool m_stopping = false;
  bool m_inPlace = false;        // the thread could not be started
  bool m_encoderWaited = false;  // since the writer last took a block
  bool m_failed = false;
  uint64_t m_failedAt = 0;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CORE_BLOCK_WRITER_H_
