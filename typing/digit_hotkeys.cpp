#include "typing/digit_hotkeys.h"

#include "app/app_context.h"
#include "profile/settings.h"

void OnEnableClicked(AppContext& app) {
    SaveGeneralOptions(app);
}

void OnNumpadClicked(AppContext& app) {
    OnEnableClicked(app);
}
