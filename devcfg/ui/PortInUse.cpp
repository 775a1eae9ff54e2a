/*
 * Builds the message for a search port already in use, from the holder's details and the menu
 * captions of the current language.
 */
#include "PortInUse.h"

#include "untLang.h"

#include <QRegularExpression>
#include <QStringList>

namespace devcfg {
namespace {

QString Text(const char* key) {
    return GetLangText(QString::fromLatin1(key));
}

QString HolderSentence(int port, const platform::PortHolders& holders) {
    const QString portText = QString::number(port);
    // The most exact answer wins: named processes first, then just the owning user, then the port
    // alone.
    if (!holders.processes.isEmpty()) {
        QStringList programs;
        for (const platform::PortHolder& holder : holders.processes)
            programs << QStringLiteral("%1 (pid %2)").arg(holder.program).arg(holder.pid);
        // Both values go into one arg call, so a %1 within a program name is not replaced in turn.
        return Text("lang_Hint_PortHeldBy").arg(portText, programs.join(QStringLiteral(", ")));
    }
    if (holders.ownerUid)
        return Text("lang_Hint_PortHeldHidden")
            .arg(portText, platform::userName(*holders.ownerUid));
    return Text("lang_Hint_PortHeldUnknown").arg(portText);
}

} // namespace

QString MenuPathPart(const QString& caption) {
    // The bracketed form comes first in the pattern, so "(&D)" goes as a whole; a lone & loses
    // just itself.
    static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)|&"));
    return QString(caption).remove(accelerator).trimmed();
}

QString SearchPortInUseText(int port, const platform::PortHolders& holders) {
    const QString menuPath = MenuPathPart(Text("lang_Menu_Device")) + QStringLiteral(" -> ") +
                             MenuPathPart(Text("lang_Menu_SetUDPPort"));
    return HolderSentence(port, holders).trimmed() + QLatin1Char('\n') +
           Text("lang_Hint_PortInUseRemedy").arg(menuPath);
}

} // namespace devcfg
