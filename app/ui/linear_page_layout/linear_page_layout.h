#pragma once

#include <QWidget>


// A page with an app bar above a column of views aligned to the start edge, without outer spacing.
class LinearPageLayout : public QWidget {
    Q_OBJECT

public:
    LinearPageLayout(QWidget *appBar, const QList<QWidget *> &children, QWidget *parent = nullptr);

    // A page whose app bar shows `title` as text.
    static LinearPageLayout *defaultAppBar(const QString &title, const QList<QWidget *> &children,
                                           QWidget *parent = nullptr);

    QWidget *appBar() const { return _appBar; }

private:
    QWidget *_appBar;
};
