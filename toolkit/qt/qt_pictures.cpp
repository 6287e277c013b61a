#include "toolkit/qt/qt_pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <map>

#include "resources/embedded.h"

namespace tk::qt {

namespace {

QByteArray Bytes(Picture picture) {
    std::string_view bytes = res::PictureBytes(picture);
    // The embedded bytes live for the whole run: no copy is needed.
    return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// All images of the file: an icon file holds one per size, a bitmap just one.
std::vector<QImage> ReadAll(Picture picture) {
    QByteArray data = Bytes(picture);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    std::vector<QImage> images;
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToNextImage()) break;
        QImage image = reader.read();
        if (!image.isNull()) images.push_back(image);
    }
    return images;
}

}  // namespace

bool IsIconPicture(Picture picture) {
    // An icon file starts with a reserved zero word and the type 1, both little-endian.
    return res::PictureBytes(picture).substr(0, 4) == std::string_view("\0\0\1\0", 4);
}

const QImage& PictureImage(Picture picture) {
    static std::map<Picture, QImage> cache;
    auto found = cache.find(picture);
    if (found != cache.end()) return found->second;
    QImage best;
    for (const QImage& image : ReadAll(picture)) {
        if (image.width() * image.height() > best.width() * best.height()) best = image;
    }
    return cache.emplace(picture, best).first->second;
}

const QIcon& PictureIcon(Picture picture) {
    static std::map<Picture, QIcon> cache;
    auto found = cache.find(picture);
    if (found != cache.end()) return found->second;
    QIcon icon;
    for (const QImage& image : ReadAll(picture)) icon.addPixmap(QPixmap::fromImage(image));
    return cache.emplace(picture, icon).first->second;
}

}  // namespace tk::qt
