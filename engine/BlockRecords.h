#pragma once

#include <algorithm>
#include <array>

namespace zivu
{
// Means over one completed 100 ms block (or, from averageBlocks, over several blocks).
struct BlockRecord
{
    double kLeft = 0.0;     // mean K-weighted left square
    double kRight = 0.0;    // mean K-weighted right square
    double left2 = 0.0;     // mean left square
    double right2 = 0.0;    // mean right square
    double leftRight = 0.0; // mean left x right
    float maxTruePeak = 0.0f; // larger of the block's true peaks L and R, linear
};

// The newest completed blocks, overwritten oldest first. Feeding thread only.
class BlockRecords
{
public:
    static constexpr int capacity = 30;

    void push(const BlockRecord& record) noexcept
    {
        records[static_cast<size_t>(writeIndex)] = record;
        writeIndex = (writeIndex + 1) % capacity;
        filled = std::min(filled + 1, capacity);
    }

    // Means over the newest min(count, filled) records, newest first, and the largest of
    // their maxTruePeak values; all 0 when no record is held.
    BlockRecord averageBlocks(int count) const noexcept
    {
        BlockRecord mean;
        const int m = std::min(count, filled);
        if (m <= 0)
            return mean;
        for (int j = 0; j < m; ++j)
        {
            const BlockRecord& r = records[static_cast<size_t>((writeIndex - 1 - j + capacity) % capacity)];
            mean.kLeft += r.kLeft;
            mean.kRight += r.kRight;
            mean.left2 += r.left2;
            mean.right2 += r.right2;
            mean.leftRight += r.leftRight;
            mean.maxTruePeak = std::max(mean.maxTruePeak, r.maxTruePeak);
        }
        mean.kLeft /= m;
        mean.kRight /= m;
        mean.left2 /= m;
        mean.right2 /= m;
        mean.leftRight /= m;
        return mean;
    }

    int blocksFilled() const noexcept { return filled; }

    void clear() noexcept
    {
        records.fill(BlockRecord {});
        writeIndex = 0;
        filled = 0;
    }

private:
    std::array<BlockRecord, capacity> records {};
    int writeIndex = 0; // slot of the next record, 0..29
    int filled = 0;     // records held, 0..30
};
} // namespace zivu
