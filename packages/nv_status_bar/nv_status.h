#pragma once

#include <QColor>

// The state the status bar shows. The names are the system's own.
enum class NvStatus { NORMAL, PENDING, ABNOMAL };

namespace NvStatusColors {
inline QColor bar(NvStatus status)
{
    switch (status) {
    case NvStatus::NORMAL:
        return QColor(0x4c, 0xaf, 0x50);
    case NvStatus::PENDING:
        return QColor(0xff, 0xeb, 0x3b);
    case NvStatus::ABNOMAL:
        break;
    }
    return QColor(0xf4, 0x43, 0x36);
}
// White exactly on red.
inline QColor text(NvStatus status)
{
    return status == NvStatus::ABNOMAL ? QColor(Qt::white) : QColor(Qt::black);
}
} // namespace NvStatusColors
