/*
 * Shows a centred loading wave, optionally with a countdown line under it; a countdown below 1
 * becomes a grey network-error message.
 */
#include "session_page_loading.h"

#include "i18n/i18n.h"
#include "session_page_view_mdl.h"
#include "ui/loading_progress_wave/loading_progress_wave.h"
#include "ui/theme_data/main_theme.h"

#include <QLabel>
#include <QVBoxLayout>

SessionPageLoading::SessionPageLoading(const SessionPageViewMdl &model, bool withCountdown, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new LoadingProgressWave(std::nullopt, this), 0, Qt::AlignHCenter);
    if (withCountdown) {
        auto *countdown = new QLabel(countdownText(model.countdown()), this);
        countdown->setObjectName(QStringLiteral("countdownText"));
        if (model.countdown() < 1)
            setTextColour(countdown, Qt::gray);
        layout->addWidget(countdown, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}

QString SessionPageLoading::countdownText(int countdown)
{
    // A countdown of 5 gives the catalogue's timeout text for 5, while 0 or any negative value
    // gives the fixed, untranslated error string.
    return countdown < 1 ? QStringLiteral("Network Error! Please retry.") : I18n::of().sessionPageTimeout(countdown);
}
