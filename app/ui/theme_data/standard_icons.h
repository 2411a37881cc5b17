#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

// The standard pictures the screens use (arrows, reload, close, ...), taken from the pictures the
// toolkit's style is built with. Asking the style itself first searches the desktop's icon theme,
// which costs tens of milliseconds on the first call, before the first frame; reading the pictures
// directly also gives every hall the same look. Falls back to the style when a picture is missing.
QIcon standardIcon(QStyle::StandardPixmap which, const QWidget *widget);
