#include "standard_icons.h"

#include "lazy_file_icon_engine.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QList>
#include <QWidget>

namespace {

// The base name of each picture the screens use and the sizes the toolkit ships it in.
struct Picture {
    const char *name;
    QList<int> sizes;
};

std::optional<Picture> pictureOf(QStyle::StandardPixmap which)
{
    switch (which) {
    case QStyle::SP_FileDialogDetailedView:
        return Picture{"viewdetailed", {16, 32, 128}};
    case QStyle::SP_BrowserReload:
        return Picture{"refresh", {24, 32}};
    case QStyle::SP_DesktopIcon:
        return Picture{"desktop", {16, 32}};
    case QStyle::SP_ArrowUp:
        return Picture{"up", {16, 32, 128}};
    case QStyle::SP_ArrowForward:
        return Picture{"right", {16, 32, 128}};
    case QStyle::SP_ArrowBack:
        return Picture{"left", {16, 32, 128}};
    case QStyle::SP_DialogCloseButton:
        return Picture{"standardbutton-close", {16, 32, 128}};
    default:
        return std::nullopt;
    }
}

} // namespace

QIcon standardIcon(QStyle::StandardPixmap which, const QWidget *widget)
{
    // Made once per picture: screens are rebuilt often, and an icon of the style decodes every
    // size it holds as it is made. Never destroyed: no pixmap outlives the application this way.
    static auto *made = new QHash<int, QIcon>;
    auto &icon = (*made)[int(which)];
    if (!icon.isNull())
        return icon;
    if (const auto picture = pictureOf(which)) {
        QMap<int, QString> files;
        for (const int size : picture->sizes) {
            const auto file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(QLatin1String(picture->name)).arg(size);
            if (QFile::exists(file))
                files.insert(size, file);
        }
        if (!files.isEmpty())
            return icon = QIcon(new LazyFileIconEngine(std::move(files)));
    }
    const auto *style = QApplication::style() ? QApplication::style() : widget->style();
    return icon = style->standardIcon(which, nullptr, widget);
}
