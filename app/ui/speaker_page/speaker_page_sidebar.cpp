/*
 * Builds the speaker search column: a field and a Search button that ask the model to search, a
 * busy bar, and a scroll area of SpeakerCard labels rebuilt from the model's results on each
 * render. Only an administrator can search; for anyone else, render fills the field once with
 * their registration code and locks it. A tap on a card passes that speaker to the model's
 * chooseSpeaker.
 */
#include "speaker_page_sidebar.h"

#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "speaker_page_view_mdl.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSpeakerPageSidebar, "SpeakerPageSidebar>searchSpeaker")

namespace {

// A speaker found: the name and code, blue with a blue outline for the current speaker.
class SpeakerCard : public QLabel {
public:
    // The text is plain, so names show as given; the style sheet's colour and border mark the
    // current speaker.
    SpeakerCard(const QString &text, bool current, std::function<void()> onTap, QWidget *parent)
        : QLabel(text, parent)
        , _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("speakerCard"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(current ? QStringLiteral("QLabel { font-size: 15px; color: #1976d2; border: 1px solid #1976d2; border-radius: 6px; padding: 8px; background: white; }")
                              : QStringLiteral("QLabel { font-size: 15px; color: black; border: 1px solid #e0e0e0; border-radius: 6px; padding: 8px; background: white; }"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Any left-button release runs the action, even when the pointer has left the card.
        if (event->button() == Qt::LeftButton && _onTap)
            _onTap();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _onTap;
};

} // namespace

SpeakerPageSidebar::SpeakerPageSidebar(std::shared_ptr<SpeakerPageViewMdl> model, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
    , _field(new QLineEdit(this))
    , _search(new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), I18n::of().speakerPageSearch(), this))
    , _spinner(new QProgressBar(this))
    , _layout(new QVBoxLayout(this))
{
    // The fixed width keeps the column the same size whatever the length of the result texts.
    setFixedWidth(width);
    _field->setObjectName(QStringLiteral("speakerSearch"));
    _field->setPlaceholderText(QStringLiteral("Code/ First Name/ Last Name"));
    _field->setAccessibleName(QStringLiteral("Code/ First Name/ Last Name"));
    _field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; border-radius: 12px; padding: 6px 10px; }"));
    // Enter in the field and the Search button run the same search.
    connect(_field, &QLineEdit::returnPressed, this, &SpeakerPageSidebar::_runSearch);
    _search->setObjectName(QStringLiteral("searchButton"));
    connect(_search, &QPushButton::clicked, this, &SpeakerPageSidebar::_runSearch);
    // A range of 0 to 0 turns the bar into a busy indicator with no value.
    _spinner->setRange(0, 0);
    _spinner->setTextVisible(false);
    _spinner->setMaximumHeight(6);
    _layout->addWidget(_field);
    _layout->addWidget(_search, 0, Qt::AlignHCenter);
    _layout->addWidget(_spinner);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _cards = new QWidget(_scroll);
    _scroll->setWidget(_cards);
    // render relies on this being the cards' layout and casts back to QVBoxLayout.
    new QVBoxLayout(_cards);
    _layout->addWidget(_scroll, 1);
}

void SpeakerPageSidebar::_runSearch()
{
    // Both triggers end here, so this check guards the search whatever state the field and button
    // are in.
    if (!_model->userIsAdmin())
        return;
    unawaited(_model->searchSpeaker(_field->text()), lcSpeakerPageSidebar);
}

void SpeakerPageSidebar::render()
{
    const bool admin = _model->userIsAdmin();
    // The field is filled only on the first render; later renders leave whatever was typed.
    if (!_fieldPrepared) {
        _fieldPrepared = true;
        // A non-admin with no registration code gets an empty field.
        if (!admin && _model->user())
            _field->setText(_model->user()->eventRegistrationCode.value_or(QString()));
    }
    _field->setReadOnly(!admin);
    _search->setEnabled(admin);
    // Visible only while the model's isSearching is set.
    _spinner->setVisible(_model->isSearching);

    // Rebuilt below; where the list was scrolled to stays.
    const auto scrolled = _scroll->verticalScrollBar()->value();
    auto *cardsLayout = static_cast<QVBoxLayout *>(_cards->layout());
    // Removes every item, cards and the trailing stretch alike; a stretch has no widget, and
    // deleting that null pointer does nothing.
    while (auto *item = cardsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < _model->numOfSpeaker(); ++i) {
        const auto speaker = _model->getSpeaker(i);
        // The check compares ids, so the current speaker is marked even when its object differs
        // from the search result.
        const bool current = _model->currentSpeaker && _model->currentSpeaker->id == speaker.id;
        // The model's shared pointer and the speaker are copied, so the action still works after
        // render returns.
        auto onTap = [model = _model, speaker] { model->chooseSpeaker(speaker); };
        cardsLayout->addWidget(new SpeakerCard(speaker.speakerName(), current, std::move(onTap), _cards));
    }
    // The stretch keeps the cards packed at the top.
    cardsLayout->addStretch(1);
    // Restores the position read before the old cards were removed.
    _scroll->verticalScrollBar()->setValue(scrolled);
}
