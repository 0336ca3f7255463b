// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ui/recorder_controls.h"

#include <QStyle>

namespace quillora {

// The main and offline windows differ only in play: the main window gets 定时1 with the schedule
// tool tip and a detail-view icon, the offline window gets 播放 for playback with the media-play
// icon.
RecorderButtons makeRecorderButtons(QWidget* parent, RecorderWindowKind kind) {
    QStyle* style = parent->style();
    const bool main = kind == RecorderWindowKind::Main;
    // Icons come from the parent's style, so they follow whatever style that widget uses.
    const auto icon = [style](QStyle::StandardPixmap pixmap) {
        return style->standardIcon(pixmap);
    };
    RecorderButtons b;
    b.record = makeToolButton(parent, QStringLiteral("cmdRecord"), QStringLiteral("录音"),
                              QStringLiteral("开始录音"), icon(QStyle::SP_DialogYesButton), 0);
    b.stop = makeToolButton(parent, QStringLiteral("cmdStop"), QStringLiteral("停止"),
                            QStringLiteral("停止录音或回放"), icon(QStyle::SP_MediaStop), 600);
    b.play = main ? makeToolButton(parent, QStringLiteral("cmdPlay"), QStringLiteral("定时1"),
                                   QStringLiteral("设置定时播音计划"),
                                   icon(QStyle::SP_FileDialogDetailedView), 1200)
                  : makeToolButton(parent, QStringLiteral("cmdPlay"), QStringLiteral("播放"),
                                   QStringLiteral("录音回放"), icon(QStyle::SP_MediaPlay), 1200);
    b.save = makeToolButton(parent, QStringLiteral("cmdSave"), QStringLiteral("保存"),
                            QStringLiteral("保存录音为wav格式文件"),
                            icon(QStyle::SP_DialogSaveButton), 1800);
    b.reset = makeToolButton(parent, QStringLiteral("cmdReset"), QStringLiteral("重置"),
                             QStringLiteral("开始新录音或调整所有设置"),
                             icon(QStyle::SP_BrowserReload), 2400);
    b.settings = makeToolButton(parent, QStringLiteral("cmdSettings"), QStringLiteral("设置"),
                                QStringLiteral("进行录音参数设置"),
                                icon(QStyle::SP_FileDialogInfoView), 3000);
    // Stop, play and save start disabled, while record, reset and settings keep the enabled state
    // they were made with; bindRecorder later sets record, stop, play and save from the model's
    // properties.
    b.stop->setEnabled(false);
    b.play->setEnabled(false);
    b.save->setEnabled(false);
    return b;
}

} // namespace quillora
