#pragma once
// The contract window with its first edit box watched: each text-changed event records the
// box's text, and the box lets every character through (Ctrl+V included).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/contract/contract_layout.h"
#include "tests/contract/shared_backend.h"
#include "toolkit/window.h"

class EditBoxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<tk::Window>(Backend(), contract::ContractLayout());
        ASSERT_TRUE(window->Exists());
        Edit().OnTextChanged([this] { changes.push_back(Edit().Text()); });
        Edit().OnCharInput([](int&) { return true; });
        Backend().ProcessPendingEvents();
    }

    void TearDown() override {
        if (window->Exists()) {
            window->Destroy();
            Backend().ProcessPendingEvents();
        }
        window.reset();
    }

    // Sets the box's text, puts the caret behind it and forgets the events so far.
    void Start(const std::string& text) {
        Edit().SetText(text);
        User().PressKey(*window, contract::kEdit, UserKey::End);
        changes.clear();
    }

    tk::Backend& Backend() { return *SharedBackendUnderTest().backend; }
    UserDriver& User() { return *SharedBackendUnderTest().user; }
    tk::EditBox Edit() { return window->Edit("edit"); }

    std::unique_ptr<tk::Window> window;
    std::vector<std::string> changes;  // the box's text at each text-changed event
};
