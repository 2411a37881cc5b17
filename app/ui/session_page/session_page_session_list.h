#pragma once

#include <QWidget>

#include <memory>

class QVBoxLayout;
class SessionPageViewMdl;
struct Session;

// The sessions of the selected date and venue, by start: a card each with date, period and code
// on the left, theme, subspecialty and upload circle on the right; a card selects its session.
class SessionPageSessionList : public QWidget {
    Q_OBJECT

public:
    explicit SessionPageSessionList(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);

    // The sessions in the order shown: by date and start time, unparsable ones as 1997-07-01 00:00.
    static QList<Session> sortedByStart(const QList<Session> &sessions);
    // The area above the cards, for what the page adds there.
    QVBoxLayout *headerLayout() const { return _header; }

private:
    QVBoxLayout *_header;
};
