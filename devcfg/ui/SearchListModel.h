// The search list's rows: a view over DeviceRecords. A reply is kept as it came (its
// 36 bytes); the texts of a cell are made only when the view asks for them, and new
// records become rows in one insertion per burst, so a flood of replies costs little
// more than receiving it.
#pragma once

#include "untUDPRead.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <array>

namespace devcfg {

class SearchListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The list's columns, left to right.
    static constexpr std::array<SearchField, 4> Columns = {SearchField::Ip, SearchField::Name,
                                                           SearchField::Mac, SearchField::Version};

    explicit SearchListModel(QObject* parent = nullptr);

    const DeviceRecordList& records() const { return m_records; }
    // Keeps a search reply unless its MAC is listed already; it becomes a row once its
    // burst has been handled. False when it was a duplicate.
    bool add(const QByteArray& searchReply);
    // Called once a burst of replies has been handled: the records added since become
    // rows now, or, when they are few beside the rows listed, once no burst came for
    // QuietMs (at the latest MaxDelayMs after the first of them). Every insertion makes
    // the view lay out all its rows again, so a flood must not insert at every burst.
    void burstHandled();
    // Empties the records and the rows.
    void clear();

    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

signals:
    // After new rows were inserted; rows is the count now listed.
    void rowsShown(int rows);

private:
    static constexpr int QuietMs = 2;
    static constexpr int MaxDelayMs = 100;
    static constexpr int FewDivisor = 8; // fewer new records than rows / 8 may wait

    void showNewRecords();

    DeviceRecordList m_records;
    int m_shownRows = 0;
    QStringList m_titles;
    QTimer m_quiet;
    QElapsedTimer m_firstWaiting; // since the oldest record not yet shown came
};

} // namespace devcfg
