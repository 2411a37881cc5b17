/*
 * Builds a row with a labelled venue combo box and a follow-the-programme checkbox, seeded from
 * the given venues and settings. The operator's picks become the hallChosen and
 * followProgrammeChanged signals.
 */
#include "hall_setup_bar.h"

#include "i18n/i18n.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

HallSetupBar::HallSetupBar(const QList<SessionVenue> &venues, std::optional<QString> hallVenueId, bool followProgramme, QWidget *parent)
    : QWidget(parent)
    , _venues(new QComboBox(this))
    , _follow(new QCheckBox(I18n::of().sessionPageFollowProgramme(), this))
{
    setObjectName(QStringLiteral("hallSetupBar"));
    auto *label = new QLabel(I18n::of().sessionPageThisComputerIsTheHall(), this);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(_venues);
    _venues->setObjectName(QStringLiteral("hallVenue"));
    _venues->setAccessibleName(I18n::of().sessionPageThisComputerIsTheHall());
    // This first entry carries no item data, so choosing it reports no venue (nullopt) through
    // hallChosen.
    _venues->addItem(I18n::of().sessionPageHallNone());
    for (const auto &venue : venues) {
        // Venues without an id are left out; a venue with no name shows its id instead.
        if (!venue.venueId)
            continue;
        _venues->addItem(venue.venue.value_or(*venue.venueId), *venue.venueId);
        // If the stored hall id matches no venue, the "none" entry stays selected.
        if (venue.venueId == hallVenueId)
            _venues->setCurrentIndex(_venues->count() - 1);
    }
    _follow->setObjectName(QStringLiteral("followProgramme"));
    _follow->setChecked(followProgramme);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(label);
    row->addWidget(_venues);
    row->addSpacing(16);
    row->addWidget(_follow);
    row->addStretch();

    // activated fires only on a user's choice, not on the setCurrentIndex above, so seeding the
    // combo emits nothing.
    connect(_venues, &QComboBox::activated, this, [this](int index) {
        const auto id = _venues->itemData(index);
        Q_EMIT hallChosen(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    });
    connect(_follow, &QCheckBox::toggled, this, &HallSetupBar::followProgrammeChanged);
}
