// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up time and memory: the least a Qt Widgets program does to show a
// window of the display's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Qt Minimal");
    window.resize(200, 49);
    window.show();
    return app.exec();
}
