#pragma once

#include <QWidget>

#include <memory>

class QPushButton;
class SessionPageViewMdl;
struct Delegate;

// The selected session: a header (venue, date and period; theme, subspecialty, remark and chairs;
// uploaded topics with "Open folder" and "Reload sessions") above its topic rows.
class SessionPageSessionDetail : public QWidget {
    Q_OBJECT

public:
    explicit SessionPageSessionDetail(const std::shared_ptr<SessionPageViewMdl> &model, QWidget *parent = nullptr);

    // The chairs' names with titles, joined with ", ".
    static QString chairsText(const QList<Delegate> &chairs);

private:
    void _openFolder(const std::shared_ptr<SessionPageViewMdl> &model);
};
