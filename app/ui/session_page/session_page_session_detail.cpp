/*
 * Builds the selected session's header and puts the topic body below it, reading everything from
 * the view model once, when the widget is constructed. With no session selected, only a centred
 * placeholder is shown. The header's two buttons hold only a weak reference to the model, so a
 * press after the model is gone does nothing. "Open folder" goes through _openFolder, which opens
 * the folder, reports a thrown error on the model, or shows a dialog with the missing path.
 */
#include "session_page_session_detail.h"

#include "clickable_frame.h"
#include "core/models/session.h"
#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "nv_exception/nv_exception.h"
#include "session_page_session_detail_body.h"
#include "session_page_view_mdl.h"
#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"
#include "upload_progress_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSessionDetail, "SessionPageSessionDetail")

namespace {

// The text and the 1px rounded border both take `colour`, given by its colour name, over a white
// fill.
QPushButton *outlined(const QString &text, const QIcon &icon, const QColor &colour, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(icon, text, parent);
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 4px; padding: 4px 10px; background: white; }")
                              .arg(colour.name()));
    return button;
}

} // namespace

// Names keep the order of the list, and an empty list gives an empty string.
QString SessionPageSessionDetail::chairsText(const QList<Delegate> &chairs)
{
    QStringList names;
    for (const auto &chair : chairs)
        names << chair.displayNameWithTitle();
    return names.join(QStringLiteral(", "));
}

SessionPageSessionDetail::SessionPageSessionDetail(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sessionDetail"));
    auto *layout = new QVBoxLayout(this);
    const auto &selected = model->selectedSession();
    // Without a selection the widget holds only this label: no header, divider or body is built.
    if (!selected) {
        layout->addWidget(ClickableFrame::plainLabel(I18n::of().sessionPageNoSession(), this), 0, Qt::AlignCenter);
        return;
    }
    const auto &session = *selected;
    auto *header = new RoundedCard({.fill = Qt::white, .border = {}}, this);
    header->setObjectName(QStringLiteral("sessionHeader"));
    auto *headerRow = new QHBoxLayout(header);

    auto *highlight = new RoundedCard({.fill = mainTheme().darkPrimary, .border = {}, .radius = 6}, header);
    highlight->setFixedWidth(170);
    setTextColour(highlight, Qt::white);
    auto *highlightColumn = new QVBoxLayout(highlight);
    highlightColumn->addWidget(ClickableFrame::plainLabel(SessionPageViewMdl::roomName(session.venue), highlight));
    highlightColumn->addWidget(ClickableFrame::plainLabel(session.date.date.value_or(QStringLiteral("Unknown Date")), highlight));
    highlightColumn->addWidget(ClickableFrame::plainLabel(session.period.getFormatted(), highlight));
    headerRow->addWidget(highlight);

    auto *facts = new QVBoxLayout;
    auto *theme = ClickableFrame::plainLabel(session.theme.value_or(I18n::of().sessionPageUnknownTheme()), header);
    theme->setObjectName(QStringLiteral("sessionTheme"));
    mainTheme().textTheme.titleLarge.applyTo(theme);
    facts->addWidget(theme);
    facts->addWidget(ClickableFrame::plainLabel(session.subspecialty.value_or(I18n::of().sessionPageUnknownSubspecialty()), header));
    // value_or makes a missing remark count as empty, so the row is skipped in both cases; once
    // past this check, the optional surely holds a value and can be dereferenced.
    if (!session.remark.value_or(QString()).isEmpty())
        facts->addWidget(ClickableFrame::plainLabel(QStringLiteral("Remark: ") + *session.remark, header));
    auto *chairs = ClickableFrame::plainLabel(I18n::of().sessionPageChairs() + QLatin1Char(' ') + chairsText(session.chairmans), header);
    chairs->setObjectName(QStringLiteral("sessionChairs"));
    facts->addWidget(chairs);
    facts->addStretch();
    headerRow->addLayout(facts, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(ClickableFrame::plainLabel(I18n::of().sessionPageUploadedTopics(), header), 0, Qt::AlignHCenter);
    right->addWidget(new UploadProgressCircle(session, QStringLiteral(" / "), header), 0, Qt::AlignHCenter);
    // The folder button is made only for sessions that have a file; the reload button below is
    // always added.
    if (session.hasFile()) {
        auto *open = outlined(QStringLiteral("Open folder"), standardIcon(QStyle::SP_DirOpenIcon, this), QColor(0x19, 0x76, 0xd2),
                              QStringLiteral("openFolderButton"), header);
        // `this` is the connection's context, so the slot goes away with the widget; the weak
        // pointer stops a click that comes after the model is freed.
        connect(open, &QPushButton::clicked, this, [this, weak = std::weak_ptr(model)] {
            if (const auto m = weak.lock())
                _openFolder(m);
        });
        right->addWidget(open);
    }
    auto *reload = outlined(QStringLiteral("Reload sessions"), standardIcon(QStyle::SP_BrowserReload, this), QColor(0xd3, 0x2f, 0x2f),
                            QStringLiteral("reloadSessionsButton"), header);
    // The session is read again when the button is clicked, so the reload acts on whatever is
    // selected then, and a click with nothing selected does nothing. The returned task is not
    // awaited; unawaited handles it with this file's logging category.
    connect(reload, &QPushButton::clicked, this, [weak = std::weak_ptr(model)] {
        const auto m = weak.lock();
        if (m && m->selectedSession())
            unawaited(m->reloadSession(*m->selectedSession()), lcSessionDetail);
    });
    right->addWidget(reload);
    headerRow->addLayout(right);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(header);
    layout->addWidget(divider);
    // The body takes all the height left (stretch 1) under the header and the divider.
    layout->addWidget(new SessionPageSessionDetailBody(model, this), 1);
}

void SessionPageSessionDetail::_openFolder(const std::shared_ptr<SessionPageViewMdl> &model)
{
    // The session is read again here rather than passed in, so the folder belongs to the session
    // selected when the button is pressed.
    const auto session = model->selectedSession();
    if (!session)
        return;
    QString path;
    try {
        // The path is fetched first so the dialog can show it if opening fails; a true result from
        // openSessionFolder ends the method here.
        path = session->getFileSavePath();
        if (model->openSessionFolder(*session))
            return;
    } catch (...) {
        // An exception from either call becomes the model's error message, and listeners are told
        // so the page can show it; no dialog follows.
        model->_setErrorMessage(exceptionText(std::current_exception()));
        model->notifyListeners();
        return;
    }
    auto *dialog = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Folder Not Found"),
                                   QStringLiteral("Path: ") + path + QStringLiteral(" does not exist"), QMessageBox::Ok, this);
    dialog->setObjectName(QStringLiteral("folderNotFoundDialog"));
    // Plain text, so the path is shown as it is and is never read as rich text.
    dialog->setTextFormat(Qt::PlainText);
    dialog->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // open() shows the box without blocking, and WA_DeleteOnClose frees it once it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
