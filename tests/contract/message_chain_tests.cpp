// A window's native messages pass through its chain of procedures on every backend, as
// through procedures set with SetWindowLongPtr(GWLP_WNDPROC) on Windows.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/contract/shared_backend.h"
#include "toolkit/native_messages.h"
#include "toolkit/window.h"

namespace {

constexpr unsigned kRegisteredMessage = tk::kFirstRegisteredMessage + 0x123;
constexpr unsigned kTrayCallbackMessage = 123456;  // the tray icon's mouse reports

struct Seen {
    std::string by;
    std::uintptr_t window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.by << "(" << s.window << ", 0x" << std::hex << s.message << std::dec << ", "
               << s.wParam << ", " << s.lParam << ")";
}

class MessageChainTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }

    void Open() {
        window = std::make_unique<tk::Window>(*Backend().backend, contract::ContractLayout());
        ASSERT_TRUE(window->Exists());
        handle = window->NativeHandle();
        window->OnDestroyed([this] { log.push_back({"destroyed", 0, 0, 0, 0}); });
        Backend().backend->ProcessPendingEvents();
        log.clear();
    }

    void Close() {
        if (window && window->Exists()) {
            window->Destroy();
            Backend().backend->ProcessPendingEvents();
        }
        window.reset();
    }

    static BackendUnderTest& Backend() { return SharedBackendUnderTest(); }

    // Hooks the window with a procedure that notes the messages the tests send and keeps
    // those in `keep` (returning `kept`); it passes everything else on. Returns the
    // procedure it replaced.
    tk::WindowProc Hook(const std::string& name, std::set<unsigned> keep = {},
                        std::intptr_t kept = 0) {
        auto previous = std::make_shared<tk::WindowProc>();
        *previous =
            window->SetWindowProc([this, name, keep, kept, previous](
                                      std::uintptr_t w, unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) -> std::intptr_t {
                if (Watched(message)) log.push_back({name, w, message, wParam, lParam});
                if (keep.count(message)) return kept;
                return tk::Window::CallWindowProc(*previous, w, message, wParam, lParam);
            });
        return *previous;
    }

    static bool Watched(unsigned message) {
        return message == tk::kWmHotkey || message == tk::kWmDestroy || message == tk::kWmClose ||
               message == kRegisteredMessage || message == kTrayCallbackMessage;
    }

    Seen By(const std::string& name, unsigned message, std::uintptr_t wParam = 0,
            std::intptr_t lParam = 0) const {
        return {name, handle, message, wParam, lParam};
    }

    static Seen Destroyed() { return {"destroyed", 0, 0, 0, 0}; }

    std::unique_ptr<tk::Window> window;
    std::uintptr_t handle = 0;
    std::vector<Seen> log;
};

using Log = std::vector<Seen>;

TEST_F(MessageChainTest, EveryProcedureSeesAMessageOnceOutermostFirstWithItsValues) {
    struct Case {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        const char* what;
    };
    for (Case k : {Case{tk::kWmHotkey, 4, 0x330000, "WM_HOTKEY"},
                   Case{kRegisteredMessage, 1, -2, "a registered message"},
                   Case{kTrayCallbackMessage, 1, 0x201, "the tray icon's callback"}}) {
        Close();
        Open();
        Hook("inner", {k.message}, 77);
        Hook("outer");
        EXPECT_EQ(window->SendMessage(k.message, k.wParam, k.lParam), 77) << k.what;
        EXPECT_EQ(log, (Log{By("outer", k.message, k.wParam, k.lParam),
                            By("inner", k.message, k.wParam, k.lParam)}))
            << k.what;
    }
}

TEST_F(MessageChainTest, SetWindowProcReturnsTheReplacedProcedureAndRestoringItUndoesAHook) {
    tk::WindowProc toolkit = Hook("first");
    tk::WindowProc replaced = Hook("second");
    tk::Window::CallWindowProc(replaced, handle, kRegisteredMessage, 0, 0);
    EXPECT_EQ(log, Log{By("first", kRegisteredMessage)}) << "the second hook replaced the first";

    log.clear();
    window->SendMessage(kRegisteredMessage, 0, 0);
    EXPECT_EQ(log, (Log{By("second", kRegisteredMessage), By("first", kRegisteredMessage)}));

    log.clear();
    tk::WindowProc second = window->SetWindowProc(replaced);
    window->SendMessage(kRegisteredMessage, 0, 0);
    EXPECT_EQ(log, Log{By("first", kRegisteredMessage)});
    log.clear();
    tk::Window::CallWindowProc(second, handle, kRegisteredMessage, 0, 0);
    EXPECT_EQ(log, (Log{By("second", kRegisteredMessage), By("first", kRegisteredMessage)}))
        << "restoring returned the second hook";

    log.clear();
    window->SetWindowProc(toolkit);
    window->SendMessage(kRegisteredMessage, 0, 0);
    EXPECT_EQ(log, Log{});
    // The toolkit's own procedure is the real one: unhandled, WM_CLOSE closes the window.
    window->SendMessage(tk::kWmClose, 0, 0);
    Backend().backend->ProcessPendingEvents();
    EXPECT_FALSE(window->Exists());
}

