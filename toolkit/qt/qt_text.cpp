#include "toolkit/qt/qt_text.h"

#include <QFontDatabase>
#include <QStringList>

#include "toolkit/encoding.h"

namespace tk::qt {

namespace {

bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

QString FromU16(const std::u16string& text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

// The font database lists a family found at several foundries as "Family [Foundry]".
bool IsFamily(const QString& listed, const QString& family) {
    if (listed.compare(family, Qt::CaseInsensitive) == 0) return true;
    return listed.startsWith(family + QStringLiteral(" ["), Qt::CaseInsensitive);
}

QString CjkFamily() {
    static const QString family =
        ChooseCjkFamily(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    return family;
}

}  // namespace

QString ToQString(const std::string& gbk) {
    if (auto wide = GbkToUtf16(gbk)) return FromU16(*wide);
    // Convert character by character so one bad byte spoils only itself.
    QString result;
    for (size_t i = 0; i < gbk.size();) {
        auto lead = static_cast<unsigned char>(gbk[i]);
        size_t length = IsLeadByte(lead) && i + 1 < gbk.size() ? 2 : 1;
        auto wide = GbkToUtf16(std::string_view(gbk).substr(i, length));
        if (wide) {
            result += FromU16(*wide);
        } else {
            result += QChar(QChar::ReplacementCharacter);
        }
        i += length;
    }
    return result;
}

std::string FromQString(const QString& text) {
    if (auto gbk = Utf16ToGbk(View(text))) return *gbk;
    std::string result;
    for (char32_t codePoint : text.toUcs4()) {
        int code = CharCode(codePoint);
        if (code > 0xFF) result += static_cast<char>(code >> 8);
        result += static_cast<char>(code & 0xFF);
    }
    return result;
}

int CharCode(char32_t codePoint, bool* representable) {
    QString one = QString::fromUcs4(&codePoint, 1);
    auto gbk = Utf16ToGbk(View(one));
    bool ok = gbk && (gbk->size() == 1 || gbk->size() == 2);
    if (representable) *representable = ok;
    if (!ok) return '?';
    auto first = static_cast<unsigned char>((*gbk)[0]);
    if (gbk->size() == 1) return first;
    return first << 8 | static_cast<unsigned char>((*gbk)[1]);
}

int CountNotGbk(const QString& text) {
    if (Utf16ToGbk(View(text))) return 0;
    int count = 0;
    for (char32_t codePoint : text.toUcs4()) {
        bool representable = true;
        CharCode(codePoint, &representable);
        if (!representable) ++count;
    }
    return count;
}

QString CodeText(int code) {
    std::string bytes;
    if (code > 0xFF) bytes += static_cast<char>((code >> 8) & 0xFF);
    bytes += static_cast<char>(code & 0xFF);
    auto wide = GbkToUtf16(bytes);
    if (!wide || wide->size() != 1) return {};
    return FromU16(*wide);
}

qsizetype IndexOfGbkOffset(const QString& text, std::size_t offset) {
    std::size_t bytes = 0;
    qsizetype index = 0;
    while (index < text.size() && bytes < offset) {
        bool pair = text[index].isHighSurrogate() && index + 1 < text.size() &&
                    text[index + 1].isLowSurrogate();
        char32_t codePoint =
            pair ? QChar::surrogateToUcs4(text[index], text[index + 1]) : text[index].unicode();
        bytes += CharCode(codePoint) > 0xFF ? 2 : 1;
        index += pair ? 2 : 1;
    }
    return index;
}

QString ChooseCjkFamily(const QStringList& installed) {
    // The face the window was drawn with (listed under its English or its Chinese name),
    // then the common free faces of Linux systems.
    static const char16_t* const kPreferred[] = {u"SimSun",
                                                 u"宋体",
                                                 u"WenQuanYi Micro Hei",
                                                 u"WenQuanYi Zen Hei",
                                                 u"Noto Sans CJK SC",
                                                 u"Droid Sans Fallback"};
    for (const char16_t* preferred : kPreferred) {
        const QString family = QString::fromUtf16(preferred);
        for (const QString& listed : installed) {
            if (IsFamily(listed, family)) return listed;
        }
    }
    return installed.isEmpty() ? QString() : installed.first();
}

QFont ControlFont(FontStyle style) {
    QFont font(CjkFamily());
    if (style == FontStyle::TitleBold) {
        font.setPixelSize(21);
        font.setBold(true);
    } else {
        font.setPixelSize(12);
    }
    return font;
}

}  // namespace tk::qt
