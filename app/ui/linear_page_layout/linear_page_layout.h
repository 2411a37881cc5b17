#pragma once

#include <QWidget>

#include <functional>

// A page with an app bar above a column of views aligned to the start edge, without outer spacing.
class LinearPageLayout : public QWidget {
    Q_OBJECT

public:
    LinearPageLayout(QWidget *appBar, const QList<QWidget *> &children, QWidget *parent = nullptr);

    // A page whose app bar shows `title` as text.
    static LinearPageLayout *defaultAppBar(const QString &title, const QList<QWidget *> &children,
                                           QWidget *parent = nullptr);

    // A full-window page whose app bar has a back control before the title; `onBack` closes the page.
    static LinearPageLayout *withBackButton(const QString &title, const QList<QWidget *> &children, std::function<void()> onBack,
                                            QWidget *parent = nullptr);

    QWidget *appBar() const { return _appBar; }

private:
    QWidget *_appBar;
};
