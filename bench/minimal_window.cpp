// The baseline of the start-up benchmark: the least a Qt Widgets program does to put a window of
// the same size on screen and paint it once.

#include "first_frame_probe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.move(10, 10);
    window.resize(1280, 720);
    auto *layout = new QVBoxLayout(&window);
    auto *content = new QLabel(QStringLiteral("Login"));
    content->setAlignment(Qt::AlignCenter);
    layout->addWidget(content);
    window.show();
    FirstFrameProbe firstFrame;
    firstFrame.watch(content);
    return QApplication::exec();
}
