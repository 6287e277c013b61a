#pragma once
// Qt's own texts (an edit box's menu, the standard buttons) in Chinese, as every other text
// of the program, from the translations the system's Qt ships.

#include <QTranslator>
#include <memory>

namespace tk::qt {

// Installs Qt's Chinese translation into the running application; it stays installed while
// the returned translator lives. Null where the translation is not installed: Qt's texts
// then stay English.
std::unique_ptr<QTranslator> InstallChineseQtTexts();

}  // namespace tk::qt
