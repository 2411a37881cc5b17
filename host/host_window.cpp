#include "host_window.h"

#include <QEvent>
#include <QVBoxLayout>

HostWindow::HostWindow()
{
    setWindowTitle(QStringLiteral("Stavo"));
    // Logical pixels: Qt applies the monitor's scale factor.
    move(origin);
    resize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void HostWindow::setContent(QWidget *content)
{
    layout()->addWidget(content);
}

bool HostWindow::event(QEvent *event)
{
    // Where the window manager adds its frame only after the window is shown (X11), the frame is
    // unknown when the window is first placed: place it again once the frame is known, so the
    // title bar is on screen whatever happens to the window in between.
    if (!_framePlaced && event->type() == QEvent::Move && frameGeometry() != geometry()) {
        _framePlaced = true;
        if (frameGeometry().topLeft() != origin)
            move(origin);
    }
    return QWidget::event(event);
}
