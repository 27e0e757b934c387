#pragma once

#include <QImage>

// The 6000x4000 picture every benchmark works on: smooth gradients with some
// texture and detail, so codecs and filters see photo-like content. Made once.
const QImage& benchPicture();
