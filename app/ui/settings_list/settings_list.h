#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QWidget>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One row of a settings list: an icon, a title and, at the end, a value text, a check mark or a
// switch. The whole row is the button; pressing it runs its action.
class SettingsTile : public QAbstractButton {
    Q_OBJECT

public:
    SettingsTile(const QIcon &icon, const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return _title; }
    // The value text at the end of the row (made on first use).
    QLabel *valueLabel();
    // The check mark at the end of the row, in the theme's light primary colour.
    void setCheckMark(bool shown);
    bool hasCheckMark() const;
    // A switch at the end of the row; pressing the row toggles it.
    QCheckBox *addSwitch(bool on);
    QCheckBox *switchBox() const { return _switch; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_title;
    QLabel *_value = nullptr;
    QLabel *_checkMark = nullptr;
    QCheckBox *_switch = nullptr;
    QHBoxLayout *_row;
};

// A section of a settings list: an optional title above its tiles, on a card.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSection(const QString &title = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return _title; }
    SettingsTile *addTile(const QIcon &icon, const QString &title, std::function<void()> onPressed = {});

private:
    QLabel *_title = nullptr;
    QVBoxLayout *_tiles;
};

// A settings list: sections one under the other.
class SettingsList : public QWidget {
    Q_OBJECT

public:
    static constexpr int preferredWidth = 720;

    explicit SettingsList(QWidget *parent = nullptr);

    // A section whose tiles sit `innerSpacing` pixels inside it on every side.
    SettingsSection *addSection(const QString &title = {}, int innerSpacing = 0);

private:
    QVBoxLayout *_sections;
};
