/*
 * Keeps a board's keys in rank order, cut into consecutive sorted blocks that are not empty.
 * Lookups first find the block by its last key, then search inside it, and ranks add up the sizes
 * of the blocks before. Changes must keep size_ equal to the sum of the block sizes, since Slice
 * relies on it for its bounds.
 */
#include "server/RankIndex.h"

#include <algorithm>

namespace services {

void RankIndex::Build(std::vector<RankKey> keys) {
    std::sort(keys.begin(), keys.end(), RanksBefore);
    blocks_.clear();
    size_ = static_cast<int64_t>(keys.size());
    // Blocks start half full, leaving room for inserts before a split: 1200 keys make blocks of
    // 512, 512 and 176.
    for (size_t i = 0; i < keys.size(); i += kBlock) {
        const size_t end = std::min(keys.size(), i + kBlock);
        blocks_.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(end));
    }
}

size_t RankIndex::BlockFor(const RankKey& key) const {
    // Reading back() needs blocks that are not empty. The result equals blocks_.size() when the
    // key ranks after the whole board.
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), key,
                               [](const std::vector<RankKey>& block, const RankKey& k) { return RanksBefore(block.back(), k); });
    return static_cast<size_t>(it - blocks_.begin());
}

void RankIndex::Insert(const RankKey& key) {
    if (blocks_.empty()) {
        blocks_.push_back({key});
        size_ = 1;
        return;
    }
    // A key ranking after the whole board has no block of its own, so it joins the last one.
    size_t b = std::min(BlockFor(key), blocks_.size() - 1);
    auto& block = blocks_[b];
    block.insert(std::upper_bound(block.begin(), block.end(), key, RanksBefore), key);
    ++size_;
    // At 1025 keys the block splits into 512 and 513. The tail is copied out first because
    // inserting into blocks_ may invalidate the block reference.
    if (block.size() > 2 * kBlock) {
        std::vector<RankKey> tail(block.begin() + static_cast<std::ptrdiff_t>(kBlock), block.end());
        block.resize(kBlock);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(tail));
    }
}

bool RankIndex::Erase(const RankKey& key) {
    size_t b = BlockFor(key);
    if (b >= blocks_.size()) return false;
    auto& block = blocks_[b];
    auto it = std::lower_bound(block.begin(), block.end(), key, RanksBefore);
    // All three fields must match, so a changed score needs its old key erased before the new one
    // is inserted.
    if (it == block.end() || !(*it == key)) return false;
    block.erase(it);
    --size_;
    // An emptied block must go, or BlockFor would call back() on it.
    if (block.empty()) blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    return true;
}

std::optional<int64_t> RankIndex::RankOf(const RankKey& key) const {
    size_t b = BlockFor(key);
    if (b >= blocks_.size()) return std::nullopt;
    const auto& block = blocks_[b];
    auto it = std::lower_bound(block.begin(), block.end(), key, RanksBefore);
    if (it == block.end() || !(*it == key)) return std::nullopt;
    int64_t before = 0;
    for (size_t i = 0; i < b; ++i) before += static_cast<int64_t>(blocks_[i].size());
    // With 512 keys in block 0, index 10 of block 1 has rank 522.
    return before + (it - block.begin());
}

void RankIndex::Slice(int64_t offset, int64_t limit, std::vector<RankKey>& out) const {
    out.clear();
    if (offset < 0 || limit <= 0 || offset >= size_) return;
    size_t b = 0;
    // Offset 1000 over blocks of 512 leaves skip 488 in block 1; later blocks start at 0.
    int64_t skip = offset;
    while (b < blocks_.size() && skip >= static_cast<int64_t>(blocks_[b].size())) skip -= static_cast<int64_t>(blocks_[b++].size());
    for (; b < blocks_.size() && static_cast<int64_t>(out.size()) < limit; ++b) {
        const auto& block = blocks_[b];
        for (size_t i = static_cast<size_t>(skip); i < block.size() && static_cast<int64_t>(out.size()) < limit; ++i)
            out.push_back(block[i]);
        skip = 0;
    }
}

}  // namespace services
