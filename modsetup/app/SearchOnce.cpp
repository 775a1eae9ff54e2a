#include "SearchOnce.h"

#include "Form1.h"
#include "FormControls.h"
#include "LanExchange.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace modsetup {
namespace {

void Finish(Form1& window) {
    QTextStream out(stdout);
    const auto* list = window.findChild<QListWidget*>(control::List1);
    for (int i = 0; i < list->count(); ++i)
        out << "List1: " << list->item(i)->text() << '\n';
    const auto* log = window.findChild<QPlainTextEdit*>(control::Text_log);
    for (const QString& line : log->toPlainText().split(QLatin1Char('\n')))
        out << "log: " << line << '\n';
    out.flush();
    const bool found = window.lanExchange().foundAny();
    window.close();
    QCoreApplication::exit(found ? 0 : 1);
}

void PressSearch(Form1& window) {
    LanExchange& lan = window.lanExchange();
    // Queued, so the run ends after the reply window's end has logged all it has to say.
    QObject::connect(
        &lan, &LanExchange::searchEnabled, &window,
        [&window](bool enabled) {
            if (enabled)
                Finish(window);
        },
        Qt::QueuedConnection);
    window.findChild<QPushButton*>(control::Command_search)->click();
    // A failed send opens no reply window: the log says why.
    if (!lan.replyWindowOpen())
        Finish(window);
}

} // namespace

void StartSearchOnce(Form1& window) {
    QTimer::singleShot(0, &window, [&window] { PressSearch(window); });
}

} // namespace modsetup
