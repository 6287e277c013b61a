#pragma once
// A window with one control of every kind, for the backend contract suite.

#include "toolkit/layout.h"

namespace contract {

enum ControlIndex {
    kEdit,
    kSpin,
    kCheck,
    kCombo,
    kList,
    kView,
    kLabel,
    kLink,
    kButton,
    kPicture,
    kDisabledEdit,
    kSecondEdit,
};

const tk::WindowLayout& ContractLayout();

}  // namespace contract
