/*
 * The connection status bar: one label on a background whose colours come from the model's status.
 * modelReady calls the model's init once the model is attached, and render applies the colours and
 * text.
 */
#include "nv_status_bar.h"

#include <QLabel>
#include <QVBoxLayout>

NvStatusBar::NvStatusBar(QWidget *parent, std::shared_ptr<NvStatusBarViewmdl> model)
    : BaseView(parent, std::move(model))
    , _label(new QLabel(this))
{
    setAutoFillBackground(true);
    _label->setObjectName(QStringLiteral("statusText"));
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    QFont font = _label->font();
    font.setPointSize(fontPointSize);
    _label->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(_label);
}

void NvStatusBar::modelReady()
{
    model().init();
}

void NvStatusBar::render()
{
    const auto &m = model();
    QPalette colours = palette();
    // The Window colour fills the background because autofill is on.
    colours.setColor(QPalette::Window, NvStatusColors::bar(m.status));
    colours.setColor(QPalette::WindowText, m.textColor());
    setPalette(colours);
    // The label gets the same palette, so its text uses the status text colour.
    _label->setPalette(colours);
    _label->setText(m.message);
}
