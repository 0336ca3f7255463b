#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QWidget>

namespace quillora {

// The plan editor: new start and end times and station for the schedule's current row.
class frmEdit : public QWidget {
public:
    // list is the schedule window's list; the editor works on its current row.
    frmEdit(QTreeWidget* list, QWidget* scheduleWindow);

    void Form_Load();
    void Command1_Click();

    QLabel* Label1;
    QTimeEdit* DTPicker1;
    QLabel* Label2;
    QTimeEdit* DTPicker2;
    QLabel* Label3;
    QComboBox* CBoxDiantai;
    QPushButton* Command1;

private:
    QTreeWidget* list_;
    QWidget* scheduleWindow_;
};

} // namespace quillora
