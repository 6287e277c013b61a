#include "toolkit/qt/qt_standard_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace tk::qt {

std::unique_ptr<QTranslator> InstallChineseQtTexts() {
    // The program speaks Chinese whatever the user's locale, so Qt's words do too.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    return translator;
}

}  // namespace tk::qt
