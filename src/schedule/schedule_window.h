#pragma once

#include <QLineEdit>
#include <QTreeWidget>
#include <QWidget>

namespace quillora {

// The schedule window: the listening plans, and the hidden hand-off of the station name that the
// schedule runner passes to the main window.
class frmDingshishouting : public QWidget {
    Q_OBJECT
public:
    explicit frmDingshishouting(QWidget* parent = nullptr);

    QTreeWidget* ListView1;
    // Never seen by the user: it lies below the window's visible area.
    QLineEdit* TBoxMingCheng;
};

} // namespace quillora
