/*
 * Catches exceptions at the edge of event delivery and of guarded bodies and turns them into error
 * records for MYDEFERROR. Each guard describes what was running, calls handleEscaped() inside its
 * catch block and then returns a failure value to its caller.
 */
#include "qvapplication.h"

#include "maintenance/errorhandler.h"

#include <QEvent>
#include <QMetaEnum>

#include <exception>

namespace {

// Call this only from a catch block: the bare throw rethrows the current exception to read its
// text, and without one it would end the program.
void handleEscaped(const QString &operation)
{
    QString what = QStringLiteral("Unbekannte Ausnahme");
    try {
        throw;
    } catch (const std::exception &e) {
        what = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    ErrorRecord error = errorRecordForException(what, operation);
    MYDEFERROR(error);
}

QString describeDelivery(QObject *receiver, QEvent *event)
{
    // An event type without a name in the enum yields an empty string, so its number is shown
    // instead: type 1001 gives "Ereignis 1001 an ...".
    const QString type = QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type()));
    return QStringLiteral("Ereignis %1 an %2")
        .arg(type.isEmpty() ? QString::number(event->type()) : type,
             receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("-"));
}

} // namespace

QvApplication::QvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    INSTALLERRORHANDLER();
    ErrorHandler::setPresenter(&mPresenter);
}

QvApplication::~QvApplication()
{
    // The handler holds a pointer to mPresenter, so it is cleared before that member is destroyed.
    ErrorHandler::setPresenter(nullptr);
}

bool QvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleEscaped(describeDelivery(receiver, event));
        return false;
    }
}

int QvApplication::runGuarded(const std::function<int()> &body, int failureResult)
{
    try {
        return body();
    } catch (...) {
        handleEscaped(QStringLiteral("Programmablauf"));
        return failureResult;
    }
}

bool QvApplication::deliverGuarded(const std::function<bool()> &deliver, const QString &operation)
{
    try {
        return deliver();
    } catch (...) {
        handleEscaped(operation);
        return false;
    }
}
