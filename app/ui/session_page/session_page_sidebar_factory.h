#pragma once

#include <QWidget>

#include <memory>

class SessionPageViewMdl;

// The session room's sidebar: a card for each choice made (date, venue, session) with its reset
// button, the session's download state, and below them the place of the chat panel.
class SessionPageSidebarFactory : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 260;

    // `chatPanel` is the page's chat card, kept from one sidebar to the next (with what is being
    // typed); without one the sidebar makes its own.
    SessionPageSidebarFactory(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *chatPanel, QWidget *parent = nullptr);
};
