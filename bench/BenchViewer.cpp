/*
 * Both setters write to the document of the window benchViewer() returns, so commands run on that
 * window meet them.
 */
#include "BenchViewer.h"

#include "app/DefaultInstance.h"
#include "app/DocumentState.h"
#include "app/winImageViewer.h"

ViewerHost& benchViewer() {
    return DefaultInstance<winImageViewer>::get();
}

void placeBenchPicture(const QImage& picture) {
    benchViewer().doc().mypict = picture;
}

void placeBenchUndoPicture(const QImage& picture) {
    benchViewer().doc().UndoMypict = picture;
}
