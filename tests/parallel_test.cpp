#include "imaging/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

TEST(Parallel, WorkSharingVisitsEveryRowOnceAndPassesErrorsOn) {
    for (int count : {0, 1, 7, 100, 4001}) {
        for (int minimum : {1, 16}) {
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
                         if (begin > 500) throw std::runtime_error("row failed");
                     },
                     1),
                 std::runtime_error);
}
