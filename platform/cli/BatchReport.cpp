#include "BatchReport.h"

namespace platform {

BatchReport::BatchReport(BatchNames names, int total, bool json)
    : m_names(std::move(names)), m_json(json), m_progress(m_names.label, total) {}

void BatchReport::succeeded(const QString& item, const QJsonObject& details,
                            const QString& outcome) {
    ++m_succeeded;
    QJsonObject result = details;
    result.insert(m_names.itemKey, item);
    result.insert(QStringLiteral("ok"), true);
    m_results.append(result);
    m_rows.append({item, QStringLiteral("ok"), outcome});
    m_progress.itemDone(item + QStringLiteral(": ") + outcome);
}

void BatchReport::failed(const QString& item, const QString& reason) {
    ++m_failed;
    m_results.append(QJsonObject{
        {m_names.itemKey, item}, {QStringLiteral("ok"), false}, {QStringLiteral("error"), reason}});
    m_rows.append({item, QStringLiteral("FAILED"), reason});
    m_progress.itemDone(item + QStringLiteral(": FAILED: ") + reason);
}

int BatchReport::finish() {
    m_progress.finish();
    if (m_json)
        printJson({{QStringLiteral("results"), m_results},
                   {QStringLiteral("succeeded"), m_succeeded},
                   {QStringLiteral("failed"), m_failed}});
    else
        printTable({m_names.itemKey.toUpper(), QStringLiteral("RESULT"), QStringLiteral("DETAIL")},
                   m_rows);
    if (m_succeeded + m_failed > 1)
        printError(m_names.program,
                   QStringLiteral("%1 succeeded, %2 failed").arg(m_succeeded).arg(m_failed));
    return batchExitCode(m_succeeded, m_failed);
}

} // namespace platform
