#include "toolkit/win32/win32_fonts.h"

namespace tk::win32 {
namespace {

constexpr wchar_t kSongTi[] = L"\x5B8B\x4F53";  // 宋体
constexpr int kNormalHeight = -12;
constexpr int kTitleHeight = -21;

UniqueFont MakeFont(int height, int weight, bool underlined) {
    return UniqueFont(CreateFontW(height, 0, 0, 0, weight, FALSE, underlined, FALSE, GB2312_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, kSongTi));
}

}  // namespace

WindowFonts::WindowFonts()
    : normal_(MakeFont(kNormalHeight, FW_NORMAL, false)),
      normalLink_(MakeFont(kNormalHeight, FW_NORMAL, true)),
      title_(MakeFont(kTitleHeight, FW_BOLD, false)),
      titleLink_(MakeFont(kTitleHeight, FW_BOLD, true)) {}

HFONT WindowFonts::Get(FontStyle style, bool underlined) const {
    const UniqueFont& font = style == FontStyle::TitleBold ? (underlined ? titleLink_ : title_)
                                                           : (underlined ? normalLink_ : normal_);
    return font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace tk::win32
