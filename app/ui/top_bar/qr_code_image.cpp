/*
 * Encodes the text as UTF-8 bytes with libqrencode at medium error correction, then paints each
 * dark module as a black square on a white square image.
 */
#include "qr_code_image.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

QImage qrCodeImage(const QString &text, int side)
{
    const auto utf8 = text.toUtf8();
    // The unique_ptr with QRcode_free releases the code on every return. Version 0 lets the
    // library pick the smallest symbol that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    constexpr int quietZone = 4;
    const int modules = code->width + 2 * quietZone;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The module size may be fractional: a 21-module code plus 8 quiet modules makes 29, so a
    // 290-pixel side gives 10-pixel modules.
    const qreal module = qreal(side) / modules;
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte tells a dark module.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(QRectF((x + quietZone) * module, (y + quietZone) * module, module, module), Qt::black);
        }
    }
    return image;
}