TEST_F(MessageChainTest, AMessageAProcedureKeepsReachesNoInnerProcedure) {
    Hook("inner");
    tk::WindowProc inner = Hook("outer", {tk::kWmClose}, 5);
    EXPECT_EQ(window->SendMessage(tk::kWmClose, 0, 0), 5);
    Backend().backend->ProcessPendingEvents();
    EXPECT_EQ(log, Log{By("outer", tk::kWmClose)});
    EXPECT_TRUE(window->Exists()) << "a kept WM_CLOSE closes nothing";

    log.clear();
    window->SetWindowProc(inner);
    window->SendMessage(tk::kWmClose, 0, 0);
    Backend().backend->ProcessPendingEvents();
    EXPECT_FALSE(window->Exists()) << "passed on to the toolkit, WM_CLOSE closes the window";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), By("inner", tk::kWmClose));
}

TEST_F(MessageChainTest, TheChainSeesWmDestroyWhileTheWindowStillExists) {
    enum class Way { Destroy, UserEsc, SentClose };
    struct Case {
        Way way;
        const char* what;
    };
    for (Case k : {Case{Way::Destroy, "Destroy()"}, Case{Way::UserEsc, "Esc from the user"},
                   Case{Way::SentClose, "WM_CLOSE"}}) {
        Close();
        Open();
        bool existedThen = false;
        auto previous = std::make_shared<tk::WindowProc>();
        *previous = window->SetWindowProc([&, previous](std::uintptr_t w, unsigned message,
                                                        std::uintptr_t wParam,
                                                        std::intptr_t lParam) -> std::intptr_t {
            if (message == tk::kWmDestroy) {
                log.push_back({"hook", w, message, wParam, lParam});
                existedThen = window->Exists() && window->NativeHandle() == handle;
            }
            return tk::Window::CallWindowProc(*previous, w, message, wParam, lParam);
        });
        switch (k.way) {
            case Way::Destroy:
                window->Destroy();
                break;
            case Way::UserEsc:
                Backend().user->PressKey(*window, -1, UserKey::Escape);
                break;
            case Way::SentClose:
                window->SendMessage(tk::kWmClose, 0, 0);
                break;
        }
        Backend().backend->ProcessPendingEvents();
        EXPECT_FALSE(window->Exists()) << k.what;
        EXPECT_EQ(log, (Log{By("hook", tk::kWmDestroy), Destroyed()})) << k.what;
        EXPECT_TRUE(existedThen) << k.what;
        log.clear();
    }
}

TEST_F(MessageChainTest, AWindowGoesEvenWhenAProcedureKeepsWmDestroy) {
    Hook("keeper", {tk::kWmDestroy});
    window->Destroy();
    Backend().backend->ProcessPendingEvents();
    EXPECT_FALSE(window->Exists());
    EXPECT_EQ(log, (Log{By("keeper", tk::kWmDestroy), Destroyed()}));
}

TEST_F(MessageChainTest, AProcedureMayUnhookItselfWhileItRuns) {
    // As a tray hook does on WM_DESTROY: put the previous procedure back, then pass the
    // message on to it; the running procedure's own state must survive being replaced.
    Hook("inner");
    auto previous = std::make_shared<tk::WindowProc>();
    std::string name = "unhooking";
    *previous =
        window->SetWindowProc([this, previous, name](std::uintptr_t w, unsigned message,
                                                     std::uintptr_t wParam, std::intptr_t lParam) {
            if (message != tk::kWmDestroy) {
                return tk::Window::CallWindowProc(*previous, w, message, wParam, lParam);
            }
            window->SetWindowProc(*previous);
            log.push_back({name, w, message, wParam, lParam});
            return tk::Window::CallWindowProc(*previous, w, message, wParam, lParam);
        });
    previous.reset();  // the chain holds the only reference now
    window->Destroy();
    Backend().backend->ProcessPendingEvents();
    EXPECT_EQ(log,
              (Log{By("unhooking", tk::kWmDestroy), By("inner", tk::kWmDestroy), Destroyed()}));
}

TEST_F(MessageChainTest, TheToolkitProcedureKeptAfterItsWindowIsGoneDoesNothing) {
    tk::WindowProc toolkit = Hook("hook");
    Close();
    EXPECT_EQ(tk::Window::CallWindowProc(toolkit, handle, tk::kWmClose, 0, 0), 0);
    EXPECT_EQ(tk::Window::CallWindowProc(nullptr, handle, tk::kWmClose, 0, 0), 0);
}

}  // namespace
