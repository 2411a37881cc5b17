#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QObject>

#include <chrono>
#include <memory>
#include <thread>

// Opens the Secret Service's encrypted session on a thread of its own, as soon as the program
// starts. Opening it is a key exchange that costs this process and the store each a large modular
// exponentiation; done by the first keychain job, it sat between start and the first screen. The
// session lands in libsecret's shared backend object, which every later keychain job reuses, so
// jobs wait for `ready()` first: a job started meanwhile would open a second session.
//
// Outside Linux, or when the store cannot be reached, it is ready at once and the jobs report what
// they meet. Destroying it cancels an opening still under way and waits for its thread.
class SecretServiceSession : public QObject {
    Q_OBJECT
public:
    SecretServiceSession();
    ~SecretServiceSession() override;

    // Finishes when the opening has ended, well or not, or after `limit`.
    QCoro::Task<> ready(std::chrono::milliseconds limit);

Q_SIGNALS:
    void finished();

private:
    struct Opening;
    bool _finished = false;
    std::unique_ptr<Opening> _opening;
};
