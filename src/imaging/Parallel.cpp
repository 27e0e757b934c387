#include "imaging/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace imaging {

namespace {
thread_local const std::atomic<bool>* cancelledHere = nullptr;

void stopIfCancelled(const std::atomic<bool>* cancelled) {
    if (cancelled && cancelled->load(std::memory_order_relaxed)) throw WorkCancelled();
}
}  // namespace

CancellationScope::CancellationScope(const std::atomic<bool>& cancelled) : outer_(cancelledHere) {
    cancelledHere = &cancelled;
}

CancellationScope::~CancellationScope() {
    cancelledHere = outer_;
}

void parallelFor(int count, const std::function<void(int, int)>& work, int minimumPerSlice) {
    if (count <= 0) return;
    // Read here: the threads below have no scope of their own.
    const std::atomic<bool>* const cancelled = cancelledHere;
    stopIfCancelled(cancelled);
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::clamp(count / std::max(1, minimumPerSlice), 1, cores);
    if (threads == 1) {
        work(0, count);
        return;
    }
    // Many more chunks than threads, taken in turn: a thread slowed down by
    // other programs then holds up the others by one small chunk at most, and
    // chunks that no thread was made for are taken by the ones there are.
    const int chunk = std::max(std::max(1, minimumPerSlice / 4), count / (threads * 8));
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> errors(static_cast<size_t>(threads));
    auto run = [&](int t) {
        try {
            for (;;) {
                if (failed.load(std::memory_order_relaxed)) return;
                stopIfCancelled(cancelled);
                const int begin = next.fetch_add(chunk);
                if (begin >= count) return;
                work(begin, std::min(count, begin + chunk));
            }
        } catch (...) {
            errors[size_t(t)] = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(size_t(threads - 1));
        for (int t = 1; t < threads; ++t) pool.emplace_back(run, t);
    } catch (...) {
        // No more threads to be had: the ones made and this one do all chunks.
    }
    run(0);
    for (auto& t : pool) t.join();
    for (auto& e : errors)
        if (e) std::rethrow_exception(e);
}

}  // namespace imaging
