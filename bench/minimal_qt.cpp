// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
// The toolkit's floor: a minimal Qt 6 Widgets window with the same controls
// (a group box, a line edit and three buttons, 273x79), nothing else.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.setFixedSize(273, 79);
    auto *frame = new QGroupBox(QStringLiteral("Filename:"), &window);
    frame->setGeometry(8, 0, 257, 41);
    auto *edit = new QLineEdit(frame);
    edit->setGeometry(8, 16, 241, 19);
    const char *captions[] = {"&OK", "E&xit", "&About"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QString::fromLatin1(captions[i]), &window);
        button->setGeometry(80 + 64 * i, 48, 57, 25);
    }
    window.show();
    return app.exec();
}
