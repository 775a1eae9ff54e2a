/*
 * Guards a Qt application at two points: while it is constructed and while it dispatches events.
 * During construction a message handler collects Qt's output, to be replayed on success or
 * replaced by the configured line on a fatal message. The line must be set before construction,
 * since both halves of StartWatch test it.
 */
#include "GuardedApplication.h"

#include "Desktop.h"

#include <QList>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace platform {
namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QString& startFailureLine() {
    static QString line;
    return line;
}

QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

// While the platform plugin starts, its warnings are held back: when it then fails, the
// one line replaces them; when it starts, they are passed on as they came.
void watchStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Printed as it stands: fputs adds no newline, so the line has to bring its own.
        std::fputs(startFailureLine().toLocal8Bit().constData(), stderr);
        std::_Exit(1);
    }
    heldMessages.append({type, QByteArray(context.category), text});
}

} // namespace

void setStartFailureLine(const QString& line) {
    startFailureLine() = line;
}

namespace detail {

StartWatch::StartWatch() {
    if (!startFailureLine().isEmpty())
        previousHandler = qInstallMessageHandler(watchStart);
}

void StartWatch::end() {
    if (startFailureLine().isEmpty())
        return;
    // Reinstated before the replay, because qt_message_output calls the current handler and
    // watchStart would only collect the messages again.
    qInstallMessageHandler(previousHandler);
    const QList<HeldMessage> held = std::exchange(heldMessages, {});
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace detail

// StartWatch is the first base, so its constructor installs the handler before QApplication's
// runs.
GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    end();
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        desktop().reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        desktop().reportError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace platform
