// Links open in the desktop's handler for their kind (a browser, a mail program).
#include <QDesktopServices>
#include <QUrl>

#include "toolkit/qt/qt_backend.h"

namespace tk::qt {

void QtBackend::OpenExternal(const std::string& target) {
    // The target is ASCII; a strict parse drops anything malformed instead of guessing.
    QUrl url(QString::fromLatin1(target.data(), static_cast<qsizetype>(target.size())),
             QUrl::StrictMode);
    // The handler runs detached; whether it could open the target is not reported.
    if (url.isValid()) QDesktopServices::openUrl(url);
}

}  // namespace tk::qt
