// Classifies every datagram that reaches devcfg's socket by its length and marker bytes,
// and keeps the list of found modules. No widgets: the main window applies the result.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace devcfg {

inline constexpr int SearchReplySize = 36;

enum class ReplyKind {
    Ignored,       // a known length whose marker bytes do not match, or an unknown status
    CheckError,    // the module found a bad length or checksum; checkCode holds its code
    Ack,           // status "K"
    OtherError,    // status "E"
    PasswordError, // status "P"
    Search,        // a search reply; search holds the row
    Config,        // a configuration reply of 193 or 256 bytes
    Unknown,       // any other length
};

struct SearchRow {
    QString ip;
    QString name;
    QString mac;
    int version = 0;
    QByteArray record; // the whole 36-byte reply
};

struct Reply {
    ReplyKind kind = ReplyKind::Ignored;
    int length = 0;
    quint8 checkCode = 0;
    SearchRow search;
};

Reply ClassifyReply(const QByteArray& datagram);

// A 36-byte search reply by its marker bytes; tells a search reply apart without building
// its texts, for a busy search.
bool IsSearchReply(const QByteArray& datagram);

// One text of a search reply as the search list shows it.
enum class SearchField { Ip, Name, Mac, Version };
QString SearchFieldText(const QByteArray& reply, SearchField field);

// The two hexadecimal digits a check error shows.
QString CheckCodeText(quint8 code);

// DeviceRecords: one 36-byte search reply per row of the search list, in arrival order.
// The first reply of a MAC wins; a set of the listed MACs' six bytes keeps the test linear.
class DeviceRecordList {
public:
    // False (and nothing changes) when the MAC is already listed.
    bool add(const SearchRow& row);
    bool add(const QByteArray& searchReply);
    void clear();
    int count() const { return static_cast<int>(records.size()); }
    // nullptr outside 0..count-1; valid until the next add or clear.
    const QByteArray* record(int index) const;
    const QList<QByteArray>& all() const { return records; }

private:
    QList<QByteArray> records;
    QSet<quint64> macs;
};

} // namespace devcfg
