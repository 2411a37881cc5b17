#pragma once

#include <QWidget>

#include <memory>

class SessionPageViewMdl;

// The main area of the session room, chosen on every build: the session detail with the topic
// panel when a session is chosen, else the venue grid, the session list or the date grid.
class SessionPageFactory : public QWidget {
    Q_OBJECT

public:
    explicit SessionPageFactory(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);

    // Which content is shown: "sessionDetail", "venues", "sessions" or "dates".
    QString kind() const { return _kind; }

private:
    QWidget *_sessionList(const std::shared_ptr<SessionPageViewMdl> &model);
    // The two hall settings, under the date grid.
    QWidget *_hallSetup(const std::shared_ptr<SessionPageViewMdl> &model);

    QString _kind;
};
