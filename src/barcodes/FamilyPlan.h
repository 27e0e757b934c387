#pragma once

#include <string>
#include <vector>

namespace barcodes {

// What a search family by family reads on each run of the reader's child, once
// the read of all formats at once has died: the plan the child is given, one
// letter a family ('M' every code at once, 'S' one code a read, '-' none).
// A family whose multi-code read dies is read one code at a time; one whose
// single reads die too is given up. A family whose run runs out of time is
// passed over and the later ones read on, while the search's own time lasts.
class FamilyPlan {
public:
    explicit FamilyPlan(int families);

    const std::string& plan() const { return plan_; }

    // How a run ended: it printed its end line, stopped at its time limit, and
    // the family it was reading last (-1: none begun).
    struct RunEnd {
        bool finished = false;
        bool outOfTime = false;
        int lastFamily = -1;
    };

    // Takes a run's end; whether another run is to be made. `timeLeft`: the
    // search's own time lasts and nobody asked it to stop.
    bool next(const RunEnd& run, bool timeLeft);

    // The families given up so far, and when no run is to be made, those never
    // read to the end.
    const std::vector<int>& givenUp() const { return givenUp_; }
    // Whether some run ran out of time.
    bool outOfTime() const { return outOfTime_; }

private:
    void giveUpTheRest();

    std::string plan_;
    std::vector<int> givenUp_;
    bool outOfTime_ = false;
    int runs_ = 0;
};

}  // namespace barcodes
