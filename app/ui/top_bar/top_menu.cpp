/*
 * Builds the top bar's menu buttons and maps each menu entry to its page. topMenu chooses the
 * buttons from the model's sign-in state. Signed out, it gives the event ID button (only when an
 * event ID is known) and settings. Signed in, it gives refresh, event ID, session room, upload,
 * settings and logout, in that order. Each click handler holds a copy of the shared model pointer;
 * navigation goes through showPage, while refresh and logout start coroutines through unawaited,
 * logging under lcTopMenu.
 */
#include "top_menu.h"

#include "event_id_qr_dialog.h"
#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "qr_code_image.h"
#include "ui/home_page/home_page.h"
#include "ui/placeholder_page/placeholder_page.h"
#include "ui/session_page/session_page.h"
#include "ui/settings_page/settings_page.h"
#include "ui/speaker_page/speaker_page.h"
#include "ui/theme_data/standard_icons.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcTopMenu, "TopMenu")

namespace {

// Every menu button looks the same: a 24 by 24 icon above its text, flat until hovered
// (auto-raise), with an object name by which it can be found.
QToolButton *menuButton(const QString &text, const QIcon &icon, QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

QToolButton *settingButton(const std::shared_ptr<TopBarViewMdl> &model, QWidget *parent)
{
    auto *button = menuButton(I18n::of().labelSettings(), standardIcon(QStyle::SP_FileDialogDetailedView, parent), parent,
                              QStringLiteral("settingsMenu"));
    // The button is the connection's context object, so the connection ends when the button is
    // deleted; the lambda's copy of the shared pointer keeps the model alive as long as the
    // button.
    QObject::connect(button, &QToolButton::clicked, button, [model] { model->showPage(MenuPage::settings); });
    return button;
}

QToolButton *eventIDQrCode(const std::shared_ptr<TopBarViewMdl> &model, QWidget *parent)
{
    // The icon is made from the fixed text "Event ID", not from the model's event ID, which is
    // read only when the button is clicked.
    auto *button = menuButton(QStringLiteral("Event ID"), QIcon(QPixmap::fromImage(qrCodeImage(QStringLiteral("Event ID"), 48))), parent,
                              QStringLiteral("eventIdMenu"));
    button->setStyleSheet(QStringLiteral("color: #1976d2;"));
    QObject::connect(button, &QToolButton::clicked, button, [model, button] {
        // The dialog gets half the height of the button's screen, falling back to the primary
        // screen, and 400 when there is no screen at all; for example, a 1080-pixel-high screen
        // gives 540.
        const auto *screen = button->screen() ? button->screen() : QGuiApplication::primaryScreen();
        auto *dialog = new EventIdQrDialog(model->eventId(), screen ? screen->geometry().height() / 2 : 400, button->window());
        // WA_DeleteOnClose frees the dialog once it closes. open() shows it window-modal over the
        // button's window and returns at once, so the click handler does not block.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    return button;
}

} // namespace

Page menuPage(MenuPage page)
{
    switch (page) {
    // The home case breaks out to the final return, which also serves any value outside the
    // enumeration.
    case MenuPage::home:
        break;
    case MenuPage::sessionRoom:
        return Page::of<SessionPage>(QStringLiteral("sessionRoom"));
    case MenuPage::speaker:
        return Page::of<SpeakerPage>(QStringLiteral("speaker"));
    case MenuPage::settings:
        return Page::of<SettingsPage>(QStringLiteral("settings"));
    }
    return Page::of<HomePage>(QStringLiteral("home"));
}

QList<QAbstractButton *> topMenu(const std::shared_ptr<TopBarViewMdl> &model, QWidget *parent)
{
    QList<QAbstractButton *> buttons;
    // Signed out: the event ID button only when an event ID exists, then settings, and nothing
    // else.
    if (!model->isLogin()) {
        if (!model->eventId().isEmpty())
            buttons << eventIDQrCode(model, parent);
        buttons << settingButton(model, parent);
        return buttons;
    }
    auto *refresh = menuButton(I18n::of().topMenuRefresh(), standardIcon(QStyle::SP_BrowserReload, parent), parent, QStringLiteral("refreshMenu"));
    refresh->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    // The enabled state is read once, when the menu is built; it follows stavoUrl only when
    // topMenu runs again.
    refresh->setEnabled(!model->stavoUrl().isEmpty());
    // The refresh coroutine is not awaited by the click handler; unawaited takes lcTopMenu as its
    // log category.
    QObject::connect(refresh, &QToolButton::clicked, refresh, [model] { unawaited(model->onRefreshPressed(), lcTopMenu); });
    buttons << refresh << eventIDQrCode(model, parent);

    auto *sessionRoom = menuButton(I18n::of().topMenuSessionRoom(), standardIcon(QStyle::SP_DesktopIcon, parent), parent,
                                   QStringLiteral("sessionRoomMenu"));
    QObject::connect(sessionRoom, &QToolButton::clicked, sessionRoom, [model] { model->showPage(MenuPage::sessionRoom); });
    auto *upload = menuButton(I18n::of().topMenuUploadPresentation(), standardIcon(QStyle::SP_ArrowUp, parent), parent,
                              QStringLiteral("uploadMenu"));
    QObject::connect(upload, &QToolButton::clicked, upload, [model] { model->showPage(MenuPage::speaker); });
    auto *logout = menuButton(QStringLiteral("Logout"), standardIcon(QStyle::SP_DialogCloseButton, parent), parent, QStringLiteral("logoutMenu"));
    QObject::connect(logout, &QToolButton::clicked, logout, [model] { unawaited(model->onLogoutPressed(), lcTopMenu); });
    // Settings is made here through the same helper as in the signed-out branch, so it behaves the
    // same in both states.
    buttons << sessionRoom << upload << settingButton(model, parent) << logout;
    return buttons;
}
