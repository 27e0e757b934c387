/*
 * Checks how parallelFor divides a range of rows, hands on an exception and reacts to
 * cancellation. The callbacks may run on several threads at once, so they count in atomics, which
 * the test reads after the call has returned or thrown.
 */
#include "imaging/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(Parallel, WorkSharingVisitsEveryRowOnceAndPassesErrorsOn) {
    for (int count : {0, 1, 7, 100, 4001}) {
        for (int minimum : {1, 16}) {
            // At least one counter exists even for count 0, where no row may be visited.
            std::vector<std::atomic<int>> visits(size_t(std::max(count, 1)));
            imaging::parallelFor(
                count,
                [&](int begin, int end) {
                    for (int i = begin; i < end; ++i) ++visits[size_t(i)];
                },
                minimum);
            for (int i = 0; i < count; ++i) ASSERT_EQ(visits[size_t(i)], 1) << count << " " << i;
        }
    }
    EXPECT_THROW(imaging::parallelFor(
                     1000,
                     [](int begin, int) {
                         // The error comes from a later piece, so the test needs the 1000 rows
                         // split with one piece starting beyond row 500.
                         if (begin > 500) throw std::runtime_error("row failed");
                     },
                     1),
                 std::runtime_error);
}

TEST(Parallel, WorkInACancelledScopeStopsAtItsNextChunk) {
    std::atomic<bool> cancelled{false};
    std::atomic<int> chunks{0};
    {
        const imaging::CancellationScope scope(cancelled);
        EXPECT_THROW(imaging::parallelFor(
                         100000,
                         [&](int, int) {
                             if (++chunks == 2) cancelled = true;
                         },
                         1),
                     imaging::WorkCancelled);
        // Each thread finishes at most the chunk it holds.
        EXPECT_LE(chunks.load(), 2 + int(std::thread::hardware_concurrency()));
    }
    chunks = 0;  // outside the scope the flag means nothing
    imaging::parallelFor(
        100000, [&](int, int) { ++chunks; }, 1);
    // The flag is still true here, so passing two chunks shows that it no longer counts.
    EXPECT_GT(chunks.load(), 2);
}
