/*
 * Serves the donation picture from one static holder, so later calls reuse the image once a load
 * succeeds.
 */
#include "info/DonatePayPal.h"

#include "app/ProgramResources.h"

QImage ShippedPicture::get() {
    if (picture_.isNull()) picture_ = open_();
    return picture_;
}

QImage DonatePayPal() {
    static ShippedPicture picture([] {
        useProgramResources();
        return QImage(QStringLiteral(":/DonatePayPal.png"));
    });
    return picture.get();
}
