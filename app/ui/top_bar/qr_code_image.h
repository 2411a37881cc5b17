#pragma once

#include <QImage>
#include <QString>

// A QR code of `text` as a square picture of `side` pixels with a quiet zone of four modules;
// a null picture when the text cannot be encoded.
QImage qrCodeImage(const QString &text, int side);
