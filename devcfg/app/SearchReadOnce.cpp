#include "SearchReadOnce.h"

#include "ControlNames.h"
#include "frmMain.h"
#include "untLang.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <utility>

namespace devcfg {
namespace {

constexpr int RepliesWaitMs = 2000;
// A bound for a read that never starts (a module too old to be read): beyond the 3000 ms
// overtime after which the window ends a read it sent.
constexpr int ReadLimitMs = 4000;

QString PanelText(Tfrm_Main& mainForm, StatusPanel panel) {
    const auto* label = mainForm.findChild<QLabel*>(StatusPanelName(panel));
    return label ? label->text() : QString();
}

void Finish(Tfrm_Main& mainForm, bool read) {
    QTextStream out(stdout);
    const QAbstractItemModel* rows =
        mainForm.findChild<QTreeView*>(QString::fromLatin1(control::lv1))->model();
    out << "rows: " << rows->rowCount() << '\n';
    for (int i = 0; i < rows->rowCount(); ++i) {
        out << "row:";
        for (int column = 0; column < rows->columnCount(); ++column)
            out << (column ? '\t' : ' ') << rows->index(i, column).data().toString();
        out << '\n';
    }
    out << "status: " << PanelText(mainForm, StatusPanel::CommandOutcome) << '\n';
    out << control::edt_StaticIP << ": "
        << mainForm.findChild<QLineEdit*>(QString::fromLatin1(control::edt_StaticIP))->text()
        << '\n';
    out.flush();
    mainForm.close();
    QCoreApplication::exit(read ? 0 : 1);
}

void ChooseFirstRow(Tfrm_Main& mainForm) {
    auto* list = mainForm.findChild<QTreeView*>(QString::fromLatin1(control::lv1));
    if (list->model()->rowCount() == 0) {
        Finish(mainForm, false);
        return;
    }
    // Whichever comes first ends the run.
    const auto finished = std::make_shared<bool>(false);
    const auto finishOnce = [&mainForm, finished](bool read) {
        if (!std::exchange(*finished, true))
            Finish(mainForm, read);
    };
    QObject::connect(&mainForm, &Tfrm_Main::readFinished, &mainForm, finishOnce);
    QTimer::singleShot(ReadLimitMs, &mainForm, [finishOnce] { finishOnce(false); });
    list->setCurrentIndex(list->model()->index(0, 0)); // the highlight chooses the module
}

} // namespace

void StartSearchReadOnce(Tfrm_Main& mainForm) {
    QTimer::singleShot(0, &mainForm, [&mainForm] {
        mainForm.btn_SearchClick();
        QTimer::singleShot(RepliesWaitMs, &mainForm, [&mainForm] { ChooseFirstRow(mainForm); });
    });
}

} // namespace devcfg
