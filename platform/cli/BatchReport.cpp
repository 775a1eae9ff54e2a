#include "BatchReport.h"

#include "CliTexts.h"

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
    m_rows.append({item, texts::ResultOk.text(), outcome});
    m_progress.itemDone(texts::ItemOutcome.text().arg(item, outcome));
}

void BatchReport::failed(const QString& item, const Bilingual& reason) {
    ++m_failed;
    m_results.append(QJsonObject{{m_names.itemKey, item},
                                 {QStringLiteral("ok"), false},
                                 {QStringLiteral("error"), reason.english()}});
    m_rows.append({item, texts::ResultFailed.text(), reason.text()});
    m_progress.itemDone(texts::ItemFailed.text().arg(item, reason.text()));
}

int BatchReport::finish() {
    m_progress.finish();
    if (m_json)
        printJson({{QStringLiteral("results"), m_results},
                   {QStringLiteral("succeeded"), m_succeeded},
                   {QStringLiteral("failed"), m_failed}});
    else
        printTable({m_names.itemHeading, texts::ColumnResult.text(), texts::ColumnDetail.text()},
                   m_rows);
    if (m_succeeded + m_failed > 1)
        printError(m_names.program, texts::BatchSummary.text().arg(m_succeeded).arg(m_failed));
    return batchExitCode(m_succeeded, m_failed);
}

} // namespace platform
