#pragma once

#include <QImage>
#include <functional>

// A picture that ships with the program, opened on first use and then kept for
// the rest of the run. An opening that yields no picture is not remembered: the
// next request tries again.
class ShippedPicture {
public:
    using Opener = std::function<QImage()>;
    explicit ShippedPicture(Opener open) : open_(std::move(open)) {}

    QImage get();

private:
    Opener open_;
    QImage picture_;
};

// The About window's donation picture (190 x 105).
QImage DonatePayPal();
