#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace quillora {

// Attaches the program's own look to its windows.
class Skinner {
public:
    void SkinWindow(QWidget* window);
    void UnskinWindow(QWidget* window);
    bool isSkinned(const QWidget* window) const;

private:
    QList<QPointer<QWidget>> skinned_;
};

} // namespace quillora
