#pragma once

#include <QWidget>

// The program's one main window, its outer frame at `origin`. The application module's root view
// fills it.
class HostWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QPoint origin{10, 10};
    static constexpr QSize size{1280, 720};

    HostWindow();
    void setContent(QWidget *content);

protected:
    bool event(QEvent *event) override;

private:
    bool _framePlaced = false;
};
