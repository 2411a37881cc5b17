#pragma once

#include <QColor>
#include <QFont>

#include <optional>

class QWidget;

// One text style of the theme: size in points, weight and colour.
struct TextStyle {
    qreal pointSize = 14;
    bool bold = false;
    std::optional<QColor> color; // empty: the toolkit's default

    QFont font(QFont base = {}) const;
    // Gives `widget` this style's font and text colour.
    void applyTo(QWidget *widget) const;
};

struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
};

// The program's light theme: the one place the views read colours and text styles from.
struct MainTheme {
    QColor primary;
    QColor lightPrimary;
    QColor darkPrimary;
    QColor pageBackground;
    QColor card;
    QColor highlight;
    QColor icon;
    // The states of a download or a link: done (green), under way (amber), failed (red).
    QColor done;
    QColor underWay;
    QColor failed;
    qreal visualDensity = 0.5;

    QColor appBarBackground;
    QColor appBarIcon;
    TextStyle appBarTitle;

    TextTheme textTheme;        // body text theme
    TextTheme primaryTextTheme; // text on the primary colour
};

const MainTheme &mainTheme();

// Gives `widget` `colour` for its text. Cheaper than a style sheet, whose rules the toolkit matches
// against every widget below the one it is set on.
void setTextColour(QWidget *widget, const QColor &colour);
