#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "barcodes/ReaderPasses.h"

using barcodes::DecoderResult;
using barcodes::RunOutput;
using barcodes::ScanHit;

namespace {

// A code of the family with ZXing's flag bit `family`, in a square of its own.
ScanHit code(int id, int family, const char* text) {
    ScanHit hit;
    hit.id = id;
    hit.format = 1 << family;
    hit.valid = true;
    hit.text = text;
    const int x = 200 * id;
    hit.corners = {x, 0, x + 100, 0, x + 100, 100, x, 100};
    hit.readCorners = hit.corners;
    hit.readArea = 100 * 100;
    return hit;
}

RunOutput run(bool finished, bool timedOut, int lastFamily, QList<ScanHit> hits = {}) {
    return {finished, timedOut, lastFamily, hits};
}

const char* const kTooLong = "The search took too long and was stopped; codes may be missing.";

struct PassCase {
    const char* name;
    std::vector<RunOutput> runs;     // what each run of the child gives, in turn
    std::vector<std::string> plans;  // the plan each run is given
    std::vector<std::string> codes;  // the texts listed
    std::string notice;              // none when empty
};

}  // namespace

// The runs of one search are scripted (the search's time always lasts; the
// reader's child program is beside the tests, so the families are read); what
// is listed follows from how each ended. Families: 0 Aztec, 1 Codabar, 4 Code
// 128, 13 QR Code.
TEST(BarcodeReaderPasses, WhatTheRunsOfASearchList) {
    const std::string all(17, 'M');
    const std::vector<PassCase> cases = {
        {"finished", {run(true, false, 16, {code(1, 13, "QR")})}, {"all"}, {"QR"}, {}},
        {"all formats out of time: no family read after",
         {run(false, true, 13, {code(1, 13, "QR")})},
         {"all"},
         {"QR"},
         kTooLong},
        {"a family out of time with time left: the later ones read, and it is said",
         {run(false, false, 5), run(false, true, 1, {code(1, 0, "Aztec")}),
          run(true, false, 16, {code(2, 4, "C128")})},
         {"all", all, "--" + all.substr(2)},
         {"Aztec", "C128"},
         kTooLong},
        {"dies twice in a family with codes of it read",
         {run(false, false, 5), run(false, false, 4, {code(1, 4, "C128")}), run(false, false, 4),
          run(true, false, 16)},
         {"all", all, "----S" + all.substr(5), "-----" + all.substr(5)},
         {"C128"},
         "The search for these symbologies stopped early; more codes of them may be missing: "
         "Code 128."},
        {"dies twice in a family with none of it read",
         {run(false, false, 5), run(false, false, 4), run(false, false, 4), run(true, false, 16)},
         {"all", all, "----S" + all.substr(5), "-----" + all.substr(5)},
         {},
         "These symbologies could not be read in this picture: Code 128."},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> plans;
        const auto child = [&](const QString& plan) {
            plans.push_back(plan.toStdString());
            // A run past the script finishes, so the search ends.
            if (plans.size() > c.runs.size()) return run(true, false, 16);
            return c.runs[plans.size() - 1];
        };
        const QList<DecoderResult> results =
            barcodes::resultsOf(barcodes::readPass(child, [] { return true; }));
        EXPECT_EQ(plans, c.plans);
        std::vector<std::string> codes;
        std::string notice;
        for (const DecoderResult& result : results)
            if (result.isNotice)
                notice = result.ErrorText.toStdString();
            else
                codes.push_back(result.Text.toStdString());
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(notice, c.notice);
        if (!c.notice.empty()) {
            ASSERT_FALSE(results.isEmpty());
            EXPECT_TRUE(results.back().isNotice);
        }
    }
}
