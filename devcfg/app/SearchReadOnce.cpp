#include "SearchReadOnce.h"

#include "frmMain.h"
#include "untLang.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

namespace devcfg {
namespace {

constexpr int RepliesWaitMs = 2000;
constexpr int ReadPollMs = 100;
constexpr int ReadPolls = 40; // beyond the 3000 ms overtime of the read

QString PanelText(Tfrm_Main& mainForm, int panel) {
    const auto* label = mainForm.findChild<QLabel*>(StatusPanelName(panel));
    return label ? label->text() : QString();
}

void Finish(Tfrm_Main& mainForm, bool read) {
    QTextStream out(stdout);
    const QAbstractItemModel* rows = mainForm.findChild<QTreeView*>(QStringLiteral("lv1"))->model();
    out << "rows: " << rows->rowCount() << '\n';
    for (int i = 0; i < rows->rowCount(); ++i) {
        out << "row:";
        for (int column = 0; column < rows->columnCount(); ++column)
            out << (column ? '\t' : ' ') << rows->index(i, column).data().toString();
        out << '\n';
    }
    out << "status: " << PanelText(mainForm, 0) << '\n';
    out << "edt_StaticIP: "
        << mainForm.findChild<QLineEdit*>(QStringLiteral("edt_StaticIP"))->text() << '\n';
    out.flush();
    mainForm.close();
    QCoreApplication::exit(read ? 0 : 1);
}

void WaitForRead(Tfrm_Main& mainForm, int pollsLeft) {
    const bool read = PanelText(mainForm, 0) == GetLangText(QStringLiteral("lang_Hint_BeenRead"));
    if (read || pollsLeft == 0) {
        Finish(mainForm, read);
        return;
    }
    QTimer::singleShot(ReadPollMs, &mainForm,
                       [&mainForm, pollsLeft] { WaitForRead(mainForm, pollsLeft - 1); });
}

void ChooseFirstRow(Tfrm_Main& mainForm) {
    auto* list = mainForm.findChild<QTreeView*>(QStringLiteral("lv1"));
    if (list->model()->rowCount() == 0) {
        Finish(mainForm, false);
        return;
    }
    list->setCurrentIndex(list->model()->index(0, 0)); // the highlight chooses the module
    WaitForRead(mainForm, ReadPolls);
}

} // namespace

void StartSearchReadOnce(Tfrm_Main& mainForm) {
    QTimer::singleShot(0, &mainForm, [&mainForm] {
        mainForm.btn_SearchClick();
        QTimer::singleShot(RepliesWaitMs, &mainForm, [&mainForm] { ChooseFirstRow(mainForm); });
    });
}

} // namespace devcfg
