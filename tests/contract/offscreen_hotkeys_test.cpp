// The Qt backend away from X11 (the offscreen platform this suite runs on): there is no
// system to hold hotkeys, so every key is refused, and nothing else is disturbed.
#include <gtest/gtest.h>

#include "tests/contract/contract_layout.h"
#include "tests/contract/shared_backend.h"
#include "toolkit/window.h"

namespace {

TEST(OffscreenHotkeysTest, EveryKeyIsRefusedAndReleasingOneIsHarmless) {
    tk::Backend& backend = *SharedBackendUnderTest().backend;
    tk::Window window(backend, contract::ContractLayout());
    tk::GlobalHotkeys& hotkeys = backend.GetHotkeys();
    for (unsigned key : {48u, 57u, 96u, 105u}) {
        EXPECT_FALSE(hotkeys.Register(window.NativeHandle(), 1, 0, key)) << "key " << key;
    }
    hotkeys.Unregister(window.NativeHandle(), 1);
    window.Destroy();
    backend.ProcessPendingEvents();
    EXPECT_FALSE(window.Exists());
}

}  // namespace
