/*
 * Builds the settings list from three widget layers. A SettingsList stacks SettingsSection widgets
 * vertically, and each section puts an optional title above a coloured card that stacks
 * SettingsTile buttons with no gap between them. A tile is a single QAbstractButton laid out as a
 * horizontal row of icon and title, to which a value label, a check mark or a switch is appended
 * on demand. Its labels let mouse presses through, so the whole row acts as the button, and
 * pressed or hovered tiles paint a primary-colour fill over the card.
 */
#include "settings_list.h"

#include "ui/theme_data/main_theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Every tile reports this height from sizeHint, whatever its row contents ask for.
constexpr int tileHeight = 52;

// Labels inside a tile let the press through to the tile.
QLabel *passiveLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Without this the label would take the press, and the tile's clicked signal, which carries
    // the action or the switch, would not fire.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

SettingsTile::SettingsTile(const QIcon &icon, const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , _title(passiveLabel(this))
    , _row(new QHBoxLayout(this))
{
    setCursor(Qt::PointingHandCursor);
    setText(title);
    setAccessibleName(title);
    _title->setText(title);
    _title->setTextFormat(Qt::PlainText);
    mainTheme().textTheme.titleLarge.applyTo(_title);
    auto *iconLabel = passiveLabel(this);
    iconLabel->setPixmap(icon.pixmap(24, 24));
    // The fixed width makes titles start at the same x in every tile, whatever the icon.
    iconLabel->setFixedWidth(32);
    _row->setContentsMargins(16, 0, 16, 0);
    _row->addWidget(iconLabel);
    _row->addWidget(_title, 1);
}

QLabel *SettingsTile::valueLabel()
{
    // Made on the first call and appended to the row after whatever is already there, so calling
    // this after setCheckMark puts the value to the right of the check mark.
    if (!_value) {
        _value = passiveLabel(this);
        _value->setObjectName(QStringLiteral("settingsTileValue"));
        _value->setTextFormat(Qt::PlainText);
        mainTheme().textTheme.headlineMedium.applyTo(_value);
        _row->addWidget(_value);
    }
    return _value;
}

void SettingsTile::setCheckMark(bool shown)
{
    // Created lazily like the value label; later calls only show or hide the same label, so
    // hasCheckMark is false both before the first call and after setCheckMark(false).
    if (!_checkMark) {
        _checkMark = passiveLabel(this);
        _checkMark->setObjectName(QStringLiteral("settingsTileCheckMark"));
        _checkMark->setText(QStringLiteral("\u2714"));
        TextStyle{20, true, mainTheme().lightPrimary}.applyTo(_checkMark);
        _row->addWidget(_checkMark);
    }
    _checkMark->setVisible(shown);
}

bool SettingsTile::hasCheckMark() const
{
    return _checkMark && !_checkMark->isHidden();
}

QCheckBox *SettingsTile::addSwitch(bool on)
{
    _switch = new QCheckBox(this);
    _switch->setChecked(on);
    _switch->setAccessibleName(text());
    _row->addWidget(_switch);
    // Pressing anywhere on the row clicks the check box, which toggles it and emits its toggled
    // signal; the box is the connection's context, so the forwarding ends when the box is
    // destroyed.
    connect(this, &QAbstractButton::clicked, _switch, [box = _switch] { box->click(); });
    return _switch;
}

QSize SettingsTile::sizeHint() const
{
    return QSize(_row->sizeHint().width(), tileHeight);
}

void SettingsTile::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    // Nothing is painted when idle, so the section card's background shows through; lighter(115)
    // gives a colour at 115% of primary's brightness for hover.
    if (isDown())
        painter.fillRect(rect(), mainTheme().primary);
    else if (underMouse())
        painter.fillRect(rect(), mainTheme().primary.lighter(115));
}

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : QWidget(parent)
    , _tiles(new QVBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty title leaves _title null, so titleLabel() returns null for untitled sections.
    if (!title.isEmpty()) {
        _title = new QLabel(title, this);
        _title->setObjectName(QStringLiteral("settingsSectionTitle"));
        mainTheme().primaryTextTheme.headlineMedium.applyTo(_title);
        _title->setContentsMargins(16, 12, 16, 4);
        layout->addWidget(_title);
    }
    auto *card = new QWidget(this);
    // The card fills itself with its palette's Window colour, which is what tiles show when not
    // pressed or hovered.
    card->setAutoFillBackground(true);
    auto colours = card->palette();
    colours.setColor(QPalette::Window, mainTheme().card);
    card->setPalette(colours);
    _tiles->setContentsMargins(0, 0, 0, 0);
    _tiles->setSpacing(0);
    // The tile layout was created without a parent and is handed to the card here; tiles added to
    // it become the card's children.
    card->setLayout(_tiles);
    layout->addWidget(card);
}

SettingsTile *SettingsSection::addTile(const QIcon &icon, const QString &title, std::function<void()> onPressed)
{
    auto *tile = new SettingsTile(icon, title, this);
    // An empty action connects nothing, for a tile that only toggles a switch; the tile is the
    // connection's context, so the action goes away with it.
    if (onPressed)
        connect(tile, &QAbstractButton::clicked, tile, std::move(onPressed));
    _tiles->addWidget(tile);
    return tile;
}

SettingsList::SettingsList(QWidget *parent)
    : QWidget(parent)
    , _sections(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsList"));
    setMinimumWidth(preferredWidth);
    _sections->setContentsMargins(0, 0, 0, 0);
}

SettingsSection *SettingsList::addSection(const QString &title, int innerSpacing)
{
    auto *section = new SettingsSection(title, this);
    // Sets the section's outer margins; for example 5 puts 5 pixels around both its title and its
    // card on every side.
    section->layout()->setContentsMargins(innerSpacing, innerSpacing, innerSpacing, innerSpacing);
    _sections->addWidget(section);
    return section;
}
