#pragma once

#include "login_page_view_mdl.h"
#include "ui/base_view/base_view.h"
#include "ui/nv_config/nv_config.h"

#include <QPointer>

class MessageBox;
class QLabel;
class QPushButton;

// The page shown while nobody is signed in: the event-ID entry until an event is chosen, then
// "Login" and "Switch Congress". Why an event could not be taken up is shown in the message box.
class LoginPage : public BaseView<LoginPageViewMdl> {
    Q_OBJECT

public:
    static inline const QString errorTitle = QStringLiteral("ERROR");

    explicit LoginPage(QWidget *parent = nullptr, std::shared_ptr<LoginPageViewMdl> model = {});

    NvConfig *nvConfig() const { return _nvConfig; }
    QPushButton *loginButton() const { return _login; }
    QPushButton *switchButton() const { return _switch; }
    MessageBox *messageBox() const { return _messageBox; }

protected:
    void modelReady() override;
    void render() override;

private:
    void _openErrorDialog(const QString &text);

    QLabel *_title;
    QPointer<NvConfig> _nvConfig;
    QWidget *_buttons;
    QPushButton *_login;
    QPushButton *_switch;
    MessageBox *_messageBox;
};
