#pragma once

#include "base_and_locator/base_view_mdl.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <chrono>
#include <functional>
#include <optional>

// The event-ID entry: the operator types an event ID; the document at prefix + ID + suffix is
// fetched and the event configuration address it names is handed to the owner.
class NvConfigViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    // Given the configuration address (none when the document names none) and the event ID.
    using OnSuccess = std::function<QCoro::Task<>(std::optional<QString> url, QString eventId)>;
    static constexpr std::chrono::seconds connectTimeout{30};

    QString prefix;
    QString suffix = QStringLiteral(".json");
    QString label = QStringLiteral("Event ID");
    QString buttonText = QStringLiteral("confirm");
    QString eventId;
    std::optional<QString> message;
    bool loading = false;

    void init(QString prefix, OnSuccess onSuccess);
    // The form's "confirm": checks `enteredText` as it stands (no trimming); progress is shown while
    // it runs, and a failure is left in `message`.
    QCoro::Task<> onConfirm(QString enteredText);
    QCoro::Task<> validateEventId();
    QCoro::Task<> onSuccess(std::optional<QString> url);

private:
    OnSuccess _onSuccess;
};
