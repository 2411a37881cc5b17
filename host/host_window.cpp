#include "host_window.h"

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
