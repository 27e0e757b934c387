#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "barcodes/BarcodeReader.h"
#include "barcodes/BarcodeScan.h"

// One search of a picture (plain or inverted) by runs of the reader's child
// program: the all-formats read, and family by family when it dies. The runs
// are given as a function, so that what follows from how each ended can be
// followed without a child.
namespace barcodes {

// How one run of the child ended, and what it printed.
struct RunOutput {
    bool finished = false;  // the child printed its end line
    bool timedOut = false;
    int lastFamily = -1;  // the family it was reading when it stopped
    QList<ScanHit> hits;
};

// One run of the child with the plan it is given: "all", or a FamilyPlan's.
using ReaderRun = std::function<RunOutput(const QString& plan)>;

struct Pass {
    QList<QList<ScanHit>> runs;  // what each run of the child found
    bool started = true;         // the reader's child program is there
    bool timedOut = false;       // the search ran out of time
    QStringList unread;          // families that could not be searched at all
    QStringList cutShort;        // families whose search stopped after some of their codes
};

// What the runs found, and what they missed; a child program that is not there
// is said instead of the families. `timeLeft`: the search's own time lasts and
// nobody asked it to stop.
Pass readPass(const ReaderRun& run, const std::function<bool()>& timeLeft);

// The codes a search found, each once, and the notice of what it missed.
QList<DecoderResult> resultsOf(const Pass& pass);

}  // namespace barcodes
