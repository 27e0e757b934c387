#pragma once

#include <QImage>

class ViewerHost;

// The main window the benchmarks run their commands on (built once).
ViewerHost& benchViewer();

// Put straight into the document, without showing them, so that a benchmark
// measures only what follows: the current picture and the undo copy.
void placeBenchPicture(const QImage& picture);
void placeBenchUndoPicture(const QImage& picture);
