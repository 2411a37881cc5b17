/*
 * Makes a rounded card clickable: a left-button release inside it, or the accessibility press
 * action, runs the stored callback through press(). An accessibility factory is installed once per
 * process, on first construction, and presents every ClickableFrame as a button.
 */
#include "clickable_frame.h"

#include "ui/theme_data/wrapped_label.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QMouseEvent>

namespace {

// A button to screen readers and test drivers, whose press action is the card's click.
class AccessibleClickableFrame : public QAccessibleWidget {
public:
    explicit AccessibleClickableFrame(ClickableFrame *frame)
        : QAccessibleWidget(frame, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            static_cast<ClickableFrame *>(widget())->press();
        else
            QAccessibleWidget::doAction(name);
    }
};

// Returning null for any other object lets Qt try its other factories.
QAccessibleInterface *accessibleClickableFrame(const QString &, QObject *object)
{
    auto *frame = qobject_cast<ClickableFrame *>(object);
    return frame ? new AccessibleClickableFrame(frame) : nullptr;
}

} // namespace

ClickableFrame::ClickableFrame(std::function<void()> action, QWidget *parent)
    : RoundedCard(parent)
    , _action(std::move(action))
{
    // The static initialiser runs the install once, however many cards are made.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleClickableFrame);
        return true;
    }();
    Q_UNUSED(installed);
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::press()
{
    if (_action)
        _action();
}

QLabel *ClickableFrame::plainLabel(const QString &text, QWidget *parent)
{
    return new WrappedLabel(text, parent);
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // Checking the release point means pressing on the card and dragging off before letting go
    // does not fire the action.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        press();
    RoundedCard::mouseReleaseEvent(event);
}
