#pragma once

#include <QDialog>

class QLabel;

// The stored event ID as a QR code, half the screen high, with the ID as text under it.
class EventIdQrDialog : public QDialog {
    Q_OBJECT

public:
    EventIdQrDialog(const QString &eventId, int side, QWidget *parent = nullptr);

    QLabel *code() const { return _code; }
    QLabel *text() const { return _text; }

private:
    QLabel *_code;
    QLabel *_text;
};
