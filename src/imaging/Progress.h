#pragma once

namespace imaging {

// How far a long piece of pixel work has come, for the window to show while it
// runs ("Despeckle 2 of 4"). The work reports from the thread that runs it; an
// implementation must be cheap and must not block. Operations with steps take
// a `Progress*` as their last argument and ignore a null one.
class Progress {
public:
    virtual ~Progress() = default;
    // Step `step` (counted from 1) of `steps` has begun.
    virtual void beginStep(int step, int steps) = 0;
};

}  // namespace imaging
