/*
 * Shows the sign-in screen. While no event is chosen it shows the event entry; once one is chosen
 * it shows the title with the login and switch-event buttons, plus a message box under them. The
 * buttons start model tasks without waiting for them. modelReady gives the model a way to open
 * error dialogs before running its ready task, and render switches between the two states.
 */
#include "login_page.h"

#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "ui/message_box/message_box.h"
#include "ui/nv_config/nv_config.h"
#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLoginPageView, "LoginPage")

namespace {
constexpr int buttonWidth = 260;
constexpr int buttonGap = 20;

// A button with its icon after the text.
QPushButton *iconAfterText(QStyle::StandardPixmap icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setIcon(standardIcon(icon, parent));
    // Right-to-left direction puts the icon after the text.
    button->setLayoutDirection(Qt::RightToLeft);
    button->setMinimumWidth(buttonWidth);
    button->setMinimumHeight(44);
    return button;
}
} // namespace

LoginPage::LoginPage(QWidget *parent, std::shared_ptr<LoginPageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _title(new QLabel(this))
    , _buttons(new QWidget(this))
    , _login(iconAfterText(QStyle::SP_ArrowForward, _buttons))
    , _switch(iconAfterText(QStyle::SP_BrowserReload, _buttons))
    , _messageBox(new MessageBox(this))
{
    _title->setObjectName(QStringLiteral("loginTitle"));
    _title->setAlignment(Qt::AlignCenter);
    mainTheme().textTheme.displayLarge.applyTo(_title);
    _login->setObjectName(QStringLiteral("loginButton"));
    _switch->setObjectName(QStringLiteral("switchCongressButton"));

    auto *buttons = new QVBoxLayout(_buttons);
    buttons->addWidget(_login, 0, Qt::AlignHCenter);
    buttons->addSpacing(buttonGap);
    buttons->addWidget(_switch, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(_title);
    layout->addWidget(_buttons, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(_messageBox, 0, Qt::AlignHCenter);

    // Both buttons start model tasks without waiting, handing failures to unawaited with this
    // page's log category.
    connect(_login, &QPushButton::clicked, this, [this] { unawaited(this->model().onLoginPressed(), lcLoginPageView); });
    connect(_switch, &QPushButton::clicked, this, [this] { unawaited(this->model().switchCongress(), lcLoginPageView); });
}

void LoginPage::modelReady()
{
    // The hook is set before ready() starts, so an error during that start can already open a
    // dialog.
    model().openErrorDialog = [this](const QString &text) { _openErrorDialog(text); };
    unawaited(model().ready(), lcLoginPageView);
}

void LoginPage::render()
{
    const auto &m = model();
    // An empty stavo URL means no event has been chosen yet.
    const bool eventChosen = !m.readStavoUrl().isEmpty();
    _title->setText(eventChosen ? I18n::of().loginPageLogin() : QString());
    _title->setVisible(eventChosen);
    _login->setText(I18n::of().loginPageLogin());
    _switch->setText(I18n::of().loginPageSwitchCongress());
    _buttons->setVisible(eventChosen);
    if (eventChosen) {
        // Once an event is chosen the entry is removed from the page.
        delete _nvConfig;
    } else if (!_nvConfig) {
        // Kept while the entry is on screen, so the text being typed survives renders.
        _nvConfig = new NvConfig(this);
        // The entry's callback holds only a weak_ptr to the login model, so it does nothing after
        // that model is gone.
        auto weak = std::weak_ptr(modelPtr());
        _nvConfig->model().init(m.appBucketPrefix(), [weak](std::optional<QString> url, QString eventId) -> QCoro::Task<> {
            if (const auto login = weak.lock())
                co_await login->onEventIdConfirmed(std::move(url), std::move(eventId));
        });
        // Index 2 puts the entry after the first stretch and the title, before the buttons, and
        // stretch 1 gives it the spare height.
        static_cast<QVBoxLayout *>(layout())->insertWidget(2, _nvConfig, 1);
    }
    _messageBox->setMessage(m.message());
}

void LoginPage::_openErrorDialog(const QString &text)
{
    // QMessageBox with a single OK button; open() shows it window-modal and returns at once, and
    // WA_DeleteOnClose frees it when it closes.
    auto *dialog = new QMessageBox(QMessageBox::NoIcon, errorTitle, text, QMessageBox::Ok, this);
    dialog->setObjectName(QStringLiteral("loginErrorDialog"));
    dialog->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
