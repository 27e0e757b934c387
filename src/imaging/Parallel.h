#pragma once

#include <atomic>
#include <exception>
#include <functional>

namespace imaging {

// Work whose result nobody waits for any more (a preview overtaken by a newer
// setting, a file's reading cancelled): parallelFor on a thread inside a
// CancellationScope whose flag is set stops at its next chunk by throwing
// WorkCancelled, as a decoding does whose child program was stopped.
struct WorkCancelled : std::exception {
    const char* what() const noexcept override { return "The work was cancelled."; }
};

class CancellationScope {
public:
    explicit CancellationScope(const std::atomic<bool>& cancelled);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    const std::atomic<bool>* outer_;
};

// Runs work(begin, end) on slices of [0, count) that together cover it once, on
// several threads when there is enough work, and returns when every slice is
// done. Slices may run in any order and on any thread, so the work must only
// write its own items (pixel rows reached through bits()/constBits() taken
// before the call, never through QImage's own accessors, which may detach).
// Fewer than `minimumPerSlice` items per thread are not worth one: such work
// runs here in one slice. When no thread can be made, the slices run here.
// An exception in a slice is thrown again here once all threads finished.
void parallelFor(int count, const std::function<void(int begin, int end)>& work,
                 int minimumPerSlice = 16);

}  // namespace imaging
