// Which installed face the Qt build draws its controls with.
#include <gtest/gtest.h>

#include "toolkit/qt/qt_text.h"

namespace {

using tk::qt::ChooseCjkFamily;

QString U(const char16_t* text) {
    return QString::fromUtf16(text);
}

TEST(QtFontChoice, PrefersSimSunUnderEitherNameThenTheFreeFacesThenTheFirstListed) {
    struct Case {
        QStringList installed;
        QString expected;
        const char* what;
    };
    const Case cases[] = {
        {{U(u"WenQuanYi Micro Hei"), U(u"SimSun"), U(u"Noto Sans CJK SC")},
         U(u"SimSun"),
         "SimSun before a free face listed earlier"},
        {{U(u"Noto Sans CJK SC"), U(u"宋体")}, U(u"宋体"), "SimSun under its Chinese name"},
        {{U(u"AR PL UMing CN"), U(u"simsun")}, U(u"simsun"), "family names ignore case"},
        {{U(u"Droid Sans Fallback"), U(u"SimSun [Monotype]")},
         U(u"SimSun [Monotype]"),
         "a family listed with its foundry"},
        {{U(u"SimSun-ExtB"), U(u"NSimSun"), U(u"WenQuanYi Zen Hei")},
         U(u"WenQuanYi Zen Hei"),
         "other faces whose names contain SimSun are not SimSun"},
        {{U(u"Droid Sans Fallback"), U(u"WenQuanYi Micro Hei")},
         U(u"WenQuanYi Micro Hei"),
         "without SimSun, the free faces in their order"},
        {{U(u"AR PL UMing CN"), U(u"AR PL UKai CN")}, U(u"AR PL UMing CN"), "no known face"},
        {{}, QString(), "no Chinese face at all"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ChooseCjkFamily(k.installed).toStdString(), k.expected.toStdString()) << k.what;
    }
}

}  // namespace
