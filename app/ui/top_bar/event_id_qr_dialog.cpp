/*
 * Dialog showing a QR picture of the event ID above the ID itself, as centred, mouse-selectable
 * text in the theme's medium headline style.
 */
#include "event_id_qr_dialog.h"

#include "qr_code_image.h"
#include "ui/theme_data/main_theme.h"

#include <QLabel>
#include <QVBoxLayout>

EventIdQrDialog::EventIdQrDialog(const QString &eventId, int side, QWidget *parent)
    : QDialog(parent)
    , _code(new QLabel(this))
    , _text(new QLabel(eventId, this))
{
    setObjectName(QStringLiteral("eventIdQrDialog"));
    setWindowTitle(QStringLiteral("Event ID"));
    // `side` becomes the picture's side in pixels. A null image from qrCodeImage leaves the label
    // empty.
    _code->setPixmap(QPixmap::fromImage(qrCodeImage(eventId, side)));
    _text->setAlignment(Qt::AlignCenter);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mainTheme().textTheme.headlineMedium.applyTo(_text);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_code, 0, Qt::AlignCenter);
    layout->addWidget(_text);
}
