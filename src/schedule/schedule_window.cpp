#include "schedule/schedule_window.h"

#include "platform/twips.h"

namespace quillora {

frmDingshishouting::frmDingshishouting(QWidget* parent)
    : QWidget(parent), ListView1(new QTreeWidget(this)), TBoxMingCheng(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("定时收听设置_岚舟网络收音机"));
    setFixedSize(pxSize(4185, 5835));
    ListView1->setGeometry(pxRect(0, 720, 4215, 2600));
    ListView1->setHeaderLabels(
        {QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("电台名称")});
    TBoxMingCheng->setGeometry(pxRect(120, 6000, 1695, 300));
}

} // namespace quillora
