/*
 * Builds the light theme from fixed colours and text styles, once, on the first call of mainTheme.
 * Provides helpers that give a widget a style's font and colour through its font and palette
 * rather than through a style sheet.
 */
#include "main_theme.h"

#include <QPalette>
#include <QWidget>

namespace {

QColor black(int percent)
{
    // Black with `percent` as its alpha: black(87) gives round(221.85) = 222, and black(38) gives
    // 97.
    return QColor(0, 0, 0, qRound(255 * percent / 100.0));
}

TextStyle style(qreal points, bool bold, std::optional<QColor> color)
{
    return TextStyle{points, bold, std::move(color)};
}

MainTheme makeMainTheme()
{
    const QColor lightBlue(0xB9, 0xD1, 0xEC);
    const QColor darkGrey(0x4D, 0x4D, 0x4D);
    const QColor blueAccent(0x44, 0x8A, 0xFF);
    const QColor red(0xF4, 0x43, 0x36);

    // Fields not set below keep their defaults, such as visualDensity 0.5.
    MainTheme theme;
    theme.primary = lightBlue;
    theme.lightPrimary = QColor(0x71, 0xC1, 0xAB);
    theme.darkPrimary = QColor(0x15, 0x64, 0xC0);
    theme.pageBackground = Qt::white;
    theme.card = QColor(255, 255, 255, 0xEE);
    theme.highlight = darkGrey;
    theme.icon = black(38);
    theme.done = QColor(0x2e, 0x7d, 0x32);
    theme.underWay = QColor(0xff, 0x8f, 0x00);
    theme.failed = QColor(0xc6, 0x28, 0x28);
    theme.appBarBackground = Qt::white;
    theme.appBarIcon = Qt::black;
    theme.appBarTitle = style(18, true, black(87));

    auto &body = theme.textTheme;
    body.displayLarge = style(20, true, black(87));
    body.displayMedium = style(14, false, QColor(Qt::white));
    body.displaySmall = style(16, false, lightBlue);
    body.headlineMedium = style(12, false, black(54));
    body.headlineSmall = style(20, true, QColor(Qt::black));
    body.titleLarge = style(16, false, QColor(Qt::black));
    body.titleMedium = style(17, true, black(54));
    body.titleSmall = style(16, true, black(45));
    body.bodyLarge = style(16, false, red);
    body.bodyMedium = style(16, false, black(87));
    body.bodySmall = style(16, true, black(54));

    auto &primary = theme.primaryTextTheme;
    primary.displayLarge = style(20, true, black(87));
    // No colour here, so applyTo leaves the widget's palette as it is.
    primary.displayMedium = style(14, false, std::nullopt);
    primary.displaySmall = style(20, true, black(87));
    primary.headlineMedium = style(16, false, blueAccent);
    primary.headlineSmall = style(16, false, black(54));
    primary.titleLarge = style(16, false, darkGrey);
    primary.titleMedium = style(16, false, black(87));
    primary.titleSmall = style(12, false, black(87));
    primary.bodyLarge = style(18, true, black(54));
    primary.bodyMedium = style(16, false, red);
    primary.bodySmall = style(12, false, std::nullopt);
    return theme;
}

} // namespace

QFont TextStyle::font(QFont base) const
{
    // Keeps the family and the other attributes of `base`, changing only the size and the weight.
    base.setPointSizeF(pointSize);
    base.setBold(bold);
    return base;
}

void TextStyle::applyTo(QWidget *widget) const
{
    // Starts from the widget's current font, so a family set elsewhere survives.
    widget->setFont(font(widget->font()));
    if (color)
        setTextColour(widget, *color);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    auto palette = widget->palette();
    // All three text roles are set because labels read WindowText, editors read Text and buttons
    // read ButtonText.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

const MainTheme &mainTheme()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // and lives until the program ends, so the returned reference stays valid.
    static const MainTheme theme = makeMainTheme();
    return theme;
}
