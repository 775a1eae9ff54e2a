#include "untLang.h"

#include "Desktop.h"
#include "QRVLang.h"
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace devcfg {

namespace {

constexpr char LangFileName[] = "lang.txt";

std::unique_ptr<TQRVLangList>& LangListSlot() {
    static std::unique_ptr<TQRVLangList> list;
    return list;
}

std::unique_ptr<TQRVLangList> NewBuiltInList() {
    auto list = std::make_unique<TQRVLangList>();
    LoadBuiltInTexts(*list);
    return list;
}

// The list in use; before InitLanguage (and after FreeLanguage) one with the built-in table.
TQRVLangList& LangList() {
    auto& list = LangListSlot();
    if (!list)
        list = NewBuiltInList();
    return *list;
}

} // namespace

void InitLanguage(const QString& programDir) {
    auto list = NewBuiltInList();
    const QString path = QDir(programDir).filePath(QString::fromLatin1(LangFileName));
    const FileResult loaded = list->LoadFromFile(path);
    LangListSlot() = std::move(list);
    if (!loaded.ok() && QCoreApplication::instance()) {
        QTimer::singleShot(0, QCoreApplication::instance(), [path, reason = loaded.reason()] {
            ReportFileNotWritten(nullptr, path, reason, false);
        });
    }
}

void ReportFileNotWritten(QWidget* parent, const QString& path, const QString& reason,
                          bool keptOld) {
    QString text = GetLangText(keptOld ? QStringLiteral("lang_Msg_FileNotSaved")
                                       : QStringLiteral("lang_Msg_FileNotWritten"));
    // A lang.txt text without the places still shows which file and why.
    if (!text.contains(QLatin1String("%1")))
        text += QStringLiteral(": %1 (%2)");
    text = text.arg(QDir::toNativeSeparators(path), reason);
    std::fprintf(stderr, "devcfg: %s\n", qPrintable(text));
    if (!platform::quitRequested())
        platform::desktop().showMessage(parent, QGuiApplication::applicationDisplayName(), text);
}

QString GetLangText(const QString& key) {
    return LangList().GetText(key);
}

void FreeLanguage() {
    LangListSlot().reset();
}

bool IsChinese() {
    return LangList().IsChinese;
}

void SetIsChinese(bool chinese) {
    LangList().IsChinese = chinese;
}

} // namespace devcfg
