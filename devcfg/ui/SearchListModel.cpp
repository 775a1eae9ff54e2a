/*
 * Presents the collected search replies as table rows, while holding fresh ones back for a moment.
 * add() stores a record, and m_shownRows marks how many of the records the view knows about.
 * burstHandled() then either inserts the rest at once or starts m_quiet, whose timeout calls
 * showNewRecords().
 */
#include "SearchListModel.h"

namespace devcfg {

SearchListModel::SearchListModel(QObject* parent)
    : QAbstractTableModel(parent), m_titles(int(Columns.size())) {
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &SearchListModel::showNewRecords);
}

bool SearchListModel::add(const QByteArray& searchReply) {
    if (!m_records.add(searchReply))
        return false;
    // Started by the first waiting record only, so that later ones cannot push back the MaxDelayMs
    // limit.
    if (!m_firstWaiting.isValid())
        m_firstWaiting.start();
    return true;
}

void SearchListModel::burstHandled() {
    const int waiting = m_records.count() - m_shownRows;
    if (waiting == 0)
        return;
    // With 80 rows, 9 new records wait (72 < 80) but 10 are shown at once (80 is not below 80). An
    // empty list never waits. The 64-bit product cannot overflow.
    const bool few = qint64(waiting) * FewDivisor < m_shownRows;
    // Starting the timer again restarts its QuietMs, so each further burst postpones the insertion
    // until the limit is reached.
    if (few && m_firstWaiting.elapsed() < MaxDelayMs)
        m_quiet.start(QuietMs);
    else
        showNewRecords();
}

void SearchListModel::showNewRecords() {
    m_quiet.stop();
    m_firstWaiting.invalidate();
    const int count = m_records.count();
    if (count == m_shownRows)
        return;
    // The range is inclusive: going from 5 rows to 8 announces rows 5 to 7. The count must change
    // between the begin and end calls, as the view relies on rowCount() matching them.
    beginInsertRows(QModelIndex(), m_shownRows, count - 1);
    m_shownRows = count;
    endInsertRows();
    emit rowsShown(count);
}

void SearchListModel::clear() {
    m_quiet.stop();
    m_firstWaiting.invalidate();
    beginResetModel();
    m_records.clear();
    m_shownRows = 0;
    endResetModel();
}

QString SearchListModel::text(int row, int column) const {
    // Records still waiting are treated as absent, in step with rowCount().
    const QByteArray* record = row < m_shownRows ? m_records.record(row) : nullptr;
    if (!record || column < 0 || column >= int(Columns.size()))
        return QString();
    return SearchFieldText(*record, Columns[column]);
}

int SearchListModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_shownRows;
}

int SearchListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Columns.size());
}

QVariant SearchListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    return text(index.row(), index.column());
}

// Rows never have children: the view then skips asking for them at every layout.
Qt::ItemFlags SearchListModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemNeverHasChildren;
}

QVariant SearchListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QVariant();
    return m_titles[section];
}

bool SearchListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    // Display and edit roles set the same title; headerData() returns it for display and
    // accessibility.
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace devcfg
