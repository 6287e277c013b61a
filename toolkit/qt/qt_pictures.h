#pragma once
// The embedded pictures as Qt images. Needs the QApplication to exist.

#include <QIcon>
#include <QImage>

#include "toolkit/layout.h"

namespace tk::qt {

// Whether the picture is an icon file (with sizes to choose from) rather than a bitmap.
bool IsIconPicture(Picture picture);
// The picture at its own size; null for Picture::None or bytes Qt cannot read.
const QImage& PictureImage(Picture picture);
// Every size an icon file offers, so each place picks the one that fits.
const QIcon& PictureIcon(Picture picture);

}  // namespace tk::qt
