// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for a window that shows text: the bare minimal window with one line in a label
// in the default font. Only a window with text sets up fontconfig, Qt's font database and the
// FreeType and HarfBuzz engines; the bare window never touches fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Qt Minimal Text");
    window.resize(200, 49);
    QLabel label("0,00 DM  00:00:00", &window);
    label.resize(window.size());
    window.show();
    return app.exec();
}
