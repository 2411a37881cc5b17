#pragma once

#include <QWidget>

struct Session;

// The upload circle of a session (often a merged one): a green ring over a light red one, 65 by 65
// with a stroke of 8, filled to the share of active topics that hold a file; the count in the middle.
class UploadProgressCircle : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 65;
    static constexpr int stroke = 8;
    static QColor ringColor();       // green 500
    static QColor backgroundColor(); // red 300

    // `separator` goes between the counts: "/" in the grids, " / " in the lists and the header.
    UploadProgressCircle(const Session &session, const QString &separator, QWidget *parent = nullptr);

    double value() const { return _value; }
    QString label() const { return _label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _value;
    QString _label;
};
