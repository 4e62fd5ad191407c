#pragma once
// One board's order in memory, so a rank or a deep page never walks the board.
//
// Keys sit in sorted blocks of at most 2 * kBlock; a rank is a binary search
// for the block, the sizes of the blocks before it (a few hundred additions on
// a board of a million) and a binary search inside it. Insert and erase move
// at most one block's keys.
//
//   RankIndex index;
//   index.Build(keysInAnyOrder);
//   index.Insert({12.0, nowMs, playerNo});
//   std::optional<int64_t> rank = index.RankOf(key);   // 0-based
//   index.Slice(offset, limit, out);                    // keys of one page, in order
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace services {

struct RankKey {
    double score = 0;
    int64_t updatedMs = 0;
    int64_t playerNo = 0;
    bool operator==(const RankKey&) const = default;
};

// Board order: higher score first, then the earlier update, then the lower player number.
inline bool RanksBefore(const RankKey& a, const RankKey& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.updatedMs != b.updatedMs) return a.updatedMs < b.updatedMs;
    return a.playerNo < b.playerNo;
}

class RankIndex {
public:
    static constexpr size_t kBlock = 512;

    void Build(std::vector<RankKey> keys);
    void Insert(const RankKey& key);
    // False when the key is not there.
    bool Erase(const RankKey& key);
    std::optional<int64_t> RankOf(const RankKey& key) const;
    void Slice(int64_t offset, int64_t limit, std::vector<RankKey>& out) const;
    int64_t Size() const { return size_; }

private:
    // The first block whose last key does not rank before the key.
    size_t BlockFor(const RankKey& key) const;

    std::vector<std::vector<RankKey>> blocks_;
    int64_t size_ = 0;
};

}  // namespace services
