// SPDX-License-Identifier: GPL-3.0-or-later
// A window with a known drawing history for MapWaiterTest: its first paint takes FIRST_MS,
// and LATER_MS after that first paint it paints once more (0: never).
//
//   bench_paint_steps FIRST_MS LATER_MS
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class TPaintSteps final : public QWidget {
public:
    TPaintSteps(int firstMs, int laterMs) : firstMs_(firstMs), laterMs_(laterMs) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), painted_ ? Qt::darkGreen : Qt::darkBlue);
        if (painted_)
            return;
        painted_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(firstMs_));
        if (laterMs_ > 0)
            QTimer::singleShot(laterMs_, this, [this] { update(); });
    }

private:
    const int firstMs_;
    const int laterMs_;
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TPaintSteps window(argc > 1 ? std::atoi(argv[1]) : 0, argc > 2 ? std::atoi(argv[2]) : 0);
    window.setWindowTitle("Paint Steps");
    window.resize(200, 49);
    window.show();
    return app.exec();
}
