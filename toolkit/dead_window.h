#pragma once
// Stands in for a window that has been destroyed: every operation does nothing and reads
// as empty, so a handle kept by the logic can never reach a dead native object.

#include "toolkit/native_window.h"

namespace tk {

class DeadWindow final : public NativeWindow {
public:
    std::string GetText(int) override { return {}; }
    void SetText(int, const std::string&) override {}
    void SetCaret(int, std::size_t) override {}
    int CountNotGbk(int) override { return 0; }
    void SetWarning(int, const std::string&) override {}
    bool GetChecked(int) override { return false; }
    void SetChecked(int, bool) override {}
    int GetSelection(int) override { return -1; }
    void SetSelection(int, int) override {}
    bool GetEnabled(int) override { return false; }
    void SetEnabled(int, bool) override {}
    int AddItem(int, const std::string&) override { return -1; }
    int ItemCount(int) override { return 0; }
    std::string ItemText(int, int) override { return {}; }
    void SetItemText(int, int, const std::string&) override {}
    void DeleteItem(int, int) override {}
    void ClearItems(int) override {}
    int RowCount(int) override { return 0; }
    std::string CellText(int, int, int) override { return {}; }
    void SetCellText(int, int, int, const std::string&) override {}
    bool IsVisible() override { return false; }
    void SetVisible(bool) override {}
    bool IsTopmost() override { return false; }
    void SetTopmost(bool) override {}
    ShowState GetShowState() override { return ShowState::Normal; }
    void SetShowState(ShowState) override {}
    void Activate() override {}
    std::uintptr_t NativeHandle() override { return 0; }
    std::intptr_t SendMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    std::intptr_t DefaultMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    void DestroyLater() override {}
};

}  // namespace tk
