// The per-item outcome of a batch (a write to several modules, a reset of all): each said
// on stderr as it comes, above the progress bar on a terminal, and gathered for the result
// on stdout (one JSON document or a table) with the exit code that sums it up.
#pragma once

#include "ConsoleOutput.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

struct BatchNames {
    QString program;     // before each line on stderr
    QString itemKey;     // the JSON key naming an item ("mac")
    QString itemHeading; // its table column
    QString label;       // before the bar
};

class BatchReport {
public:
    // total: the items expected, 0 when they are not known before they come.
    BatchReport(BatchNames names, int total, bool json);

    void succeeded(const QString& item, const QJsonObject& details, const QString& outcome);
    // The reason in the language in use on stderr and in the table, in English in JSON.
    void failed(const QString& item, const Bilingual& reason);
    // Within the current item, or of the whole wait when the total is not known; 0..1.
    void setFraction(double fraction) { m_progress.setFraction(fraction); }
    // Prints the summary (JSON or table) and gives the exit code.
    int finish();

private:
    BatchNames m_names;
    bool m_json;
    Progress m_progress;
    QJsonArray m_results;
    QList<QStringList> m_rows;
    int m_succeeded = 0;
    int m_failed = 0;
};

} // namespace platform
