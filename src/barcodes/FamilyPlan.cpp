#include "barcodes/FamilyPlan.h"

namespace barcodes {

FamilyPlan::FamilyPlan(int families) : plan_(size_t(families), 'M') {}

bool FamilyPlan::next(const RunEnd& run, bool timeLeft) {
    ++runs_;
    if (run.finished && !run.outOfTime) return false;
    if (run.outOfTime) {
        outOfTime_ = true;
        // Nothing more is read, and no family blamed: the notice says the search
        // was cut short.
        if (!timeLeft) return false;
    }
    // A run out of time before it began a family was on the first one left.
    const size_t family =
        run.lastFamily >= 0 ? size_t(run.lastFamily) : plan_.find_first_not_of('-');
    if (family >= plan_.size() || (run.lastFamily < 0 && !run.outOfTime)) {
        // It died before reading anything: trying again would die the same way.
        giveUpTheRest();
        return false;
    }
    for (size_t done = 0; done < family; ++done) plan_[done] = '-';
    const bool retrySingly = plan_[family] == 'M' && !run.outOfTime;
    if (!retrySingly && !run.outOfTime) givenUp_.push_back(int(family));
    plan_[family] = retrySingly ? 'S' : '-';
    if (plan_.find_first_not_of('-') == std::string::npos) return false;
    // Each family is tried at most twice.
    if (runs_ > 2 * int(plan_.size())) {
        giveUpTheRest();
        return false;
    }
    return true;
}

void FamilyPlan::giveUpTheRest() {
    for (size_t family = 0; family < plan_.size(); ++family)
        if (plan_[family] != '-') {
            givenUp_.push_back(int(family));
            plan_[family] = '-';
        }
}

}  // namespace barcodes
