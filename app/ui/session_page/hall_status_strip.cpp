/*
 * Shows a HallStatus as a coloured strip with a large bold verdict and wrapping details beside it.
 * The text, the accessible name and the colours are refreshed once at construction and again on
 * every changed signal from the status.
 */
#include "hall_status_strip.h"

#include "core/hall/hall_status.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

struct Colours {
    const char *background;
    const char *text;
};

// Any verdict outside the three named ones falls back to the red attention colours.
Colours coloursOf(HallStatus::Verdict verdict)
{
    switch (verdict) {
    case HallStatus::Verdict::Ready: return {"#2e7d32", "#ffffff"};
    case HallStatus::Verdict::Working: return {"#f9a825", "#212121"};
    case HallStatus::Verdict::NeedsAttention: return {"#c62828", "#ffffff"};
    }
    return {"#c62828", "#ffffff"};
}

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text, so status strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

HallStatusStrip::HallStatusStrip(const HallStatus *status, QWidget *parent)
    : QFrame(parent)
    , _status(status)
    , _verdict(plainLabel(this))
    , _details(plainLabel(this))
{
    setObjectName(QStringLiteral("hallStatusStrip"));
    auto font = _verdict->font();
    // Scales the default size by 1.6, so a 10-point font becomes 16 points.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    _verdict->setFont(font);
    _details->setWordWrap(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(_verdict);
    row->addSpacing(16);
    row->addWidget(_details, 1);
    connect(status, &HallStatus::changed, this, &HallStatusStrip::_show);
    _show();
}

void HallStatusStrip::_show()
{
    _verdict->setText(_status->verdictText());
    _details->setText(_status->detailsText());
    setAccessibleName(_status->text());
    const auto colours = coloursOf(_status->verdict());
    // The selectors use the strip's object name, so the colours reach only this strip and the
    // labels inside it.
    setStyleSheet(QStringLiteral("#hallStatusStrip { background: %1; } #hallStatusStrip QLabel { color: %2; }")
                      .arg(QLatin1String(colours.background), QLatin1String(colours.text)));
}
