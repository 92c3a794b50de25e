// ItemBlocks: the objects a table hands out for its numbered entries, made
// only when asked for.
//
// Objects live in blocks of 256 consecutive numbers, allocated when the
// first object of the block is made, so that an object costs its own size
// and no heap block of its own. An object stays at its place until it is
// destroyed or the blocks cleared: pointers to it stay valid that long.
// The owner makes each object through a function of its own, which may
// reach a constructor only the owner may call. Not thread-safe.
#ifndef RVRESOURCE_STRINGS_ITEM_BLOCKS_H_
#define RVRESOURCE_STRINGS_ITEM_BLOCKS_H_

#include <bitset>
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
    if (blockIndex >= m_blocks.size()) m_blocks.resize(blockIndex + 1);
    std::unique_ptr<Block>& block = m_blocks[blockIndex];
    if (!block) block = std::make_unique<Block>();
    const size_t i = number % kPerBlock;
    if (!block->made[i]) {
      make(static_cast<void*>(block->storage[i]));
      block->made[i] = true;
    }
    return block->At(i);
  }

  // Destroys the object of number, if any.
  void Destroy(uint32_t number) {
    const size_t blockIndex = number / kPerBlock;
    if (blockIndex >= m_blocks.size() || !m_blocks[blockIndex]) return;
    Block& block = *m_blocks[blockIndex];
    const size_t i = number % kPerBlock;
    if (!block.made[i]) return;
    block.At(i)->~Item();
    block.made[i] = false;
  }

  // Destroys every object and gives the memory back.
  void Clear() {
    for (std::unique_ptr<Block>& block : m_blocks) {
      if (!block) continue;
      for (size_t i = 0; i < kPerBlock; ++i) {
        if (block->made[i]) block->At(i)->~Item();
      }
    }
    std::vector<std::unique_ptr<Block>>().swap(m_blocks);
  }

 private:
  static constexpr size_t kPerBlock = 256;

  struct Block {
    std::bitset<kPerBlock> made;
    alignas(Item) unsigned char storage[kPerBlock][sizeof(Item)];

    Item* At(size_t i) { return std::launder(reinterpret_cast<Item*>(storage[i])); }
  };

  std::vector<std::unique_ptr<Block>> m_blocks;
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_ITEM_BLOCKS_H_
