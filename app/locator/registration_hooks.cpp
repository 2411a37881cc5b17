/*
 * Supplies the after-registration hooks for the event configuration and the operator's
 * registration. Each hook logs and swallows any exception, so a missing or invalid stored record
 * never aborts startup.
 */
#include "registration_hooks.h"

#include "base_and_locator/locator.h"
#include "core/models/queries.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/download_file_helper.h"
#include "nv_docstore_client/docstore_client.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStavoHook, "locator.setup.afterRegisterSingleton.stavo")
Q_LOGGING_CATEGORY(lcRegistrationHook, "locator.setup.afterRegisterSingleton.eventregistration")

QCoro::Task<> loadStoredStavo(std::shared_ptr<Stavo> registered)
{
    try {
        const auto client = locate<DocstoreClient<Stavo, StavoQuery>>();
        const auto stored = co_await client->fetchOne(std::nullopt, QString());
        // A stored record without an id counts as invalid and is not copied.
        if (!stored.id)
            throw NvException(QStringLiteral("Invalid Stavo"));
        // Filled in place, so that every holder of the registered record sees the stored values.
        registered->fromJson(stored.toJson());
        // Runs only after the stored values are in, so the download folder is derived from the
        // loaded event rather than the empty one.
        locate<DownloadFileHelper>()->update();
    } catch (...) {
        qCWarning(lcStavoHook).noquote() << exceptionText(std::current_exception());
    }
}

QCoro::Task<> loadStoredRegistration(std::shared_ptr<EventRegistration> registered)
{
    try {
        // The stored sign-in first: it fills the registration from the operator's profile.
        const auto auth = locate<AuthHelper>();
        // If loading the sign-in throws, the stored registration is not read either.
        co_await auth->load();
        const auto client = locate<DocstoreClient<EventRegistration, EventRegistrationQuery>>();
        const auto stored = co_await client->fetchOne(std::nullopt, QString());
        // Filled in place like the event record; if the fetch throws, the values the sign-in load
        // set are kept.
        registered->fromJson(stored.toJson());
    } catch (...) {
        qCWarning(lcRegistrationHook).noquote() << exceptionText(std::current_exception());
    }
}
