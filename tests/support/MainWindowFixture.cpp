/*
 * Sets the current picture and the undo picture separately, so placing one leaves the other
 * unchanged.
 */
#include "support/MainWindowFixture.h"

#include "app/DocumentState.h"

void MainWindowFixture::placePicture(const QImage& picture) {
    doc().mypict = picture;
}

void MainWindowFixture::placeUndoPicture(const QImage& picture) {
    doc().UndoMypict = picture;
}
