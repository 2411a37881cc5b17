/*
 * Builds the texts of exceptions. The UTF-8 copy made at construction gives what() a buffer that
 * lasts as long as the exception.
 */
#include "nv_exception.h"

NvException::NvException(QString message)
    : _message(std::move(message))
    , _utf8(_message.toUtf8())
{
}

QString exceptionText(const std::exception_ptr &error)
{
    try {
        // The catch order matters: NvException derives from std::exception and must be caught
        // first to give its own form.
        std::rethrow_exception(error);
    } catch (const NvException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Exception: unknown error");
    }
}

QString exceptionMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NvException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
