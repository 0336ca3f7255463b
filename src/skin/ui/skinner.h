#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace quillora {

// Keeps the list of windows that carry the program's own look; drawing that look comes with the
// skin itself, until then the windows keep the desktop's style.
class Skinner {
public:
    void SkinWindow(QWidget* window);
    void UnskinWindow(QWidget* window);
    bool isSkinned(const QWidget* window) const;

private:
    QList<QPointer<QWidget>> skinned_;
};

} // namespace quillora
