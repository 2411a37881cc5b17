#pragma once

#include <QWidget>

#include <memory>

class QPushButton;
class SessionPageViewMdl;
struct SessionFile;

// The topic panel: the speaker's note to the operator, the presentation files newest first with
// their download state and "Play", and the timer actions.
class SessionPageTopicDetail : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 360;

    explicit SessionPageTopicDetail(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);

    // "Downloading 40% of 5.25MB".
    static QString downloadingText(int percent, qint64 totalBytes);
    // The creation time as year-month-day hours:minutes:seconds.milliseconds, "Z" for UTC.
    static QString createdText(const SessionFile &file);

private:
    QWidget *_timerAction(const std::shared_ptr<SessionPageViewMdl> &model, int presentationMinutes, int questionMinutes);
    QWidget *_fileEntry(const std::shared_ptr<SessionPageViewMdl> &model, const SessionFile &file, QWidget *parent);
};
