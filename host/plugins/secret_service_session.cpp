#include "secret_service_session.h"

#if defined(Q_OS_LINUX)
// GLib's headers use "signals" as a name; Qt's keyword macro would rewrite it.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS
#endif

#include <QCoro/QCoroSignal>

struct SecretServiceSession::Opening {
#if defined(Q_OS_LINUX)
    GCancellable *cancellable = g_cancellable_new();
    std::thread thread;

    ~Opening()
    {
        g_cancellable_cancel(cancellable);
        if (thread.joinable())
            thread.join();
        g_object_unref(cancellable);
    }
#endif
};

SecretServiceSession::SecretServiceSession()
{
#if defined(Q_OS_LINUX)
    _opening = std::make_unique<Opening>();
    _opening->thread = std::thread([this, cancellable = _opening->cancellable] {
        // The password calls share one backend object, made with its session by the first of them:
        // a lookup that matches nothing makes it here. libsecret's blocking calls run on a private
        // context of this thread, as that library intends for threads other than the interface's.
        SecretSchema warmUp{};
        warmUp.name = "org.stavo.SessionWarmUp";
        warmUp.flags = SECRET_SCHEMA_NONE;
        warmUp.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
        GError *error = nullptr;
        g_free(secret_password_lookup_sync(&warmUp, cancellable, &error, "purpose", "session", nullptr));
        g_clear_error(&error);
        QMetaObject::invokeMethod(this, [this] {
            _finished = true;
            Q_EMIT finished();
        }, Qt::QueuedConnection);
    });
#else
    _finished = true;
#endif
}

SecretServiceSession::~SecretServiceSession() = default;

QCoro::Task<> SecretServiceSession::ready(std::chrono::milliseconds limit)
{
    if (!_finished)
        co_await qCoro(this, &SecretServiceSession::finished, limit);
}
