#include "resources/embedded.h"

#include <cstddef>

// Defined in the sources generated from the committed files at build time.
namespace res::data {
extern const unsigned char kMainBanner[];
extern const std::size_t kMainBannerSize;
extern const unsigned char kAppIcon[];
extern const std::size_t kAppIconSize;
extern const unsigned char kAboutBanner[];
extern const std::size_t kAboutBannerSize;
extern const unsigned char kPortrait[];
extern const std::size_t kPortraitSize;
extern const unsigned char kQuestionMarkIcon[];
extern const std::size_t kQuestionMarkIconSize;
extern const unsigned char kFramedLandscapeIcon[];
extern const std::size_t kFramedLandscapeIconSize;
extern const unsigned char kBusySound[];
extern const std::size_t kBusySoundSize;
extern const unsigned char kLetterSound[];
extern const std::size_t kLetterSoundSize;
extern const unsigned char kDoneSound[];
extern const std::size_t kDoneSoundSize;
}  // namespace res::data

namespace res {

namespace {

std::string_view View(const unsigned char* bytes, std::size_t size) {
    return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::string_view PictureBytes(tk::Picture picture) {
    switch (picture) {
        case tk::Picture::MainBanner:
            return View(data::kMainBanner, data::kMainBannerSize);
        case tk::Picture::AppIcon:
            return View(data::kAppIcon, data::kAppIconSize);
        case tk::Picture::AboutBanner:
            return View(data::kAboutBanner, data::kAboutBannerSize);
        case tk::Picture::Portrait:
            return View(data::kPortrait, data::kPortraitSize);
        case tk::Picture::QuestionMarkIcon:
            return View(data::kQuestionMarkIcon, data::kQuestionMarkIconSize);
        case tk::Picture::FramedLandscapeIcon:
            return View(data::kFramedLandscapeIcon, data::kFramedLandscapeIconSize);
        case tk::Picture::None:
            break;
    }
    return {};
}

const std::string& BusySound() {
    static const std::string clip(View(data::kBusySound, data::kBusySoundSize));
    return clip;
}

const std::string& LetterSound() {
    static const std::string clip(View(data::kLetterSound, data::kLetterSoundSize));
    return clip;
}

const std::string& DoneSound() {
    static const std::string clip(View(data::kDoneSound, data::kDoneSoundSize));
    return clip;
}

}  // namespace res
