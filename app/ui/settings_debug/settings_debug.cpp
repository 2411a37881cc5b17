/*
 * Builds the debug page: a flat, link-styled button and a plain-text progress label in a scroll
 * area, under a page with a back button. Clicking the button calls the model's
 * `onDownloadPressed`. `render` reads back the program-wide download state and the model's
 * progress text, and keeps the button disabled while any download runs.
 */
#include "settings_debug.h"

#include "ui/linear_page_layout/linear_page_layout.h"
#include "ui/root/navigator.h"
#include "ui/theme_data/main_theme.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SettingsDebug::SettingsDebug(QWidget *parent, std::shared_ptr<SettingsDebugViewMdl> model)
    : BaseView(parent, std::move(model))
    , _download(new QPushButton(QStringLiteral("download update package")))
    , _progress(new QLabel)
{
    setObjectName(QStringLiteral("settingsDebug"));
    setAutoFillBackground(true);
    _download->setObjectName(QStringLiteral("downloadUpdatePackage"));
    _download->setFlat(true);
    _download->setStyleSheet(QStringLiteral("color: #1564C0; text-align: left; padding: 8px 16px;"));
    _progress->setObjectName(QStringLiteral("progressText"));
    // Plain text, so the reasons and paths the model reports are shown as written and never read
    // as rich text.
    _progress->setTextFormat(Qt::PlainText);
    _progress->setWordWrap(true);
    _progress->setContentsMargins(16, 8, 16, 8);
    mainTheme().textTheme.bodyMedium.applyTo(_progress);
    // `model()` is looked up at click time, not captured when the page is built.
    connect(_download, &QPushButton::clicked, this, [this] { this->model().onDownloadPressed(); });

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->addWidget(_download, 0, Qt::AlignLeft);
    column->addWidget(_progress);
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setMinimumSize(720, 400);

    // The back action holds a guarded pointer and pops only while this page still exists.
    auto *page = LinearPageLayout::withBackButton(QStringLiteral("Debug"), {scroll}, [self = QPointer<SettingsDebug>(this)] {
        if (self)
            Navigator::pop(self);
    }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

void SettingsDebug::render()
{
    // `isDownloading` is static and shared by every debug page, so a second page's button is also
    // disabled while another page's download runs.
    _download->setEnabled(!SettingsDebugViewMdl::isDownloading());
    _progress->setText(model().progressText());
}
