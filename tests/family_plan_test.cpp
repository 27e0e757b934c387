/*
 * Checks which families a search reads after a child run has ended early. Each case feeds a fresh
 * five-family plan the ends of successive runs, then compares the answer to "run again?", the plan
 * string, the families given up and the out-of-time flag. In the string, one letter stands for
 * each family: M for the normal reading, S for one code at a time and - for passed over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcodes/FamilyPlan.h"

using barcodes::FamilyPlan;

namespace {

struct ChildRun {
    // Holds finished, out of time, and the family reached, counted from 0; -1 means that the run
    // ended before any family.
    FamilyPlan::RunEnd end;
    bool timeLeft;
};

struct PlanCase {
    const char* name;
    std::vector<ChildRun> runs;
    // After the last run: whether another is made, the plan it is given, the
    // families given up, and whether the search was cut short.
    bool again;
    std::string plan;
    // Families passed over for lack of time are not listed here, only those in which a run died.
    std::vector<int> givenUp;
    bool outOfTime;
};

}  // namespace

// Five families; each row is the runs of one search and where it ends.
TEST(FamilyPlan, WhatTheNextRunReads) {
    const std::vector<PlanCase> cases = {
        {"finished at once", {{{true, false, 4}, true}}, false, "MMMMM", {}, false},
        {"dies in a family: it is read one code at a time",
         {{{false, false, 2}, true}},
         true,
         "--SMM",
         {},
         false},
        {"dies again there: given up, the next ones read",
         {{{false, false, 2}, true}, {{false, false, 2}, true}},
         true,
         "---MM",
         {2},
         false},
        {"out of time in a family with time left: the later ones are read",
         {{{false, true, 1}, true}},
         true,
         "--MMM",
         {},
         true},
        {"out of time in a family read singly: passed over too",
         {{{false, false, 3}, true}, {{false, true, 3}, true}},
         true,
         "----M",
         {},
         true},
        {"out of time and no time left: nothing more",
         {{{false, true, 1}, false}},
         false,
         "MMMMM",
         {},
         true},
        {"out of time in the last family: nothing is left to read",
         {{{false, true, 4}, true}},
         false,
         "-----",
         {},
         true},
        {"dies before a family: all given up",
         {{{false, false, -1}, true}},
         false,
         "-----",
         {0, 1, 2, 3, 4},
         false},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        FamilyPlan plan(5);
        bool again = true;
        for (const ChildRun& run : c.runs) {
            // A further run makes sense only if the one before asked for it, so a case with too
            // many runs fails here.
            ASSERT_TRUE(again);
            again = plan.next(run.end, run.timeLeft);
        }
        EXPECT_EQ(again, c.again);
        EXPECT_EQ(plan.plan(), c.plan);
        EXPECT_EQ(plan.givenUp(), c.givenUp);
        EXPECT_EQ(plan.outOfTime(), c.outOfTime);
    }
}
