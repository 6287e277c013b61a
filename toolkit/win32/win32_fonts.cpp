#include "toolkit/win32/win32_fonts.h"

namespace tk::win32 {
namespace {

constexpr wchar_t kSongTi[] = L"\x5B8B\x4F53";  // 宋体
constexpr int kNormalHeight = -12;
constexpr int kTitleHeight = -21;
constexpr int kRowMetricsHeight = -1;

UniqueFont MakeFont(int height, int weight, bool underlined) {
    return UniqueFont(CreateFontW(height, 0, 0, 0, weight, FALSE, underlined, FALSE, GB2312_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, kSongTi));
}

}  // namespace

WindowFonts::WindowFonts(UINT dpi)
    : normal_(MakeFont(ScaleToDpi(kNormalHeight, dpi), FW_NORMAL, false)),
      normalLink_(MakeFont(ScaleToDpi(kNormalHeight, dpi), FW_NORMAL, true)),
      title_(MakeFont(ScaleToDpi(kTitleHeight, dpi), FW_BOLD, false)),
      titleLink_(MakeFont(ScaleToDpi(kTitleHeight, dpi), FW_BOLD, true)),
      rowMetrics_(MakeFont(kRowMetricsHeight, FW_NORMAL, false)) {}

HFONT WindowFonts::Get(FontStyle style, bool underlined) const {
    const UniqueFont& font = style == FontStyle::TitleBold ? (underlined ? titleLink_ : title_)
                                                           : (underlined ? normalLink_ : normal_);
    return font ? font.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace tk::win32
