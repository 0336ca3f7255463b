// SPDX-License-Identifier: GPL-3.0-or-later
// The skin's painting cost: a window of 20 push buttons repainted 1 000 times with the skin, and
// the same window with the desktop's plain style, in one run; then the CPU time of a fade
// running on every button at once.
//   QT_QPA_PLATFORM=offscreen bench_skin_paint
#include "skin/ui/skinner.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHoverEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <ctime>

using namespace quillora;

namespace {

struct Window {
    QWidget widget;
    QList<QPushButton*> buttons;
    Window() {
        auto* grid = new QGridLayout(&widget);
        for (int i = 0; i < 20; ++i) {
            buttons << new QPushButton(QStringLiteral("按钮 %1").arg(i));
            grid->addWidget(buttons.back(), i / 4, i % 4);
        }
        widget.resize(480, 200);
        widget.show();
    }
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU seconds for repainting the whole window this many times.
double repaint(Window& window, int times) {
    QApplication::processEvents();
    const double start = cpuSeconds();
    for (int i = 0; i < times; ++i)
        window.widget.repaint();
    return cpuSeconds() - start;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Window plain;
    Window skinned;
    Skinner skin;
    skin.skinWindow(&skinned.widget);
    const int times = 1000;
    double plainCost = 0;
    double skinCost = 0;
    for (int round = 0; round < 3; ++round) { // alternated, so that both meet the same machine
        plainCost += repaint(plain, times / 3);
        skinCost += repaint(skinned, times / 3);
    }
    std::printf("20 push buttons repainted %d times: skinned %.3f s CPU, plain style %.3f s CPU, "
                "ratio %.2f\n",
                times / 3 * 3, skinCost, plainCost, skinCost / plainCost);

    // Every button fading at once: one fade runs 86 steps of 15 ms, about 1.3 s.
    const double start = cpuSeconds();
    for (QPushButton* button : skinned.buttons) {
        QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
        QApplication::sendEvent(button, &enter);
    }
    QEventLoop loop;
    QTimer::singleShot(1400, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = cpuSeconds() - start;
    std::printf("20 buttons fading at once for 1.4 s: %.3f s CPU, %.2f ms CPU per button per "
                "second of fade (%d blends on the first)\n",
                cpu, cpu * 1000 / 20 / 1.4,
                skin.skinProperty(skinned.buttons.front(), QStringLiteral("BLENDS")));
    return 0;
}
