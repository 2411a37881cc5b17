#pragma once

#include <QWidget>

class QLabel;

// The page shown while nobody is signed in. Event selection and the sign-in buttons live here.
class LoginPage : public QWidget {
    Q_OBJECT

public:
    explicit LoginPage(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _render();

    QLabel *_title;
};
