#pragma once
// The edge between GBK byte text and Qt's UTF-16 strings, and the fonts of the controls.

#include <QFont>
#include <QString>
#include <QStringList>
#include <string>

#include "toolkit/layout.h"

namespace tk::qt {

// Bytes that are not valid GBK come out as U+FFFD rather than vanishing.
QString ToQString(const std::string& gbk);
// Characters GBK cannot hold become '?', as an ANSI window shows them.
std::string FromQString(const QString& text);

// The character code an edit box reports for one character (a code point): the byte for
// ASCII, lead*256+trail for a double-byte character, '?' when GBK cannot hold it.
int CharCode(char32_t codePoint, bool* representable = nullptr);
// How many characters of the text GBK cannot hold.
int CountNotGbk(const QString& text);
// The text of a character code; empty when the code is no GBK character.
QString CodeText(int code);
// Where in the text the character starts that starts at this byte offset of its GBK form
// (FromQString), the end for an offset past it.
qsizetype IndexOfGbkOffset(const QString& text, std::size_t offset);

// "宋体" 12 px: that face where it is installed, else the nearest CJK face at that pixel size.
QFont ControlFont(FontStyle style);

// The face the controls use, out of the installed Simplified Chinese families (in the order
// the font database lists them); empty when there is none.
QString ChooseCjkFamily(const QStringList& installed);

}  // namespace tk::qt
