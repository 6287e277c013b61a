#pragma once
// Qt widgets belong to their parent widget, which deletes them. This builds a child with its
// parent (the last constructor argument) and hands it over in one step.

#include <QWidget>
#include <memory>
#include <utility>

namespace tk::qt {

template <class T, class... Args>
T* MakeChild(QWidget* parent, Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)..., parent);
    return child.release();  // owned by `parent` from here on
}

}  // namespace tk::qt
