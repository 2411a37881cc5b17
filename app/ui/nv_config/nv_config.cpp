/*
 * The event-ID entry view. render copies the model's label, button text, optional message and
 * loading flag into the widgets, and swaps the form for the progress wave while loading. A click
 * on the button and Return in the field both call _confirm. _confirm hands the field's text to the
 * model's onConfirm without awaiting it and passes the NvConfig logging category along.
 */
#include "nv_config.h"

#include "nv_async/unawaited.h"
#include "ui/loading_progress_wave/loading_progress_wave.h"
#include "ui/theme_data/main_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcNvConfig, "NvConfig")

namespace {
constexpr int formWidth = 420;
constexpr int messageLines = 2;
} // namespace

NvConfig::NvConfig(QWidget *parent, std::shared_ptr<NvConfigViewMdl> model)
    : BaseView(parent, std::move(model))
    , _form(new QWidget(this))
    , _label(new QLabel(_form))
    , _field(new QLineEdit(_form))
    , _button(new QPushButton(_form))
    , _message(new QLabel(_form))
    , _progress(new LoadingProgressWave(std::nullopt, this))
{
    _field->setObjectName(QStringLiteral("eventIdField"));
    _button->setObjectName(QStringLiteral("eventIdConfirm"));
    _message->setObjectName(QStringLiteral("eventIdMessage"));
    _label->setBuddy(_field);
    _field->setMinimumWidth(formWidth);
    _button->setDefault(true);
    _message->setWordWrap(true);
    _message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _message->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    // The failure text is limited to the height of two lines in the label's font; longer text is
    // clipped.
    _message->setMaximumHeight(_message->fontMetrics().lineSpacing() * messageLines);
    // The failure text may be 120 px wider than the field, 540 px in all.
    _message->setMaximumWidth(formWidth + 120);

    auto *row = new QHBoxLayout;
    row->addWidget(_field, 1);
    row->addWidget(_button);
    auto *formLayout = new QVBoxLayout(_form);
    formLayout->addWidget(_label);
    formLayout->addLayout(row);
    formLayout->addWidget(_message);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(_form, 0, Qt::AlignHCenter);
    layout->addWidget(_progress, 0, Qt::AlignCenter);
    layout->addStretch();

    // The operator types the event ID at once.
    setFocusProxy(_field);
    _field->setFocus();

    connect(_button, &QPushButton::clicked, this, &NvConfig::_confirm);
    // Return in the field confirms, just like the button.
    connect(_field, &QLineEdit::returnPressed, this, &NvConfig::_confirm);
}

void NvConfig::_confirm()
{
    unawaited(model().onConfirm(_field->text()), lcNvConfig);
}

void NvConfig::render()
{
    const auto &m = model();
    _label->setText(m.label);
    _button->setText(m.buttonText);
    _message->setText(m.message.value_or(QString()));
    // With no message, the label is hidden and takes no space.
    _message->setVisible(m.message.has_value());
    // The form is hidden while the event ID is checked, so the check cannot be started twice.
    const bool wasHidden = _form->isHidden();
    _form->setVisible(!m.loading);
    _progress->setVisible(m.loading);
    // Hiding the form took the focus away: give it back, so that a mistyped ID can be corrected.
    if (wasHidden && !m.loading)
        _field->setFocus();
}
