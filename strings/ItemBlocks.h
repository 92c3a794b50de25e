// ItemBlocks: the objects a table hands out for its numbered entries, made
// only when asked for.
//
// Objects live in blocks of 1024 consecutive numbers, allocated when the
// first object of the block is made, so that an object costs its own size
// and no heap block of its own. A block's memory is not cleared: which
// places hold an object is told by one bit a number, kept apart in one
// small array, so that making the object of a random number reads that
// bit where the cache keeps it and touches the block at the object's place
// only. An object stays at its place until it is destroyed or the blocks
// cleared: pointers to it stay valid that long.
// The owner makes each object through a function of its own, which may
// reach a constructor only the owner may call. Not thread-safe.
#ifndef RVRESOURCE_STRINGS_ITEM_BLOCKS_H_
#define RVRESOURCE_STRINGS_ITEM_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace NrvResource {
namespace internal {

template <class Item>
class ItemBlocks {
 public:
  ItemBlocks() = default;
  ItemBlocks(const ItemBlocks&) = delete;
  ItemBlocks& operator=(const ItemBlocks&) = delete;
  ~ItemBlocks() { Clear(); }

  // The object of number, made by make(place) (which constructs it at place
  // and returns it) when there is none. Throws std::bad_alloc.
  template <class Make>
  Item* Get(uint32_t number, Make make) {
    const size_t blockIndex = number / kPerBlock;
    if (blockIndex >= m_blocks.size()) {
      // The bits first: every block listed has its bits.
      m_made.resize((blockIndex + 1) * kWordsPerBlock);
      m_blocks.resize(blockIndex + 1);
    }
    uint64_t& word = m_made[number / kBitsPerWord];
    const uint64_t bit = uint64_t{1} << (number % kBitsPerWord);
    std::unique_ptr<Block>& block = m_blocks[blockIndex];
    const size_t i = number % kPerBlock;
    if ((word & bit) == 0) {
      if (!block) block.reset(new Block);  // left uncleared
      make(static_cast<void*>(block->storage[i]));
      word |= bit;
    }
    return block->At(i);
  }

  // Destroys the object of number, if any.
  void Destroy(uint32_t number) {
    if (!Made(number)) return;
    m_blocks[number / kPerBlock]->At(number % kPerBlock)->~Item();
    m_made[number / kBitsPerWord] &= ~(uint64_t{1} << (number % kBitsPerWord));
  }

  // Destroys every object and gives the memory back.
  void Clear() {
    for (size_t blockIndex = 0; blockIndex < m_blocks.size(); ++blockIndex) {
      if (!m_blocks[blockIndex]) continue;
      for (size_t i = 0; i < kPerBlock; ++i) {
        if (Made(static_cast<uint32_t>(blockIndex * kPerBlock + i)))
          m_blocks[blockIndex]->At(i)->~Item();
      }
    }
    std::vector<std::unique_ptr<Block>>().swap(m_blocks);
    std::vector<uint64_t>().swap(m_made);
  }

 private:
  static constexpr size_t kPerBlock = 1024;
  static constexpr size_t kBitsPerWord = 64;
  static constexpr size_t kWordsPerBlock = kPerBlock / kBitsPerWord;

  struct Block {
    alignas(Item) unsigned char storage[kPerBlock][sizeof(Item)];

    Item* At(size_t i) { return std::launder(reinterpret_cast<Item*>(storage[i])); }
  };

  bool Made(uint32_t number) const {
    const size_t wordIndex = number / kBitsPerWord;
    return wordIndex < m_made.size() &&
           (m_made[wordIndex] >> (number % kBitsPerWord) & 1u) != 0;
  }

  std::vector<std::unique_ptr<Block>> m_blocks;
  std::vector<uint64_t> m_made;  // one bit a number: its object is made
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_ITEM_BLOCKS_H_
